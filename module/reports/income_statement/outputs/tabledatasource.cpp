/*
 * Gives the report engine a cursor over a statement table: seek() places it and value() reads from
 * that row. The table is only pointed to, so it must outlive its use here.
 */
#include "module/reports/income_statement/outputs/tabledatasource.h"

#include "module/reports/income_statement/statement/incomestatement.h"

namespace module::reports::income_statement {

void TableDataSource::setTable(const DatasetTable *table)
{
    m_table = table;
    // A row number of the former table must not carry over to the new one.
    m_row = -1;
}

int TableDataSource::rowCount() const
{
    return m_table ? m_table->rowCount() : 0;
}

bool TableDataSource::seek(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_row = row;
    return true;
}

int TableDataSource::columnIndex(const QString &name) const
{
    return m_table ? m_table->column(name) : -1;
}

QVariant TableDataSource::value(int column) const
{
    // Without a table rowCount() is 0, so the row test fails before m_table is dereferenced.
    if (m_row < 0 || m_row >= rowCount() || column < 0 || column >= m_table->columns.size())
        return {};
    return m_table->rows[m_row].value(column);
}

} // namespace module::reports::income_statement
