#include "module/reports/income_statement/outputs/statementworkbook.h"

#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/exactdecimal.h"
#include "module/reports/income_statement/statement/replicastate.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/statement/statementanalysis.h"
#include "module/reports/income_statement/outputs/statementchartsheet.h"
#include "module/reports/income_statement/statement/statementlists.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QLocale>

namespace module::reports::income_statement {

using platform::xlsx::cellReference;
using platform::xlsx::CellFormat;
using platform::xlsx::Sheet;
using platform::xlsx::Workbook;

namespace {

struct Formats
{
    CellFormat bold;
    CellFormat amount;   // "#,##0.00"
    CellFormat weight;   // "#,##0.000"
    CellFormat quantity; // "#,##0"
    CellFormat percent;  // "0.00%", a share or a change as a fraction
    // The same in bold, for the totals.
    CellFormat boldAmount;
    CellFormat boldWeight;
    CellFormat boldQuantity;
};

bool isNull(const QVariant &v)
{
    return v.isNull() || !v.isValid();
}

// An amount's plain decimal text: the server's exact text as it came, a double (a value typed in
// by hand) as its shortest fixed text.
QString amountText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        return std::isfinite(d) ? QString::number(d, 'f', QLocale::FloatingPointShortest) : QString();
    }
    return value.toString().trimmed();
}

// Amounts arrive as the server's exact decimal text and become a double only in the cell, rounded
// there once from that text (a double in between would round them a second time). False when the
// cell holds no number: nothing, or a text that is none.
bool writeAmount(Sheet &sheet, int row, int column, const QVariant &value, CellFormat format)
{
    if (isNull(value))
        return false;
    const QString text = amountText(value);
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d)) {
        sheet.writeNumber(row, column, QStringView(text), format);
        return true;
    }
    sheet.writeText(row, column, value.toString());
    return false;
}

CellFormat formatOf(ListValue value, const Formats &f, bool bold = false)
{
    switch (value) {
    case ListValue::Quantity:
        return bold ? f.boldQuantity : f.quantity;
    case ListValue::Weight:
    case ListValue::Share:
        return bold ? f.boldWeight : f.weight;
    case ListValue::Amount:
        return bold ? f.boldAmount : f.amount;
    case ListValue::Code:
    case ListValue::Text:
        break;
    }
    return {};
}

// A list as the report shows it, the columns its spec table gives (the cost object's only when
// the statement breaks by it): codes and names as text, figures as numbers. Below the rows, as
// in the report, a subtotal after each group of `breakField` with more than one row (a single
// row is its own subtotal) and the list's TOTAL. Totals are formulas over the cells, so a figure
// edited in the sheet carries into them, with the value they give cached in the file for
// readers that do not calculate.
class ListWriter
{
public:
    ListWriter(Sheet &sheet, const QList<ListColumnSpec> &specs, bool costObjects, const Formats &f)
        : m_sheet(sheet), m_f(f)
    {
        for (const ListColumnSpec &spec : specs)
            if (costObjects || !spec.costObject)
                m_columns << spec;
        // Totals are named where the rows have their names.
        for (int c = 0; c < m_columns.size() && m_labelColumn < 0; ++c)
            if (m_columns[c].value == ListValue::Text)
                m_labelColumn = c;
        m_labelColumn = std::max(m_labelColumn, 0);
        m_groupSums = Sums(m_columns.size());
        m_totalSums = Sums(m_columns.size());
    }

    void write(const DatasetTable &table, const QString &breakField)
    {
        m_sheet.setLandscapeFitToWidth();
        for (int c = 0; c < m_columns.size(); ++c) {
            m_sheet.writeText(0, c, m_columns[c].sheetCaption, m_f.bold);
            // Wide enough for its heading, which names the block and the measure.
            m_sheet.setColumnWidth(c, std::max(m_columns[c].sheetWidth, double(m_columns[c].sheetCaption.size()) + 2));
        }
        QList<int> source;
        for (const ListColumnSpec &column : m_columns)
            source << table.column(column.field);
        const int breakColumn = breakField.isEmpty() ? -1 : table.column(breakField);
        for (int r = 0; r < table.rowCount(); ++r) {
            if (breakColumn >= 0 && r > 0 && !sameGroup(table.rows[r - 1].value(breakColumn), table.rows[r].value(breakColumn)))
                closeGroup();
            for (int c = 0; c < m_columns.size(); ++c) {
                const QVariant value = source[c] < 0 ? QVariant() : table.rows[r].value(source[c]);
                if (isNull(value))
                    continue;
                if (m_columns[c].isFigure()) {
                    if (writeAmount(m_sheet, m_row, c, value, formatOf(m_columns[c].value, m_f))) {
                        m_groupSums[c].add(amountText(value));
                        m_totalSums[c].add(amountText(value));
                    }
                } else {
                    m_sheet.writeText(m_row, c, value.toString());
                }
            }
            ++m_row;
            ++m_groupRows;
        }
        if (breakColumn >= 0)
            closeGroup();
        if (m_row == kFirstRow)
            return;
        // A subtotal in the range is one the total must not count again: SUBTOTAL leaves out the
        // SUBTOTAL cells it covers.
        totalRow(QStringLiteral("TOTAL"), kFirstRow, m_row - 1, m_subtotals ? kSubtotal : kSum, m_totalSums);
    }

