#pragma once

#include <QString>
#include <QStringList>

// The statement of a search dialog is a list of lines: the caller's SELECT wrapped as an inline
// view, then two comment lines that anchor the search and the sort clauses. The dialogs rewrite
// only the lines after those anchors and let the server filter and order the rows.
namespace module::search::statement {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// PostgreSQL 15 refuses a subquery in FROM without an alias.
inline const QString InlineViewClose = QStringLiteral(") PESQUISA");

// Removes blanks and control characters (codes up to 32) at both ends.
QString trimBlanks(const QString &text);

// "ORDER BY " and the quoted column.
QString orderLine(const QString &column);

// The lines of a freshly opened search: the caller's statement as one entry, the two anchors and,
// when orderField is not blank, the order line for it.
QStringList openLines(const QString &sql, const QString &orderField);

// Index of the last line that contains the marker, -1 when none does.
int markerLine(const QStringList &lines, const QString &marker);

// Puts the search line right below the WHERE anchor, dropping an earlier search line; the ORDER
// BY anchor and whatever follows it stay as they are.
void replaceSearchLine(QStringList &lines, const QString &searchLine);

// Drops the ORDER BY anchor and everything below it, then adds the anchor and the order line for
// the column; an earlier search line stays.
void replaceOrderLine(QStringList &lines, const QString &column);

} // namespace module::search::statement
