/*
 * Presents selected fields of a query it does not own as a read-only table. Field names are
 * resolved to indexes once per refresh and data() uses these cached indexes for the cells, so a
 * reopened query needs endRefresh() before its columns are read again. While the query is closed
 * the model keeps its columns but reports no rows.
 */
#include "module/errors/querycolumnsmodel.h"

#include "platform/db/query.h"

#include <QDateTime>

namespace module::errors {

QueryColumnsModel::QueryColumnsModel(platform::db::Query &query, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_columns(std::move(columns))
{
    refresh();
}

void QueryColumnsModel::endRefresh()
{
    m_fieldIndexes.clear();
    // One entry per column, in column order; while the query is closed each entry is -1, which
    // data() turns into an empty string.
    for (const Column &column : m_columns)
        m_fieldIndexes.append(m_query.isOpen() ? m_query.fieldIndex(column.field) : -1);
    endResetModel();
}

int QueryColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.rowCount();
}

int QueryColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const int field = m_fieldIndexes.value(index.column(), -1);
        return field < 0 ? QString() : displayText(m_query.value(index.row(), field));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QString QueryColumnsModel::displayText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // 5 March 2024 14:30 gives "05/03/2024 14:30:00"; at exactly midnight only "05/03/2024" is
    // left.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0))
            text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

QString textoTotal(int count, const QLocale &locale)
{
    QLocale grouped = locale;
    // Works on a copy because the caller's locale is const; clearing the flag brings the
    // separators back even where the locale was set to omit them.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QStringLiteral("Total:") + grouped.toString(count);
}

} // namespace module::errors