    static constexpr int kFirstRow = 1;

private:
    static inline const QString kSum = QStringLiteral("SUM(");
    static inline const QString kSubtotal = QStringLiteral("SUBTOTAL(9,");

    // The report's group rule: a change of value, null being a value of its own.
    static bool sameGroup(const QVariant &a, const QVariant &b)
    {
        return isNull(a) == isNull(b) && (isNull(a) || a.toString() == b.toString());
    }

    void closeGroup()
    {
        if (m_groupRows > 1) {
            totalRow(QStringLiteral("Subtotal"), m_row - m_groupRows, m_row - 1, kSubtotal, m_groupSums);
            ++m_subtotals;
        }
        m_groupRows = 0;
        m_groupSums = Sums(m_columns.size());
    }

    // The exact sums of the amounts the cells hold, one per column: a total's cached value is
    // rounded once from its exact sum, as the report prints it, not summed from rounded doubles.
    using Sums = std::vector<DecimalSum>;

    void totalRow(const QString &label, int first, int last, const QString &function, const Sums &sums)
    {
        m_sheet.writeText(m_row, m_labelColumn, label, m_f.bold);
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].totalled())
                continue;
            const QString range = cellReference(first, c) + u':' + cellReference(last, c);
            m_sheet.writeFormula(m_row, c, u'=' + function + range + u')', QStringView(sums[c].text()),
                                 formatOf(m_columns[c].value, m_f, true));
        }
        ++m_row;
    }

    Sheet &m_sheet;
    const Formats &m_f;
    QList<ListColumnSpec> m_columns;
    int m_labelColumn = -1;
    int m_row = kFirstRow;
    int m_groupRows = 0;
    int m_subtotals = 0;
    Sums m_groupSums;
    Sums m_totalSums;
};

// A percentage's exact decimal text ("12.35") as the fraction a percent format shows ("0.1235"):
// the decimal point moved two places, no binary division. Empty for text that is no number.
QString percentFraction(const QString &text)
{
    QString digits = text.trimmed();
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    for (const QChar c : QString(whole + fraction))
        if (!c.isDigit())
            return {};
    while (whole.size() < 3)
        whole.prepend(u'0');
    return (negative ? QStringLiteral("-") : QString()) + whole.left(whole.size() - 2) + u'.' + whole.right(2) + fraction;
}

void writePercent(Sheet &sheet, int row, int column, const QVariant &value, const Formats &f)
{
    if (isNull(value))
        return;
    const QString fraction = percentFraction(value.toString());
    if (fraction.isEmpty())
        sheet.writeText(row, column, value.toString());
    else
        sheet.writeNumber(row, column, QStringView(fraction), f.percent);
}

