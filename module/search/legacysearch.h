#pragma once

#include <QString>

class QTableView;

// The title-click sort of the oldest search dialog: it rewrites the whole statement text of the
// query behind a grid, whatever that statement looks like.
namespace module::search::legacy {

// The statement sorted by `column`: the text before the first "where" (or "order by"), the
// caller's condition, then " order by " and the quoted column, ascending, or descending when the
// statement is already ascending on it. Both words are found as plain lower-cased substrings.
QString sortedStatement(const QString &statementText, const QString &column);

// OrdenaPorColuna: sorts the query behind `grid` (its model a platform::db::ResultModel) by the
// clicked column and runs it again. A statement the server refuses is reported as "Erro no
// filtro!", the previous statement runs again, and the action stops silently.
void OrdenaPorColuna(QTableView *grid, int column);

} // namespace module::search::legacy
