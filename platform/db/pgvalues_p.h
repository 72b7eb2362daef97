#pragma once

// Conversion of values between Qt and libpq's text format. Private to the query layer.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

typedef unsigned int Oid;
typedef struct pg_result PGresult;

namespace platform::db::detail {

// One value as libpq sends it. The type is the one the value's literal would have had in the
// statement text (an integer constant, a numeric constant, a boolean, or an untyped quoted
// literal the server types from its context), so binding changes no statement's meaning.
struct Parameter
{
    Oid type = 0;
    QByteArray bytes;
    bool null = false;
    bool binary = false;
};

Parameter toParameter(const QVariant &value);

// The Qt type a column of this server type reads as (numeric reads as Double, although its
// values arrive as exact decimal text).
QMetaType metaTypeOf(Oid type);

// How the server writes dates, from its "DateStyle" parameter (reported to libpq whenever it
// changes, also by a host that set it).
enum class DateStyle { Iso, SqlDmy, SqlMdy, German, Other };
DateStyle dateStyleOf(const char *parameterStatus);

// A value as the server sent it in text format.
QVariant fromText(Oid type, const char *text, int length, DateStyle dateStyle);

// A statement's rows as values, read from its results as they come: all in one result, or one
// result a row. A column's text equal to the row before's is not read anew: the value is
// shared, so a list of many rows does not allocate a block's name once a row.
class RowReader
{
public:
    explicit RowReader(DateStyle dateStyle) : m_dateStyle(dateStyle) {}
    // The columns' names and types, from the first result that describes them.
    bool started() const { return m_started; }
    void start(const PGresult *result, QStringList &names, QList<QMetaType> &types);
    void read(const PGresult *result, QList<QList<QVariant>> &rows);

private:
    DateStyle m_dateStyle;
    bool m_started = false;
    std::vector<Oid> m_oids;
    std::vector<QMetaType> m_types;
    std::vector<QVariant> m_previous;
    std::vector<std::string> m_previousText;
    std::vector<char> m_hasPrevious; // the row before had a text in that column
};

} // namespace platform::db::detail
