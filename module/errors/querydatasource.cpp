/*
 * Adapts a query to the report's row and column access, using the query's own cursor as the
 * current row.
 */
#include "module/errors/querydatasource.h"

#include "platform/db/query.h"

namespace module::errors {

int QueryDataSource::rowCount() const
{
    return m_query.isOpen() ? m_query.rowCount() : 0;
}

bool QueryDataSource::seek(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_query.seek(row);
    return true;
}

int QueryDataSource::currentRow() const
{
    return m_query.currentRow();
}

int QueryDataSource::columnIndex(const QString &name) const
{
    return m_query.fieldIndex(name);
}

QVariant QueryDataSource::value(int column) const
{
    // A closed query, a cursor past the end or a column out of range yields an invalid value.
    if (!m_query.isOpen() || m_query.eof() || column < 0 || column >= m_query.fieldCount())
        return {};
    return m_query.value(m_query.currentRow(), column);
}

} // namespace module::errors
