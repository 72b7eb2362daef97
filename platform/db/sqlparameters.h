#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// A statement whose named parameters (":name") became libpq's numbered placeholders ($1, $2, …):
// one number per distinct name (compared without regard to case), so every occurrence of a name
// is the same value on the server. `names` holds the names in number order, as first written.
// Quoted text, quoted identifiers, dollar-quoted bodies, comments and "::" casts are left alone.
struct PositionalStatement
{
    QString sql;
    QStringList names;
};

PositionalStatement toPositional(const QString &sql);

// A name spliced into a statement (a column to sort or search by): in double quotes, a double
// quote inside doubled, so it can never end the identifier. This is the rule of libpq's
// PQescapeIdentifier for the UTF-8 client encoding every connection of the module uses; it is
// done here, without a connection, so statement builders stay testable on their own. A NUL
// character cannot be part of an identifier and is refused (ConversionError).
QString quoteIdentifier(const QString &name);

// Refuses text that cannot travel to the server: PostgreSQL text cannot hold a NUL character and
// libpq would silently cut the value there. Throws ConversionError naming what was refused.
void ensureNoNul(const QString &text, const QString &what);

} // namespace platform::db
