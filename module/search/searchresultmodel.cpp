/*
 * Shows a query as a flat table by reading each cell from it on request, without a cache. A closed
 * query counts as zero rows and columns, which leaves the grid empty until the next open. The
 * model keeps only a reference, so the query has to outlive it.
 */
#include "module/search/searchresultmodel.h"

#include "platform/db/query.h"

#include <QFont>

namespace module::search {

SearchResultModel::SearchResultModel(const platform::db::Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.rowCount();
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.fieldCount();
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query.isOpen())
        return {};
    const QVariant value = m_query.value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return platform::db::Field(value).asText();
    case Qt::TextAlignmentRole:
        // Alignment follows the type of this cell's value, so digits held as a string stay on the
        // left.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row titles come from the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_query.fieldName(section);
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace module::search
