#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

typedef struct pg_conn PGconn;

namespace platform::db {

class Connection;
class DatabaseError;
namespace detail {
class RowReader;
enum class DateStyle;
}

// One value of the current row, read the ways the module's statements need it.
class Field
{
public:
    Field() = default;
    explicit Field(QVariant value) : m_value(std::move(value)) {}

    bool isNull() const { return m_value.isNull() || !m_value.isValid(); }
    QVariant value() const { return m_value; }
    // Floating-point; null reads as 0. Throws ConversionError for text that is no number.
    double asFloat() const;
    // Whole number; null reads as 0.
    qint64 asInteger() const;
    // Text as the server sent it; null reads as empty.
    QString asText() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const { return m_value.toByteArray(); }

private:
    QVariant m_value;
};

// A statement on a named connection ("Data_Base"): SQL held as lines, named parameters where
// every occurrence of a name binds one value, open (rows kept in memory, navigable) or exec.
// Values travel to the server apart from the statement text (libpq's extended protocol), each
// typed as the literal the value would have been written as; text holding a NUL character is
// refused before anything is sent. Numeric columns arrive as exact decimal text and read as
// floating point only on demand.
class Query
{
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // The connection the query runs on, by name; changing it closes the query.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &databaseName);

    // The SQL lines; changing them closes the query.
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(QStringList{text}); }
    void addLine(const QString &line);
    QString text() const { return m_sql.join(u'\n'); }

    // Names compare without regard to case. A bound invalid QVariant is null.
    void bind(const QString &name, const QVariant &value);
    void clearBindings() { m_bindings.clear(); }

    void open();
    void exec();
    // Opens the queries on the connections named, all of them reading at once, each one query at
    // a time (one thread, libpq's asynchronous calls): a free connection takes the next query of
    // the list, so the costliest first balance best. Each query is left on the connection that
    // read it. When one fails, what is running is cancelled, nothing more is sent and the first
    // failure is thrown; no query is left open then.
    static void openAll(const QList<Query *> &queries, const QStringList &connections);
    void close();
    bool isOpen() const { return m_open; }

    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_row; }
    void first();
    void next();
    void seek(int row);
    bool eof() const { return m_row >= m_rows.size(); }

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int column) const { return m_names.value(column); }
    // The column's type as the driver reports it (numeric columns report Double, although their
    // values arrive as exact decimal text).
    QMetaType fieldType(int column) const { return m_types.value(column); }
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Throws DatabaseError when the query is closed or has no such column.
    Field field(const QString &name) const;
    Field field(int column) const;
    QVariant value(int row, int column) const { return m_rows.value(row).value(column); }
    // The rows read, handed over whole (a long list is not copied value by value); the query is
    // left closed.
    QList<QList<QVariant>> takeRows();

private:
    friend class Connection;
    struct Prepared;
    Prepared prepare();
    Prepared prepareStatement() const;
    Connection &connection();
    void run(bool keepRows);
    void runStatement(bool keepRows);
    // The statement's last result; its rows are read by reader, or by one of take's own.
    void take(void *result, bool keepRows, detail::RowReader *reader = nullptr);
    // One row of the statement, as it arrives in a result of its own (libpq's single-row mode).
    void takeRow(const void *row, detail::RowReader &reader);
    detail::DateStyle dateStyle() const;
    // The failure of a statement of this query (result may be null): the server's reason,
    // a lock wait named, a lost session remembered by the connection.
    DatabaseError failureOf(const void *result, PGconn *conn);

    Connection *m_connection = nullptr;
    QString m_databaseName;
    QStringList m_sql;
    QMap<QString, QVariant> m_bindings;
    QStringList m_names;
    QList<QMetaType> m_types;
    QList<QList<QVariant>> m_rows;
    int m_row = 0;
    bool m_open = false;
};

} // namespace platform::db
