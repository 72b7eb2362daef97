#pragma once

// Conversion of values between Qt and libpq's text format. Private to the query layer.

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

typedef unsigned int Oid;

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

} // namespace platform::db::detail
