#include "module/reports/income_statement/statementworkbook.h"

#include "module/reports/income_statement/incomestatement.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>
#include <cmath>

namespace module::reports::income_statement {

using korva::xlsx::CellFormat;
using korva::xlsx::Sheet;
using korva::xlsx::Workbook;

namespace {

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

enum class Kind { Code, Text, Amount };
struct Column
{
    QString heading;
    QString field;
    Kind kind;
    CellFormat format;
    double width;
};

void writeTable(Sheet &sheet, const QList<Column> &columns, const DatasetTable &table, const Formats &f)
{
    sheet.setLandscapeFitToWidth();
    for (int c = 0; c < columns.size(); ++c) {
        sheet.writeText(0, c, columns[c].heading, f.bold);
        // Wide enough for its heading, which names the block and the measure.
        sheet.setColumnWidth(c, std::max(columns[c].width, double(columns[c].heading.size()) + 2));
    }
    QList<int> source;
    for (const Column &column : columns)
        source << table.column(column.field);
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            if (source[c] < 0)
                continue;
            const QVariant value = table.rows[r].value(source[c]);
            if (isNull(value))
                continue;
            if (columns[c].kind == Kind::Amount)
                writeAmount(sheet, r + 1, c, value, columns[c].format);
            else
                sheet.writeText(r + 1, c, value.toString());
        }
    }
}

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
        writeAmount(sheet, row, 3, line.amount, f.amount);
        ++row;
    }
    sheet.setColumnWidth(0, 32);
    sheet.setColumnWidth(1, 40);
    sheet.setColumnWidth(2, 7);
    sheet.setColumnWidth(3, 18);
}

void writeFamilySheet(const IncomeStatement &statement, Sheet &sheet, const Formats &f)
{
    QList<Column> columns{
        {QStringLiteral("Fam"), QStringLiteral("CODIGO_FAMILIA"), Kind::Code, {}, 6},
        {QStringLiteral("Grupo"), QStringLiteral("CODIGO_GRUPO"), Kind::Code, {}, 7},
        {QStringLiteral("Nome do Grupo"), QStringLiteral("NOME_GRUPO"), Kind::Text, {}, 36},
    };
    const struct { const char *title, *qtd, *peso, *valor; } blocks[] = {
        {"Estoque Inicial", "QUANTIDADE_ESTOQUE_INICIAL", "PESO_ESTOQUE_INICIAL", "VALOR_ESTOQUE_INICIAL"},
        {"Compras", "COMPRA_QUANTIDADE", "COMPRA_PESO", "COMPRA_VALOR"},
        {"Vendas", "VENDA_QUANTIDADE", "VENDA_PESO", "VENDA_VALOR"},
        {"Estoque Final", "QUANTIDADE_ESTOQUE_FINAL", "PESO_ESTOQUE_FINAL", "VALOR_ESTOQUE_FINAL"},
    };
    for (const auto &b : blocks) {
        const QString title = QString::fromLatin1(b.title);
        columns.append({title + QStringLiteral(" Qtd"), QString::fromLatin1(b.qtd), Kind::Amount, f.quantity, 14});
        columns.append({title + QStringLiteral(" Peso"), QString::fromLatin1(b.peso), Kind::Amount, f.weight, 16});
        columns.append({title + QStringLiteral(" Valor"), QString::fromLatin1(b.valor), Kind::Amount, f.amount, 18});
    }
    writeTable(sheet, columns, statement.familiesAndGroups(), f);
}

void writeExpenseSheet(const IncomeStatement &statement, Sheet &sheet, const Formats &f)
{
    QList<Column> columns;
    if (statement.heading().costObjects) {
        columns.append({QString::fromUtf8("Código"), QStringLiteral("CODIGO_OBJETO_CUSTO"), Kind::Code, {}, 8});
        columns.append({QStringLiteral("Objeto de Custo"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"), Kind::Text, {}, 32});
    }
    columns.append({QString::fromUtf8("Código"), QStringLiteral("CODIGO_EMPENHO"), Kind::Code, {}, 8});
    columns.append({QString::fromUtf8("Conta Contábil"), QStringLiteral("CONTA_CONTABIL"), Kind::Text, {}, 40});
    columns.append({QString::fromUtf8("Créditos"), QStringLiteral("CREDITO"), Kind::Amount, f.amount, 16});
    columns.append({QString::fromUtf8("Débitos"), QStringLiteral("DEBITO"), Kind::Amount, f.amount, 16});
    columns.append({QStringLiteral("Saldo"), QStringLiteral("SALDO"), Kind::Amount, f.amount, 16});
    columns.append({QString::fromUtf8("Proporção (%)"), QStringLiteral("PERCENTUAL"), Kind::Amount, f.weight, 14});
    writeTable(sheet, columns, statement.expenses(), f);
}

} // namespace

void fillStatementWorkbook(const IncomeStatement &statement, Workbook &workbook)
{
    Formats f;
    f.bold = workbook.addFormat({QString(), true});
    f.amount = workbook.addFormat({QStringLiteral("#,##0.00"), false});
    f.weight = workbook.addFormat({QStringLiteral("#,##0.000"), false});
    f.quantity = workbook.addFormat({QStringLiteral("#,##0"), false});
    writeStatementSheet(statement, workbook.addSheet(QStringLiteral("Demonstrativo")), f);
    writeFamilySheet(statement, workbook.addSheet(QString::fromUtf8("Família e Grupo")), f);
    writeExpenseSheet(statement, workbook.addSheet(QStringLiteral("Despesas")), f);
}

} // namespace module::reports::income_statement
