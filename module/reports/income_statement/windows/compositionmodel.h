#pragma once

#include "module/reports/income_statement/statement/composition.h"
#include "platform/report/format.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace module::reports::income_statement {

// The rows of a Composition as a read-only table for a grid, with a total row always last. The
// rows sort by any column (numbers by their exact value, dates as dates, text as the locale
// orders it) and can be narrowed to those a search keeps; the total row then adds up the rows
// shown, exactly. Sorting and narrowing move row numbers only: a list of 100,000 rows stays one
// array of indices, and the grid asks only for the rows in sight.
//
// Amounts show as the statement prints its figures (the money format of the locale, rounded as
// the statement rounds), so the total reads as the printed figure; the exact value stays the
// cell's edit text and tooltip, for whoever copies it, and the export's number.
class CompositionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The composition is the caller's and outlives the model.
    explicit CompositionModel(const Composition &composition, QObject *parent = nullptr);

    const Composition &composition() const { return m_composition; }

    // Rows shown, the total row not counted.
    int shownRows() const { return int(m_order.size()); }
    // The composition's row under a grid row; -1 for the total row.
    int sourceRow(int row) const;
    bool isTotalRow(int row) const { return row == shownRows(); }
    const std::vector<int> &shownOrder() const { return m_order; }

    // A value as the grid shows it.
    QString cellText(int sourceRow, int column) const;
    // A value with every digit the server sent (the locale's decimal separator, no grouping).
    QString exactText(int sourceRow, int column) const;
    bool isNumberColumn(int column) const;
    // True for a column shown in a display format of the statement's (amounts).
    bool isFormattedColumn(int column) const;

    // Keeps the rows `keep` accepts (by composition row); an empty function keeps them all.
    void setFilter(std::function<bool(int sourceRow)> keep);
    bool isFiltered() const { return m_filtered; }
    // The exact total of the rows shown, as decimal text: the composition's own total when all
    // are shown.
    QString totalText() const { return m_total; }
    // The total as the grid shows it: as the statement prints the figure.
    QString shownTotalText() const;
    void setTotalCaption(const QString &caption);
    // The column the total row's caption stands in.
    int totalCaptionColumn() const;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void applySort();
    void computeTotal();

    QString formatted(const QVariant &value, int column) const;

    const Composition &m_composition;
    // By column: the statement's display format, or nothing to show the value as it came.
    std::vector<std::optional<platform::report::NumberFormat>> m_formats;
    std::vector<int> m_order;
    bool m_filtered = false;
    QString m_total;
    QString m_totalCaption = QStringLiteral("Total");
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace module::reports::income_statement
