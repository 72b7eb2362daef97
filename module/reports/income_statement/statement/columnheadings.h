#pragma once

#include "module/reports/income_statement/statement/statementanalysis.h"
#include "module/reports/income_statement/statement/statementcolumns.h"

#include <QString>
#include <QStringList>

namespace module::reports::income_statement {

class IncomeStatement;

// Whether a statement sets its columns side by side, in print (the columns' layout) and in the
// workbook: several columns. One period is the single-period statement, its analysis (if any)
// beside its amounts.
bool printsInColumns(const IncomeStatement &statement);
// The analyses a statement prints: those asked for, less the change of a single period, which has
// no column to compare with (its column could never hold a value).
StatementAnalysis shownAnalysis(const IncomeStatement &statement);

// How the report and the workbook head a column of a statement of several columns: its title,
// "jan/2026" for a month (the month of its last day), "1º tri/2026" for a quarter, "01 Distribuidora"
// for a company (its code and short name), "Consolidado", "Período", "Total" or "Comparação" for
// the others, and under it its dates, "01/01/2026 a 31/01/2026", so a partial first or last month
// (or an accumulated one) reads as such.
QString columnTitle(const StatementColumn &column);
QString columnDates(const StatementColumn &column);
// A company's name as a column's title shows it: its first words, at most 16 characters.
QString shortCompanyName(const QString &name);
// The same dates on two lines, for a heading too narrow for one: "01/01/2026 a", "31/01/2026".
QStringList columnDateLines(const StatementColumn &column);

// The headings of the analyses beside each amount: the share of the column's sales ("análise
// vertical") and the change against the column it is compared with ("análise horizontal").
inline QString verticalHeading() { return QStringLiteral("AV %"); }
inline QString horizontalHeading() { return QStringLiteral("AH %"); }

} // namespace module::reports::income_statement
