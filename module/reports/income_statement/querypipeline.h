#pragma once

#include "platform/db/query.h"
#include "platform/report/datasource.h"

namespace module::reports::income_statement {

// A query seen by the report engine as rows to print ("pipeline" in the layout's vocabulary).
// The engine moves the query's own cursor, so code that reads the query while the report is
// generated (the print handlers) finds it on the row being printed. The query is opened and
// closed by its owner; a closed or missing query reads as a list without rows.
class QueryPipeline : public korva::report::DataSource
{
public:
    explicit QueryPipeline(platform::db::Query *query = nullptr) : m_query(query) {}

    platform::db::Query *query() const { return m_query; }
    void setQuery(platform::db::Query *query) { m_query = query; }

    int rowCount() const override;
    bool seek(int row) override;
    int currentRow() const override;
    // Column names compare without regard to case (the server sends them lower-case).
    int columnIndex(const QString &name) const override;
    QVariant value(int column) const override;
    using DataSource::value;

private:
    bool usable() const { return m_query && m_query->isOpen(); }

    platform::db::Query *m_query;
};

} // namespace module::reports::income_statement
