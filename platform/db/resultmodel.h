#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMetaType>

namespace platform::db {

class Query;

// One value as every grid, pick list and report of the module shows it: empty for NULL, dates
// dd/mm/yyyy (with the time when it is not midnight), decimal columns with the locale's decimal
// separator and every digit the server sent, everything else as it comes. `columnType` is the
// column's type as the query reports it (numeric columns arrive as exact decimal text).
QString valueText(const QVariant &value, QMetaType columnType = QMetaType(), const QLocale &locale = QLocale());

// The rows of a query as a read-only table for a grid. The query belongs to the caller; whoever
// opens, closes or rewrites it does so inside a Reset (or between beginRefresh and endRefresh),
// so a view never reads rows that are going away.
//
// By default every column of the result is shown under its name; setColumns() picks columns by
// name under headings of their own. One column may be made a check box held in the model's own
// copy of the rows (ticking never reaches the database; every refresh drops the ticks).
class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString heading;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit ResultModel(Query &query, QObject *parent = nullptr);

    Query &query() const { return m_query; }

    void setColumns(QList<Column> columns);
    // Column `column` of the model becomes a check box: ticked when its value reads 1.
    void setCheckColumn(int column);
    int checkColumn() const { return m_checkColumn; }

    class Reset
    {
    public:
        explicit Reset(ResultModel &model) : m_model(model) { m_model.beginRefresh(); }
        ~Reset() { m_model.endRefresh(); }
        Reset(const Reset &) = delete;
        Reset &operator=(const Reset &) = delete;

    private:
        ResultModel &m_model;
    };
    void beginRefresh() { beginResetModel(); }
    void endRefresh();
    void refresh() { beginRefresh(); endRefresh(); }

    // The result's column behind a model column (-1 when the query lacks it).
    int fieldIndex(int column) const;
    QString fieldNameAt(int column) const;
    // A result value with the model's own edits applied (row and column of the result).
    QVariant rowValue(int row, int field) const;
    void setRowValue(int row, int field, const QVariant &value);
    // The text of a result value, as the grid shows it.
    QString rowText(int row, int field) const;

    // A heading for a result column: a name the server folded to lower case (an unquoted name in
    // the statement) in upper case, as the statement's author wrote it; a quoted name as it is.
    static QString columnTitle(const QString &fieldName);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isOpen() const;

    Query &m_query;
    QList<Column> m_columns; // empty: every column of the result
    QList<int> m_fieldIndexes;
    int m_checkColumn = -1;
    QHash<quint64, QVariant> m_edits; // (row << 32 | field) -> value
};

} // namespace platform::db
