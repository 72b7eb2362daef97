#pragma once

#include "module/reports/income_statement/outputs/outputoptions.h"

namespace platform::xlsx { class Workbook; }

namespace module::reports::income_statement {

class IncomeStatement;

// The statement as a workbook: a sheet "Demonstrativo" with the heading (company, period,
// emission) and the statement's lines (section, caption, sign, amount), a sheet "Família e Grupo"
// with the family and group rows and a sheet "Despesas" with the expense rows, the cost-object
// columns first when the statement breaks by cost object. Both lists end with their "TOTAL" row
// and the expenses, broken by cost object, have each cost object's "Subtotal" as the report
// does: formulas over the cells with their values cached. Amounts are numbers ("#,##0.00"),
// codes are text. Rows are written top to bottom, so a constant-memory workbook takes them.
// With charts, a last sheet "Gráfico" draws them over those cells (statementchartsheet.h).
void fillStatementWorkbook(const IncomeStatement &statement, platform::xlsx::Workbook &workbook,
                           StatementOutputOptions options = {});

} // namespace module::reports::income_statement
