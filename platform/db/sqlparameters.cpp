/*
 * Rewrites named parameters as numbered ones and guards names and text on their way into a
 * statement. toPositional() makes one pass from left to right, and each branch copies or replaces
 * a whole token and moves the index past it, so a colon inside quotes or comments is never taken
 * for a parameter. The order of the branches matters where tokens begin alike.
 */
#include "platform/db/sqlparameters.h"

#include "platform/app/failure.h"

namespace platform::db {

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The tag of a dollar quote starting at i ("$$" or "$tag$"), or an empty view when there is none.
QStringView dollarTag(const QString &sql, qsizetype i)
{
    if (sql.at(i) != u'$')
        return {};
    // "$body$ ..." yields "$body$" and "$$" yields itself; "$abc " has no closing dollar sign and
    // yields nothing.
    qsizetype j = i + 1;
    if (j < sql.size() && sql.at(j).isDigit())
        return {}; // "$1" is a placeholder, not a quote
    while (j < sql.size() && isNameChar(sql.at(j)))
        ++j;
    if (j < sql.size() && sql.at(j) == u'$')
        return QStringView(sql).mid(i, j - i + 1);
    return {};
}
}

void ensureNoNul(const QString &text, const QString &what)
{
    if (text.contains(QChar(0)))
        throw app::ConversionError(QStringLiteral("%1 contém um caractere nulo (código 0), que o banco de dados "
                                                  "não aceita. Remova-o e tente novamente.")
                                       .arg(what));
}

QString quoteIdentifier(const QString &name)
{
    ensureNoNul(name, QStringLiteral("O nome de coluna"));
    // The inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

PositionalStatement toPositional(const QString &sql)
{
    PositionalStatement out;
    out.sql.reserve(sql.size());
    // Lower-case names, index for index with out.names; the position plus one is the placeholder's
    // number.
    QStringList lowered;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Quoted text or identifier; a doubled quote stays inside.
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    // In 'it''s' the pair is skipped as one, so the text ends at the last quote.
                    // Text left open runs to the end of the statement.
                    if (i + 1 < n && sql.at(i + 1) == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            out.sql += QStringView(sql).mid(start, i - start);
        } else if (const QStringView tag = dollarTag(sql, i); !tag.isEmpty()) {
            // The search starts after the opening tag, or it would find that one again. Only the
            // same tag closes the body, so "$$" inside "$body$" is plain content.
            const qsizetype end = sql.indexOf(tag, i + tag.size());
            const qsizetype stop = end < 0 ? n : end + tag.size();
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // The line break is left for the next pass, which copies it as an ordinary character.
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            // Both colons are taken together; one at a time, the second colon of "x::date" would
            // start a parameter named "date".
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // ":Id, :name, :id" becomes "$1, $2, $1", with the names "Id" and "name".
            qsizetype number = lowered.indexOf(name.toLower());
            if (number < 0) {
                number = lowered.size();
                lowered.append(name.toLower());
                out.names.append(name);
            }
            out.sql += u'$' + QString::number(number + 1);
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace platform::db
