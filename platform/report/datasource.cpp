/*
 * Reads cells by column name or index from the row that seek last made current. A missing column,
 * row or cell gives an invalid QVariant rather than an error.
 */
#include "platform/report/datasource.h"

namespace platform::report {

QVariant DataSource::value(const QString &name) const
{
    const int column = columnIndex(name);
    return column < 0 ? QVariant() : value(column);
}

bool MemoryDataSource::seek(int row)
{
    // A refused seek leaves the cursor on its previous row.
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_current = row;
    return true;
}

int MemoryDataSource::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryDataSource::value(int column) const
{
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return QVariant();
    const auto &row = m_rows[size_t(m_current)];
    // A row may hold fewer cells than there are columns.
    return column >= 0 && column < int(row.size()) ? row[size_t(column)] : QVariant();
}

} // namespace platform::report
