#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>

namespace platform::db { class Query; }

namespace module::errors {

// Shows chosen columns of an open query in a table view, under headings of their own. The query
// keeps its rows in memory; reopening it goes between beginRefresh() and endRefresh().
class QueryColumnsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString heading;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    QueryColumnsModel(platform::db::Query &query, QList<Column> columns, QObject *parent = nullptr);

    // Around closing and reopening the query, so no view reads rows while there are none.
    void beginRefresh() { beginResetModel(); }
    void endRefresh();
    void refresh() { beginRefresh(); endRefresh(); }
    const QList<Column> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value as the grid shows it: dates dd/mm/yyyy (with the time when it is not midnight),
    // numbers and text as they come.
    static QString displayText(const QVariant &value);

private:
    platform::db::Query &m_query;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes;
};

// The footer of a count column: "Total:" and the count with the locale's thousands separator.
QString textoTotal(int count, const QLocale &locale = QLocale());

} // namespace module::errors
