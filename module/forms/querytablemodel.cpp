/*
 * Shows the rows and fields of a query as a flat table, asking the query afresh on each call and
 * caching nothing. A change to the query must therefore stand between beginQueryChange and
 * endQueryChange, which make the views read everything again. A closed query counts as an empty
 * table.
 */
#include "module/forms/querytablemodel.h"

#include "platform/db/query.h"

namespace module::forms {

QueryTableModel::QueryTableModel(platform::db::Query *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isOpen() ? 0 : m_query->rowCount();
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isOpen() ? 0 : m_query->fieldCount();
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_query->value(index.row(), index.column());
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fieldNameAt(section);
    // Row headings count from 1, while the model's rows count from 0.
    return section + 1;
}

QString QueryTableModel::fieldNameAt(int column) const
{
    return m_query->fieldName(column);
}

} // namespace module::forms
