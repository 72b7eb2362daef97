#pragma once

// Sorting a grid's query by a column title: the query's SQL ends in two marker lines, and the
// ORDER BY clause after the second one is replaced on every sort.

#include <QString>
#include <QStringList>

namespace platform::db { class Query; }

namespace module::forms {

inline constexpr char kWhereMarker[] = "/* Clausula WHERE */";
inline constexpr char kOrderByMarker[] = "/* Clausula ORDER BY */";

// The query's lines sorted by `fieldName`: everything from the last ORDER BY marker on is
// dropped (a marker on the first line does not count); without one a WHERE marker is appended;
// then the ORDER BY marker and the clause.
QStringList sqlSortedBy(const QStringList &lines, const QString &fieldName);

// Rewrites the query's lines and opens it again, under the wait cursor.
void sortQueryBy(platform::db::Query &query, const QString &fieldName);

} // namespace module::forms
