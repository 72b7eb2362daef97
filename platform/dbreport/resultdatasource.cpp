/*
 * Passes the report engine's reads on to a query. Each access is preceded by usable(), so a null
 * or closed query answers with no rows, -1 or an invalid value, and value() reads at the query's
 * current row, wherever seek() or other code last left it.
 */
#include "platform/dbreport/resultdatasource.h"

#include "platform/db/query.h"

namespace platform::dbreport {

using platform::db::Query;

bool ResultDataSource::usable() const
{
    return m_query && m_query->isOpen();
}

int ResultDataSource::rowCount() const
{
    return usable() ? m_query->rowCount() : 0;
}

bool ResultDataSource::seek(int row)
{
    if (!usable() || row < 0 || row >= m_query->rowCount())
        return false;
    m_query->seek(row);
    return true;
}

int ResultDataSource::currentRow() const
{
    if (!usable() || m_query->eof())
        return -1;
    return m_query->currentRow();
}

int ResultDataSource::columnIndex(const QString &name) const
{
    return usable() ? m_query->fieldIndex(name) : -1;
}

QVariant ResultDataSource::value(int column) const
{
    const int row = currentRow();
    if (row < 0 || column < 0 || column >= m_query->fieldCount())
        return {};
    return m_query->value(row, column);
}

} // namespace platform::dbreport
