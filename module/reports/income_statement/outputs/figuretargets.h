#pragma once

#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/statement/statementlists.h"

#include <QString>

#include <optional>

namespace module::reports::income_statement {

// The names the statement's report gives its sources; the printed pages name the source of each
// field by them.
inline const QString kStatementLinesSource = QStringLiteral("statementLines");
inline const QString kFamilyGroupsSource = QStringLiteral("ppBDEPipeline");
inline const QString kExpensesSource = QStringLiteral("ppBDEPipeline_DespesaContabil");
// The report of several columns: its lines and its accounts' balances, once per block of
// columns, each row holding its block's columns as VALOR_0, VALOR_1, ... (and AV_n, AH_n, the
// analyses of the same amount).
inline const QString kColumnLinesSource = QStringLiteral("columnLines");
inline const QString kColumnBalancesSource = QStringLiteral("columnBalances");

// A value printed from the statement: the source it came from, the source's row and column.
struct PrintedField
{
    QString source;
    int row = -1;
    QString field;
};

// The figure a printed value is, as a composition names it: a statement line's amount, a measure
// of a family/group row, or any figure of an expense row (its account, with the cost object when
// the statement breaks by one). Nothing for what is no figure (codes, names) and for a row whose
// figure has no name. On the report of several columns (`columnsPerBlock` columns to a block), a
// line's or an account's amount in a column, the column named 1, 2, ...
std::optional<ExplainTarget> figureTarget(const IncomeStatement &statement, const PrintedField &printed,
                                          int columnsPerBlock = 0);

// The display format the statement prints the figure `target` names in: a family/group row's
// measure as its list column prints it (weights with three decimals, quantities whole), every
// other figure as money. What shows a figure beside the statement formats it with this and the
// report engine's own conversion, so the two read alike, rounded alike.
QString figureFormat(const ExplainTarget &target);

} // namespace module::reports::income_statement
