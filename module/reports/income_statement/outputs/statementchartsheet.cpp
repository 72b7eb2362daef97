/*
 * Adds a sheet of charts to the workbook, each chart fed by a small table beside it whose figures
 * are formulas over the statement's own cells. writeChartSheet registers the formats and stacks
 * the tables downwards: each writer takes the row to start at and returns the next free one,
 * counted past both its table and its chart. The formulas find their cells through StatementCells,
 * so that must describe the sheets as they are laid out in this workbook. Each formula is written
 * together with the same figure worked out here, and the two calculations have to be changed
 * together.
 */
#include "module/reports/income_statement/outputs/statementchartsheet.h"

#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/statement/statementchart.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>

namespace module::reports::income_statement {

using platform::xlsx::cellReference;
using platform::xlsx::CellFormat;
using platform::xlsx::ChartSeries;
using platform::xlsx::ChartSpec;
using platform::xlsx::rangeReference;
using platform::xlsx::Sheet;
using platform::xlsx::sheetPrefix;

namespace {

constexpr quint32 kTotalColor = chartcolour::kTotal;
constexpr quint32 kIncreaseColor = chartcolour::kIncrease;
constexpr quint32 kDecreaseColor = chartcolour::kDecrease;
constexpr quint32 kSalesColor = chartcolour::kSales;
constexpr quint32 kGrossColor = chartcolour::kGrossProfit;
constexpr quint32 kNetColor = chartcolour::kNetProfit;
// Zero shows no label: a stack's empty parts stay unlabelled.
const QString kLabelFormat = QStringLiteral("#,##0.00;-#,##0.00;;");
// Rows a chart of the default height takes, with a margin.
constexpr int kChartRows = 20;

struct Formats
{
    CellFormat bold;
    CellFormat amount;
    CellFormat percent;
};

// The waterfall's table: each bar as the value it shows, the level it runs from and to, and
// that run cut into the parts a stacked chart draws (an unseen base and the coloured bar, each
// apart above and below zero, so a step that crosses zero still draws whole).
int writeWaterfall(Sheet &sheet, int top, const IncomeStatement &statement, const StatementCells &cells,
                   const Formats &f)
{
    // The order fixes the column numbers used below: 1 is the value, 2 and 3 the run, 4 to 9 its
    // parts and 10 the total. The formulas and the chart's series address them by number.
    const QStringList headings{QStringLiteral("Das vendas ao lucro líquido"), QStringLiteral("Valor"), QStringLiteral("De"),
                               QString::fromUtf8("Até"), QStringLiteral("Base"), QStringLiteral("Base (-)"),
                               QStringLiteral("Aumento"), QStringLiteral("Aumento (-)"), QString::fromUtf8("Redução"),
                               QString::fromUtf8("Redução (-)"), QStringLiteral("Total")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.writeText(top, c, headings[c], f.bold);
    const QList<WaterfallBar> bars = waterfallBars(statement);
    const QString source = sheetPrefix(cells.sheet);
    // The whole period's figures, as the model takes them.
    const int whole = int(wholePeriodColumn(statement.columns()));
    // The column list says where each statement column's amounts stand; 3 is used when it has no
    // entry for the whole period.
    const int amountColumn = cells.amountColumns.value(whole, 3);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const WaterfallBar &b = bars[i];
        const int row = top + 1 + int(i);
        const auto at = [row](int column) { return cellReference(row, column); };
        const bool total = b.kind == WaterfallBar::Kind::Total;
        // The statement's figure itself; the ends of the run are only drawn.
        const double value = b.subtracted ? -chartValue(b.amount) : chartValue(b.amount);
        sheet.writeText(row, 0, b.caption);
        // A bar whose field has no row in the statement gets a literal 0 in place of a reference,
        // so the formula stays valid.
        const QString figure = cells.rows.contains(b.field)
                                   ? source + cellReference(cells.rows.value(b.field), amountColumn)
                                   : QStringLiteral("0");
        sheet.writeFormula(row, 1, (b.subtracted ? QStringLiteral("=-") : QStringLiteral("=")) + figure, value, f.amount);
        // A total stands on zero and ends at its own value. It takes that from the statement and
        // not from the running level, so the steps after it start from the reported figure. Its
        // six parts are zero, which leaves only the last series visible in its place.
        if (total) {
            sheet.writeNumber(row, 2, 0.0, f.amount);
            sheet.writeFormula(row, 3, u'=' + at(1), b.to, f.amount);
            for (int c = 4; c <= 9; ++c)
                sheet.writeNumber(row, c, 0.0, f.amount);
            sheet.writeFormula(row, 10, u'=' + at(1), b.to, f.amount);
            continue;
        }
        // A step begins where the bar above it ended. The list therefore has to open with a total:
        // above the first bar stands the heading row, which holds no number.
        sheet.writeFormula(row, 2, u'=' + cellReference(row - 1, 3), b.from, f.amount);
        sheet.writeFormula(row, 3, u'=' + at(2) + u'+' + at(1), b.to, f.amount);
        const QString low = QStringLiteral("MIN(%1,%2)").arg(at(2), at(3));
        const QString high = QStringLiteral("MAX(%1,%2)").arg(at(2), at(3));
        const double lo = std::min(b.from, b.to), hi = std::max(b.from, b.to);
        // A fall from 30 to -20 crosses zero: 30 of it lies above and -20 below, with both bases
        // 0. A fall from 100 to 70 has a base of 70 and 30 above, and one from -20 to -50 has a
        // negative base of -20 and -30 below.
        const double abovePart = std::max(hi, 0.0) - std::max(lo, 0.0);
        const double belowPart = std::min(lo, 0.0) - std::min(hi, 0.0);
        // Goes by the signed value, after a subtracted line has been turned round, so a negative
        // deduction is drawn as an increase. A step of zero counts as one too, with nothing to
        // draw.
        const bool up = value >= 0;
        sheet.writeFormula(row, 4, QStringLiteral("=MAX(%1,0)").arg(low), std::max(lo, 0.0), f.amount);
        sheet.writeFormula(row, 5, QStringLiteral("=MIN(%1,0)").arg(high), std::min(hi, 0.0), f.amount);
        // The same split as abovePart and belowPart, spelled for the sheet, so the bars follow
        // when a figure in the statement is edited.
        const QString above = QStringLiteral("MAX(%1,0)-MAX(%2,0)").arg(high, low);
        const QString below = QStringLiteral("MIN(%1,0)-MIN(%2,0)").arg(low, high);
        const QString isUp = at(1) + QStringLiteral(">=0");
        sheet.writeFormula(row, 6, QStringLiteral("=IF(%1,%2,0)").arg(isUp, above), up ? abovePart : 0, f.amount);
        sheet.writeFormula(row, 7, QStringLiteral("=IF(%1,%2,0)").arg(isUp, below), up ? belowPart : 0, f.amount);
        sheet.writeFormula(row, 8, QStringLiteral("=IF(%1,0,%2)").arg(isUp, above), up ? 0 : abovePart, f.amount);
        sheet.writeFormula(row, 9, QStringLiteral("=IF(%1,0,%2)").arg(isUp, below), up ? 0 : belowPart, f.amount);
        sheet.writeNumber(row, 10, 0.0, f.amount);
    }

    // The table's rows without its heading; the chart's categories and values must cover the same
    // rows.
    const int first = top + 1, last = top + int(bars.size());
    const QString categories = rangeReference(sheet.name(), first, 0, last, 0);
    // Only the totals are labelled: the steps' amounts stand in the table beside the chart, and
    // a label on each thin step would crowd the picture.
    const auto series = [&](int column, std::optional<quint32> colour, bool legend, const QString &name) {
        return ChartSeries{name, categories, rangeReference(sheet.name(), first, column, last, column), colour, legend,
                           column == 10 ? kLabelFormat : QString()};
    };
    ChartSpec chart;
    chart.type = ChartSpec::Type::StackedColumn;
    chart.title = QString::fromUtf8("Das vendas ao lucro líquido");
    // The series stack in this order, so the bases must come before the coloured parts that rest
    // on them. The parts above and below zero share a colour, and only one of each pair enters the
    // legend.
    chart.series = {series(4, std::nullopt, false, QStringLiteral("Base")),
                    series(5, std::nullopt, false, QStringLiteral("Base (-)")),
                    series(6, kIncreaseColor, true, QStringLiteral("Aumento")),
                    series(7, kIncreaseColor, false, QStringLiteral("Aumento (-)")),
                    series(8, kDecreaseColor, true, QString::fromUtf8("Redução")),
                    series(9, kDecreaseColor, false, QString::fromUtf8("Redução (-)")),
                    series(10, kTotalColor, true, QStringLiteral("Total"))};
    chart.valueFormat = QStringLiteral("#,##0");
    chart.gapPercent = 40;
    chart.widthScale = 2.6;
    chart.heightScale = 1.8;
    // Column 12 lies past the table's last column, 10, so the chart covers no figure.
    sheet.insertChart(top, 12, chart);
    // Whichever reaches lower decides. With 12 bars from row 0 the table ends at row 12, but the
    // chart takes 20 * 1.8 = 36 rows, so the next table starts at row 37.
    return std::max(last + 2, top + int(kChartRows * 1.8) + 1);
}

// A list of groups and their margin on sales, each figure a formula over the family list.
int writeMargins(Sheet &sheet, int top, const QString &title, const QList<GroupMargin> &groups,
                 const StatementCells &cells, const Formats &f)
{
    sheet.writeText(top, 0, title, f.bold);
    sheet.writeText(top, 1, QStringLiteral("Vendas"), f.bold);
    sheet.writeText(top, 2, QStringLiteral("Lucro Bruto"), f.bold);
    sheet.writeText(top, 3, QStringLiteral("Margem %"), f.bold);
    // With no groups there is no range to draw, so a message takes the chart's place and the next
    // table starts three rows down.
    if (groups.isEmpty()) {
        sheet.writeText(top + 1, 0, QStringLiteral("Nenhum grupo com vendas no período."));
        return top + 3;
    }
    const QString list = sheetPrefix(cells.familySheet);
    // Finds a cell of the family list by the row's position in that list and the field's name, so
    // the formulas do not depend on the order of its columns.
    const auto familyCell = [&](int row, const char *field) -> QString {
        return list + cellReference(cells.familyFirstRow + row, cells.familyColumns.value(QString::fromLatin1(field)));
    };
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const GroupMargin &g = groups[i];
        const int row = top + 1 + int(i);
        sheet.writeText(row, 0, g.group.toString() + QStringLiteral(" - ") + g.name);
        const int at = g.row;
        sheet.writeFormula(row, 1, u'=' + familyCell(at, "VENDA_VALOR"), chartValue(g.sales), f.amount);
        // Sales less the cost of what was sold, which is opening stock plus purchases less closing
        // stock. Sales of 1000 with 300, 500 and 200 give 1000 - (300 + 500 - 200) = 400.
        sheet.writeFormula(row, 2,
                           QStringLiteral("=%1-(%2+%3-%4)")
                               .arg(familyCell(at, "VENDA_VALOR"), familyCell(at, "VALOR_ESTOQUE_INICIAL"),
                                    familyCell(at, "COMPRA_VALOR"), familyCell(at, "VALOR_ESTOQUE_FINAL")),
                           chartValue(g.grossProfit), f.amount);
        // Works on the two cells just written in this row, and gives 0 instead of a division error
        // if the sales become zero. The result is in percent units, so 400 on 1000 is 40, not 0.4.
        sheet.writeFormula(row, 3,
                           QStringLiteral("=IF(%1=0,0,%2/%1*100)").arg(cellReference(row, 1), cellReference(row, 2)),
                           chartValue(g.margin), f.amount);
    }
    const int first = top + 1, last = top + int(groups.size());
    ChartSpec chart;
    chart.type = ChartSpec::Type::Bar;
    chart.title = title;
    chart.series = {ChartSeries{QStringLiteral("Margem %"), rangeReference(sheet.name(), first, 0, last, 0),
                                rangeReference(sheet.name(), first, 3, last, 3), kGrossColor, true, kLabelFormat}};
    chart.valueFormat = QStringLiteral("#,##0.00");
    chart.legend = false;
    chart.widthScale = 2.2;
    chart.heightScale = 1.2;
    sheet.insertChart(top, 12, chart);
    // Ten groups from row 37 end at row 47, while the chart's 24 rows carry the next start to row
    // 62.
    return std::max(last + 2, top + int(kChartRows * 1.2) + 1);
}

// Each column's sales, gross profit and net profit, formulas over the statement's cells.
int writeColumnResults(Sheet &sheet, int top, const IncomeStatement &statement, const StatementCells &cells,
                       const Formats &f)
{
    const QList<ColumnResult> results = columnResults(statement);
    // The order here must match the names above the columns, the values and the colours, as one
    // index runs through all four.
    const QString fields[] = {QStringLiteral("RECEITAS_VENDAS"), QStringLiteral("LUCRO_BRUTO"), QStringLiteral("LUCRO_LIQUIDO")};
    const QString names[] = {QStringLiteral("Vendas"), QStringLiteral("Lucro Bruto"), QString::fromUtf8("Lucro Líquido")};
    sheet.writeText(top, 0, QStringLiteral("Coluna"), f.bold);
    for (int s = 0; s < 3; ++s)
        sheet.writeText(top, 1 + s, names[s], f.bold);
    const QString source = sheetPrefix(cells.sheet);
    // Counted apart from the column index because skipped columns take no row: the table and the
    // chart's range stay without gaps, while the index still finds the right amount column in the
    // statement.
    int row = top + 1;
    for (qsizetype c = 0; c < results.size(); ++c) {
        const ColumnResult &r = results[c];
        if (r.column.kind == StatementColumn::Kind::Total || r.column.kind == StatementColumn::Kind::Consolidated)
            continue; // beside the months (or the companies) it would flatten them
        // A month reads by its last day, companies and quarters by their title, other columns by
        // their dates. The rows keep the statement's own order.
        sheet.writeText(row, 0, r.column.kind == StatementColumn::Kind::Month
                                    ? r.column.to.toString(QStringLiteral("MM/yyyy"))
                                    : r.column.kind == StatementColumn::Kind::Company || r.column.kind == StatementColumn::Kind::Quarter
                                    ? columnTitle(r.column)
                                    : columnDates(r.column));
        // Only the numbers stored with the formulas; the formulas themselves point at the
        // statement's cells.
        const QVariant values[] = {r.sales, r.grossProfit, r.netProfit};
        for (int s = 0; s < 3; ++s)
            sheet.writeFormula(row, 1 + s,
                               u'=' + source + cellReference(cells.rows.value(fields[s]), cells.amountColumns.value(c)),
                               chartValue(values[s]), f.amount);
        ++row;
    }
    const int first = top + 1, last = row - 1;
    ChartSpec chart;
    chart.type = ChartSpec::Type::Column;
    chart.title = QString::fromUtf8("Vendas, lucro bruto e lucro líquido por coluna");
    const quint32 colours[] = {kSalesColor, kGrossColor, kNetColor};
    for (int s = 0; s < 3; ++s)
        chart.series << ChartSeries{names[s], rangeReference(sheet.name(), first, 0, last, 0),
                                    rangeReference(sheet.name(), first, 1 + s, last, 1 + s), colours[s], true, QString()};
    chart.valueFormat = QStringLiteral("#,##0");
    chart.widthScale = 2.2;
    chart.heightScale = 1.3;
    sheet.insertChart(top, 12, chart);
    return std::max(last + 2, top + int(kChartRows * 1.3) + 1);
}

} // namespace

