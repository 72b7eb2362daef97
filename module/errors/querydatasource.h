#pragma once

#include "platform/report/datasource.h"

namespace platform::db { class Query; }

namespace module::errors {

// Feeds the rows of an open query to a report (the data pipeline). The report moves the query's
// cursor, so whatever reads the query during printing sees the row being printed.
class QueryDataSource : public korva::report::DataSource
{
public:
    explicit QueryDataSource(platform::db::Query &query) : m_query(query) {}

    int rowCount() const override;
    bool seek(int row) override;
    int currentRow() const override;
    int columnIndex(const QString &name) const override;
    QVariant value(int column) const override;
    using korva::report::DataSource::value;

private:
    platform::db::Query &m_query;
};

} // namespace module::errors
