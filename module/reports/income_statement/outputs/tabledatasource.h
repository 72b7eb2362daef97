#pragma once

#include "platform/report/datasource.h"

namespace module::reports::income_statement {

struct DatasetTable;

// A statement table's rows as the report engine reads them. The table stays owned by the
// statement the layout holds; no table reads as no row and no values.
class TableDataSource : public platform::report::DataSource
{
public:
    void setTable(const DatasetTable *table);
    const DatasetTable *table() const { return m_table; }

    int rowCount() const override;
    bool seek(int row) override;
    // -1 before the engine's first seek.
    int currentRow() const override { return m_row; }
    // Column names compare without regard to case.
    int columnIndex(const QString &name) const override;
    QVariant value(int column) const override;
    using DataSource::value;

private:
    const DatasetTable *m_table = nullptr;
    int m_row = -1;
};

} // namespace module::reports::income_statement
