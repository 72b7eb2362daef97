#pragma once

#include "module/reports/income_statement/composition.h"
#include "module/reports/income_statement/incomestatement.h"

#include <QString>

#include <optional>

namespace module::reports::income_statement {

// The names the statement's report gives its sources; the printed pages name the source of each
// field by them.
inline const QString kStatementLinesSource = QStringLiteral("statementLines");
inline const QString kFamilyGroupsSource = QStringLiteral("ppBDEPipeline");
inline const QString kExpensesSource = QStringLiteral("ppBDEPipeline_DespesaContabil");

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
// figure has no name: the loose titles' row belongs to no group.
std::optional<ExplainTarget> figureTarget(const IncomeStatement &statement, const PrintedField &printed);

} // namespace module::reports::income_statement
