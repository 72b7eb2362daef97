#pragma once

// The analyses a statement shows beside its amounts, worked out on the amounts' exact decimal
// text (PostgreSQL numeric as the server prints it) with exact integer arithmetic: a share or a
// change is divided once and rounded once, half away from zero to the two decimals the statement
// prints its own "% sobre Faturamento" with, so no binary fraction ever stands in for an amount.

#include "module/reports/income_statement/statement/statementcolumns.h"

#include <QList>
#include <QVariant>

namespace module::reports::income_statement {

// Which analyses a statement shows beside its amounts.
struct StatementAnalysis
{
    bool vertical = false;     // each line's share of its column's sales
    bool horizontal = false;   // each column's change against the one it is compared with
};

// Decimals of a percentage, as the statement prints its own.
inline constexpr int kPercentDecimals = 2;

// The share of `amount` in `base` in percent ("12.35"); null when either is null, when the base is
// zero (a share of nothing has no meaning) or when a value is no decimal number.
QVariant verticalShare(const QVariant &amount, const QVariant &base);

// (current - earlier) / |earlier| x 100 ("-7.50"); null when either is null, when the earlier
// amount is zero or when a value is no decimal number.
QVariant horizontalChange(const QVariant &current, const QVariant &earlier);

// A group's gross profit on its sales: sales - (opening stock + purchases - closing stock), as
// exact decimal text; a missing stock or purchase counts as none; null when the sales are null or a
// value is no decimal number.
QVariant groupGrossProfit(const QVariant &sales, const QVariant &opening, const QVariant &purchases,
                          const QVariant &closing);

// The column each column is compared with for the horizontal analysis, -1 for none: a month (or a
// quarter, accumulated or not) with the one before it, the period with its comparison column; the
// first month, the total, the comparison column itself and the companies' columns have none.
QList<int> comparedColumns(const QList<StatementColumn> &columns);

} // namespace module::reports::income_statement
