#pragma once

#include "platform/report/datasource.h"

namespace platform::db { class Query; }

namespace platform::dbreport {

// A query's rows as the report engine reads them (a report's data pipeline). The engine moves the
// query's own cursor, so code that reads the query while the report is generated (before-print
// handlers) finds it on the row being printed. The query is opened and closed by its owner; a
// missing or closed query, or one past its last row, reads as no row and no values.
class ResultDataSource : public platform::report::DataSource
{
public:
    explicit ResultDataSource(platform::db::Query *query = nullptr) : m_query(query) {}

    platform::db::Query *query() const { return m_query; }
    void setQuery(platform::db::Query *query) { m_query = query; }

    int rowCount() const override;
    bool seek(int row) override;
    // -1 when there is no current row.
    int currentRow() const override;
    // Column names compare without regard to case (the server sends unquoted names lower-case).
    int columnIndex(const QString &name) const override;
    QVariant value(int column) const override;
    using DataSource::value;

private:
    bool usable() const;

    platform::db::Query *m_query;
};

} // namespace platform::dbreport
