#pragma once
// The rows a report or sub-report reads. The engine moves the cursor itself (seek), so that the
// query behind an adapter is on the row being printed when before-print hooks read it, and on
// the last row of a group when the group's footer prints.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform::report {

class DataSource {
public:
    virtual ~DataSource() = default;

    virtual int rowCount() const = 0;
    // Makes `row` (0-based) the current row; false when out of range.
    virtual bool seek(int row) = 0;
    virtual int currentRow() const = 0;
    // Column index by name, compared without regard to case; -1 when there is no such column.
    virtual int columnIndex(const QString &name) const = 0;
    // Value of a column of the current row (an invalid QVariant out of range).
    virtual QVariant value(int column) const = 0;

    QVariant value(const QString &name) const;

    // What the laid-out pages call this source where its fields were printed (the field map of
    // a page names the source of each field by it); empty by default.
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QString m_name;
};

// Rows held in memory: for tests, benchmarks and small reports built by code.
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(QStringList columns) : m_columns(std::move(columns)) {}

    void setColumns(QStringList columns) { m_columns = std::move(columns); }
    const QStringList &columns() const { return m_columns; }
    void addRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void clear() { m_rows.clear(); m_current = -1; }
    void reserve(size_t n) { m_rows.reserve(n); }

    int rowCount() const override { return int(m_rows.size()); }
    bool seek(int row) override;
    int currentRow() const override { return m_current; }
    int columnIndex(const QString &name) const override;
    QVariant value(int column) const override;
    using DataSource::value;

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = -1;
};

} // namespace platform::report
