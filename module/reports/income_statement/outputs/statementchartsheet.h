#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace platform::xlsx { class Workbook; }

namespace module::reports::income_statement {

class IncomeStatement;

// Where the statement's figures stand in its workbook, so charts are drawn over those cells.
struct StatementCells
{
    QString sheet;                 // the statement's sheet
    QHash<QString, int> rows;      // a line's field -> its row
    QList<int> amountColumns;      // one per statement column
    QString familySheet;           // the family and group list
    int familyFirstRow = 0;        // the list's first row (one row per dataset row, in order)
    QHash<QString, int> familyColumns; // a dataset column -> its sheet column
};

// A sheet "Gráfico" with the statement's charts drawn by the spreadsheet program over the
// workbook's own cells: the waterfall from sales to net profit, the groups with the highest and
// the lowest gross margin, and for several columns each column's sales, gross profit and net
// profit. The figures the charts read are formulas over the statement's and the family list's
// cells (values cached), so a figure edited in those sheets moves its bar.
void writeChartSheet(const IncomeStatement &statement, platform::xlsx::Workbook &workbook, const StatementCells &cells);

} // namespace module::reports::income_statement