// Returns where each line's amounts went.
StatementCells writeStatementSheet(const IncomeStatement &statement, Sheet &sheet, const Formats &f)
{
    StatementCells cells;
    cells.sheet = sheet.name();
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
    // The row under the heading is empty on a primary's statement.
    if (h.replayedUntil)
        sheet.writeText(5, 0, replicaHeading(h.replayedUntil), f.bold);

    const int headingRow = 6;
    const QStringList headings{QString::fromUtf8("Seção"), QString::fromUtf8("Descrição"), QStringLiteral("Sinal")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.writeText(headingRow, c, headings[c], f.bold);
    sheet.setColumnWidth(0, 32);
    sheet.setColumnWidth(1, 40);
    sheet.setColumnWidth(2, 7);

    // One period is the statement as it has always been: its amounts under "Valor", its share of
    // the sales beside them when asked for. Several columns head each column with its title over
    // its dates and put the analyses beside its amount.
    const QList<StatementColumn> &columns = statement.columns();
    const StatementAnalysis analysis = shownAnalysis(statement);
    const bool sideBySide = printsInColumns(statement);
    const int first = 3;
    int row = headingRow + 1;
    if (!sideBySide) {
        sheet.writeText(headingRow, first, QStringLiteral("Valor"), f.bold);
        sheet.setColumnWidth(first, 18);
        if (analysis.vertical) {
            sheet.writeText(headingRow, first + 1, verticalHeading(), f.bold);
            sheet.setColumnWidth(first + 1, 9);
        }
        cells.amountColumns = {first};
    } else {
        // Rows go out in order: the titles' row first, then the dates and the analyses' headings.
        const int width = 1 + int(analysis.vertical) + int(analysis.horizontal);
        for (qsizetype k = 0; k < columns.size(); ++k)
            cells.amountColumns << first + int(k) * width;
        for (qsizetype k = 0; k < columns.size(); ++k)
            sheet.writeText(headingRow, first + int(k) * width, columnTitle(columns[k]), f.bold);
        int c = first;
        for (const StatementColumn &column : columns) {
            sheet.writeText(headingRow + 1, c, columnDates(column), f.bold);
            sheet.setColumnWidth(c++, 24);
            const struct { bool shown; QString heading; } beside[] = {{analysis.vertical, verticalHeading()},
                                                                      {analysis.horizontal, horizontalHeading()}};
            for (const auto &b : beside)
                if (b.shown) {
                    sheet.writeText(headingRow + 1, c, b.heading, f.bold);
                    sheet.setColumnWidth(c++, 9);
                }
        }
        row = headingRow + 2;
        sheet.freezePanes(row, first);
    }
    for (const StatementLine &line : statement.lines()) {
        const bool strong = line.spec.bold;
        sheet.writeText(row, 0, sectionTitle(line.spec.section));
        sheet.writeText(row, 1, line.spec.caption, strong ? f.bold : CellFormat());
        sheet.writeText(row, 2, signMarker(line.spec.sign));
        if (!line.spec.field.isEmpty())
            cells.rows.insert(line.spec.field, row);
        if (!sideBySide) {
            writeAmount(sheet, row, first, line.amount, f.amount);
            if (analysis.vertical)
                writePercent(sheet, row, first + 1, line.vertical.value(0), f);
        } else {
            int c = first;
            for (qsizetype k = 0; k < columns.size(); ++k) {
                writeAmount(sheet, row, c++, line.amounts.value(k), f.amount);
                if (analysis.vertical)
                    writePercent(sheet, row, c++, line.vertical.value(k), f);
                if (analysis.horizontal)
                    writePercent(sheet, row, c++, line.horizontal.value(k), f);
            }
        }
        ++row;
    }
    return cells;
}

// The balance of every account in each column, accounts as rows, as the expense list of the
// whole period groups them; with its subtotals and TOTAL.
void writeExpenseBalanceSheet(const IncomeStatement &statement, Sheet &sheet, const Formats &f)
{
    QList<ListColumnSpec> specs;
    for (const ListColumnSpec &spec : expenseColumns())
        if (!spec.isFigure())
            specs << spec;
    DatasetTable table;
    for (const ListColumnSpec &spec : specs)
        table.columns << spec.field;
    for (qsizetype c = 0; c < statement.columns().size(); ++c) {
        const StatementColumn &column = statement.columns()[c];
        const QString field = QStringLiteral("SALDO_%1").arg(c + 1);
        table.columns << field;
        ListColumnSpec spec;
        spec.field = field;
        spec.sheetCaption = columnTitle(column) + QStringLiteral(" (") + columnDates(column) + u')';
        spec.value = ListValue::Amount;
        spec.totalFormat = spec.format = amountFormat();
        spec.sheetWidth = 16;
        specs << spec;
    }
    for (const ExpenseBalance &b : statement.expenseBalances())
        table.rows << (QList<QVariant>{b.codigoObjetoCusto, b.descricaoObjetoCusto, b.codigoEmpenho, b.contaContabil}
                       + b.saldos);
    const bool costObjects = statement.heading().costObjects;
    ListWriter(sheet, specs, costObjects, f).write(table, costObjects ? QStringLiteral("CODIGO_OBJETO_CUSTO") : QString());
}

} // namespace

void fillStatementWorkbook(const IncomeStatement &statement, Workbook &workbook, StatementOutputOptions options)
{
    Formats f;
    f.bold = workbook.addFormat({QString(), true});
    f.amount = workbook.addFormat({QStringLiteral("#,##0.00"), false});
    f.weight = workbook.addFormat({QStringLiteral("#,##0.000"), false});
    f.quantity = workbook.addFormat({QStringLiteral("#,##0"), false});
    f.percent = workbook.addFormat({QStringLiteral("0.00%"), false});
    f.boldAmount = workbook.addFormat({QStringLiteral("#,##0.00"), true});
    f.boldWeight = workbook.addFormat({QStringLiteral("#,##0.000"), true});
    f.boldQuantity = workbook.addFormat({QStringLiteral("#,##0"), true});
    StatementCells cells = writeStatementSheet(statement, workbook.addSheet(QStringLiteral("Demonstrativo")), f);
    Sheet &families = workbook.addSheet(QString::fromUtf8("Família e Grupo"));
    ListWriter(families, familyGroupColumns(), false, f).write(statement.familiesAndGroups(), QString());
    cells.familySheet = families.name();
    cells.familyFirstRow = ListWriter::kFirstRow;
    for (int c = 0; c < familyGroupColumns().size(); ++c)
        cells.familyColumns.insert(familyGroupColumns()[c].field, c);
    const bool costObjects = statement.heading().costObjects;
    ListWriter(workbook.addSheet(QStringLiteral("Despesas")), expenseColumns(), costObjects, f)
        .write(statement.expenses(), costObjects ? QStringLiteral("CODIGO_OBJETO_CUSTO") : QString());
    if (statement.columns().size() > 1)
        writeExpenseBalanceSheet(statement, workbook.addSheet(QStringLiteral("Despesas por Coluna")), f);
    if (options.charts)
        writeChartSheet(statement, workbook, cells);
}

} // namespace module::reports::income_statement
