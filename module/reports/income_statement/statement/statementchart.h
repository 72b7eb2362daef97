#pragma once

// What the statement's charts show, worked out from the statement model alone: the report draws
// it on a page of its own, the workbook charts it over its own cells. Amounts stay the
// statement's exact text; a bar's ends are doubles only because a picture is drawn with them.

#include "module/reports/income_statement/statement/incomestatement.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace module::reports::income_statement {

// The charts' colours (0xRRGGBB), the same on the page and in the workbook.
namespace chartcolour {
inline constexpr quint32 kTotal = 0x44546A;    // a total of the waterfall
inline constexpr quint32 kIncrease = 0x2E7D32; // a step up, a positive margin
inline constexpr quint32 kDecrease = 0xC62828; // a step down, a negative margin
inline constexpr quint32 kSales = 0x4472C4;
inline constexpr quint32 kGrossProfit = 0x70AD47;
inline constexpr quint32 kNetProfit = 0xED7D31;
} // namespace chartcolour

// One bar of the waterfall from sales down to net profit.
struct WaterfallBar
{
    enum class Kind { Total, Increase, Decrease };

    QString field;     // the statement line it shows
    QString caption;
    Kind kind = Kind::Total;
    QVariant amount;   // as the statement shows it (exact text; null when it has none)
    bool subtracted = false; // a step whose amount the statement takes away (returns, CMV, ...)
    double from = 0;   // where the bar starts and ends on the value axis
    double to = 0;
};

// The waterfall of the statement's `column` (-1: the whole period): sales, returns, CMV, gross
// profit, each adjustment of the updated gross profit that moved it, the updated gross profit,
// expenses and net profit. A total bar stands on zero at the statement's own figure, so the
// picture never drifts from the printed figures; a step runs from the bar before it.
QList<WaterfallBar> waterfallBars(const IncomeStatement &statement, int column = -1);

// Sales, gross profit and net profit of one column of a statement of several columns.
struct ColumnResult
{
    StatementColumn column;
    QVariant sales;
    QVariant grossProfit;
    QVariant netProfit;
};
// One per column; empty for a single period.
QList<ColumnResult> columnResults(const IncomeStatement &statement);

// A product group's gross margin: its sales less what the goods sold cost it (opening stock plus
// purchases less closing stock), in percent of its sales.
struct GroupMargin
{
    int row = -1;           // in the family and group list
    QVariant family;
    QVariant group;
    QString name;
    QVariant sales;
    QVariant grossProfit;   // exact text
    QVariant margin;        // percent, exact text rounded to two decimals
};
struct GroupMargins
{
    QList<GroupMargin> highest; // highest margin first
    QList<GroupMargin> lowest;  // lowest margin first; no group of `highest` again
};
// The `count` groups with the highest margin and the `count` with the lowest, among the groups
// that sold something (a margin on no sales has no meaning). Equal margins rank by family and group.
GroupMargins groupMargins(const IncomeStatement &statement, int count = 10);

// A value's exact text as a double, for drawing only; 0 when it has none.
double chartValue(const QVariant &amount);

} // namespace module::reports::income_statement
