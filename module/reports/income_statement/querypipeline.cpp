/*
 * Serves a query's rows to the report engine through the query's own cursor, with no row position
 * stored here.
 */
#include "module/reports/income_statement/querypipeline.h"

namespace module::reports::income_statement {

int QueryPipeline::rowCount() const
{
    return usable() ? m_query->rowCount() : 0;
}

bool QueryPipeline::seek(int row)
{
    if (!usable() || row < 0 || row >= m_query->rowCount())
        return false;
    m_query->seek(row);
    return true;
}

int QueryPipeline::currentRow() const
{
    // Past the end there is no current row, and the -1 makes value() return an empty value.
    if (!usable() || m_query->eof())
        return -1;
    return m_query->currentRow();
}

int QueryPipeline::columnIndex(const QString &name) const
{
    return usable() ? m_query->fieldIndex(name) : -1;
}

QVariant QueryPipeline::value(int column) const
{
    const int row = currentRow();
    // A negative row also stands for a missing or closed query, so m_query is not touched then.
    if (row < 0 || column < 0 || column >= m_query->fieldCount())
        return {};
    return m_query->value(row, column);
}

} // namespace module::reports::income_statement
