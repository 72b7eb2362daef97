#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// A statement whose named parameters (":name") became positional placeholders, one per
// occurrence, with the name of each occurrence in order. Quoted text, quoted identifiers,
// comments and "::" casts are left alone.
struct PositionalStatement
{
    QString sql;
    QStringList names;
};

PositionalStatement toPositional(const QString &sql);

// A name spliced into a statement (a column to sort or search by): in double quotes, a double
// quote inside doubled, so it can never end the identifier.
QString quoteIdentifier(const QString &name);

} // namespace platform::db