// Meant to run once per workbook, when the places of the statement's and the family list's cells
// are known.
void writeChartSheet(const IncomeStatement &statement, platform::xlsx::Workbook &workbook, const StatementCells &cells)
{
    Formats f;
    // Registered once and handed to each writer, so the tables share the same formats.
    f.bold = workbook.addFormat({QString(), true});
    f.amount = workbook.addFormat({QStringLiteral("#,##0.00"), false});
    Sheet &sheet = workbook.addSheet(QString::fromUtf8("Gráfico"));
    sheet.setLandscapeFitToWidth();
    sheet.setColumnWidth(0, 40);
    for (int c = 1; c <= 10; ++c)
        sheet.setColumnWidth(c, 15);
    // The returned row is passed on from table to table, so the calls must stay in the order the
    // tables stand on the sheet.
    int row = writeWaterfall(sheet, 0, statement, cells, f);
    const GroupMargins margins = groupMargins(statement);
    row = writeMargins(sheet, row, QStringLiteral("Grupos com as maiores margens brutas"), margins.highest, cells, f);
    row = writeMargins(sheet, row, QStringLiteral("Grupos com as menores margens brutas"), margins.lowest, cells, f);
    // With a single column this table would only repeat the waterfall's totals.
    if (statement.columns().size() > 1)
        writeColumnResults(sheet, row, statement, cells, f);
}

} // namespace module::reports::income_statement
