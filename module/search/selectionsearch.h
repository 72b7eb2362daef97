#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The statement of the multi-selection search dialog: the caller's SELECT wrapped as the inline
// view T, the two anchors of the single-pick dialog, and after a search an active-flag condition
// that continues the search line's WHERE clause.
namespace module::search::selection {

// "SELECT T.*  FROM (", the statement, ") T ", and the two anchors.
QStringList openLines(const QString &sql);

// The active-flag column to use: the one the caller named, else "ATIVO" when those letters occur
// anywhere in the statement (upper-cased), else none.
QString activeFlagColumn(const QString &nomeCampoAtivo, const QString &sql);

// The condition for the ticked situations: rows of flag 1 (active only), of flag 0 (inactive
// only), or every row (both: an empty line). `quotedColumn` is already quoted as an identifier.
// Nothing when neither is ticked: the search must not run.
std::optional<QString> activeFlagLine(const QString &quotedColumn, bool ativos, bool inativos);

} // namespace module::search::selection
