/*
 * Fills a workbook with three sheets: the statement itself, the family and group list, and the
 * expenses. The formats are registered first and then passed to the sheet writers. The statement
 * sheet has a fixed layout, while both lists go through one writer driven by the column specs.
 * Figures stay decimal text until writeAmount puts them in a cell, and null values leave their
 * cells unwritten.
 */
#include "module/reports/income_statement/statementworkbook.h"

#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementlists.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>
#include <cmath>

namespace module::reports::income_statement {

using korva::xlsx::CellFormat;
using korva::xlsx::Sheet;
using korva::xlsx::Workbook;

namespace {

// Handles returned by addFormat of one workbook, made once in fillStatementWorkbook and used on
// all three of its sheets.
struct Formats
{
    CellFormat bold;
    CellFormat amount;   // "#,##0.00"
    CellFormat weight;   // "#,##0.000"
    CellFormat quantity; // "#,##0"
};

bool isNull(const QVariant &v)
{
    return v.isNull() || !v.isValid();
}

// Amounts arrive as the server's exact decimal text and become a double only in the cell.
void writeAmount(Sheet &sheet, int row, int column, const QVariant &value, CellFormat format)
{
    if (isNull(value))
        return;
    const QString text = value.toString();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d))
        sheet.writeNumber(row, column, d, format);
    else
        sheet.writeText(row, column, text);
}

// Share borrows the weight format because both print three decimals. Codes and names get the
// default format, though writeList asks only for figures.
CellFormat formatOf(ListValue value, const Formats &f)
{
    switch (value) {
    case ListValue::Quantity:
        return f.quantity;
    case ListValue::Weight:
    case ListValue::Share:
        return f.weight;
    case ListValue::Amount:
        return f.amount;
    case ListValue::Code:
    case ListValue::Text:
        break;
    }
    return {};
}

// A list as the report shows it, the columns its spec table gives (the cost object's only when
// the statement breaks by it): codes and names as text, figures as numbers.
void writeList(Sheet &sheet, const QList<ListColumnSpec> &specs, bool costObjects, const DatasetTable &table,
               const Formats &f)
{
    QList<ListColumnSpec> columns;
    for (const ListColumnSpec &spec : specs)
        if (costObjects || !spec.costObject)
            columns << spec;
    sheet.setLandscapeFitToWidth();
    for (int c = 0; c < columns.size(); ++c) {
        sheet.writeText(0, c, columns[c].sheetCaption, f.bold);
        // Wide enough for its heading, which names the block and the measure.
        sheet.setColumnWidth(c, std::max(columns[c].sheetWidth, double(columns[c].sheetCaption.size()) + 2));
    }
    // Positions are looked up once per column instead of once per cell. A negative position leaves
    // the column with its heading and no values.
    QList<int> source;
    for (const ListColumnSpec &column : columns)
        source << table.column(column.field);
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            if (source[c] < 0)
                continue;
            const QVariant value = table.rows[r].value(source[c]);
            if (isNull(value))
                continue;
            // Codes stay text so that leading zeros survive: "007" does not become 7. Row 0 holds
            // the headings, hence r + 1.
            if (columns[c].isFigure())
                writeAmount(sheet, r + 1, c, value, formatOf(columns[c].value, f));
            else
                sheet.writeText(r + 1, c, value.toString());
        }
    }
}

// Rows are written from top to bottom, which matters because writeWorkbook opens the workbook so
// that rows go out as they are written. A new row must keep that order.
void writeStatementSheet(const IncomeStatement &statement, Sheet &sheet, const Formats &f)
{
    const StatementHeading &h = statement.heading();
    sheet.setLandscapeFitToWidth();
    sheet.writeText(0, 0, QString::fromUtf8("Demonstrativo do Resultado do Exercício"), f.bold);
    sheet.writeText(1, 0, QStringLiteral("Empresa:"), f.bold);
    sheet.writeText(1, 1, h.company);
    sheet.writeText(2, 0, QStringLiteral("Data Base:"), f.bold);
    sheet.writeText(2, 1, statement.period());
    sheet.writeText(3, 0, QString::fromUtf8("Emissão:"), f.bold);
    sheet.writeDateTime(3, 1, h.emission);
    sheet.writeText(4, 0, QStringLiteral("Quebrar por Objeto de Custo:"), f.bold);
    sheet.writeText(4, 1, h.costObjects ? QStringLiteral("Sim") : QString::fromUtf8("Não"));

    // The heading block fills rows 0 to 4 and row 5 stays blank, so the statement's lines start at
    // row 7.
    const int headingRow = 6;
    const QStringList headings{QString::fromUtf8("Seção"), QString::fromUtf8("Descrição"), QStringLiteral("Sinal"),
                               QStringLiteral("Valor")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.writeText(headingRow, c, headings[c], f.bold);
    int row = headingRow + 1;
    for (const StatementLine &line : statement.lines()) {
        const bool strong = line.spec.bold;
        sheet.writeText(row, 0, sectionTitle(line.spec.section));
        sheet.writeText(row, 1, line.spec.caption, strong ? f.bold : CellFormat());
        sheet.writeText(row, 2, signMarker(line.spec.sign));
        // Only the caption turns bold on a strong line; the amount keeps the plain money format.
        writeAmount(sheet, row, 3, line.amount, f.amount);
        ++row;
    }
    sheet.setColumnWidth(0, 32);
    sheet.setColumnWidth(1, 40);
    sheet.setColumnWidth(2, 7);
    sheet.setColumnWidth(3, 18);
}

} // namespace

void fillStatementWorkbook(const IncomeStatement &statement, Workbook &workbook)
{
    // Formats must be registered before the writers run, since each cell takes its handle as it is
    // written.
    Formats f;
    f.bold = workbook.addFormat({QString(), true});
    f.amount = workbook.addFormat({QStringLiteral("#,##0.00"), false});
    f.weight = workbook.addFormat({QStringLiteral("#,##0.000"), false});
    f.quantity = workbook.addFormat({QStringLiteral("#,##0"), false});
    writeStatementSheet(statement, workbook.addSheet(QStringLiteral("Demonstrativo")), f);
    // Passing false drops any cost object column from this list whatever the heading says; the
    // expense list follows the statement's setting.
    writeList(workbook.addSheet(QString::fromUtf8("Família e Grupo")), familyGroupColumns(), false,
              statement.familiesAndGroups(), f);
    writeList(workbook.addSheet(QStringLiteral("Despesas")), expenseColumns(), statement.heading().costObjects,
              statement.expenses(), f);
}

} // namespace module::reports::income_statement
