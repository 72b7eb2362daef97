#include "module/reports/income_statement/statement/statementlists.h"

namespace module::reports::income_statement {

namespace {
const QString kAmountFormat = amountFormat();
const QString kWeightFormat = QStringLiteral("##,#0.000");
const QString kQuantityFormat = QStringLiteral("##,#0");
const QString kQuantityTotalFormat = QStringLiteral("#,0;-#,0");
}

// A literal, not an object: constants of other files are initialised from it at start-up.
QString amountFormat()
{
    return QStringLiteral("##,#0.00");
}

const QList<ListColumnSpec> &familyGroupColumns()
{
    static const QList<ListColumnSpec> columns = [] {
        using V = ListValue;
        QList<ListColumnSpec> out{
            {QStringLiteral("CODIGO_FAMILIA"), {}, QStringLiteral("Fam"), QStringLiteral("Fam"), V::Code, {0.5, 7},
             {0.5, 7}, {}, {}, 6},
            {QStringLiteral("CODIGO_GRUPO"), {}, QStringLiteral("Grupo"), QStringLiteral("Grupo"), V::Code, {9.0, 9},
             {9.0, 9}, {}, {}, 7},
            // Under the "Grupos" title, with no heading of its own.
            {QStringLiteral("NOME_GRUPO"), {}, {}, QStringLiteral("Nome do Grupo"), V::Text,
             {19.5, kFamilyGroupsWidth - 20.0}, {}, {}, {}, 36},
        };
        const struct { const char *title, *quantity, *weight, *value; } blocks[] = {
            {"Estoque Inicial", "QUANTIDADE_ESTOQUE_INICIAL", "PESO_ESTOQUE_INICIAL", "VALOR_ESTOQUE_INICIAL"},
            {"Compras", "COMPRA_QUANTIDADE", "COMPRA_PESO", "COMPRA_VALOR"},
            {"Vendas", "VENDA_QUANTIDADE", "VENDA_PESO", "VENDA_VALOR"},
            {"Estoque Final", "QUANTIDADE_ESTOQUE_FINAL", "PESO_ESTOQUE_FINAL", "VALOR_ESTOQUE_FINAL"},
        };
        // Each measure keeps its left edge in the block; the value stops short of the next
        // block's rule so that its figures never touch it.
        const ListBox quantity{0.2, 12.6}, weight{13.3, 18.2}, value{32.0, 18.9};
        int i = 0;
        for (const auto &b : blocks) {
            const double x = kFamilyGroupsWidth + i * kFamilyBlockWidth;
            const QString title = QString::fromLatin1(b.title);
            auto at = [x](ListBox box) { return ListBox{x + box.left, box.width}; };
            // The closing quantity has no display format in the report: it prints the plain number.
            out.append({QString::fromLatin1(b.quantity), title, QStringLiteral("Qtd"), title + QStringLiteral(" Qtd"),
                        V::Quantity, at(quantity), at(quantity), i == 3 ? QString() : kQuantityFormat,
                        kQuantityTotalFormat, 14});
            out.append({QString::fromLatin1(b.weight), title, QStringLiteral("Peso"), title + QStringLiteral(" Peso"),
                        V::Weight, at(weight), at(weight), kWeightFormat, kWeightFormat, 16});
            out.append({QString::fromLatin1(b.value), title, QStringLiteral("Valor"), title + QStringLiteral(" Valor"),
                        V::Amount, at(value), at(value), kAmountFormat, kAmountFormat, 18});
            ++i;
        }
        return out;
    }();
    return columns;
}

const QList<ListColumnSpec> &expenseColumns()
{
    using V = ListValue;
    // The cost object's headings stand a little left of its figures, as they always have.
    static const QList<ListColumnSpec> columns{
        {QStringLiteral("CODIGO_OBJETO_CUSTO"), {}, QString::fromUtf8("Código"), QString::fromUtf8("Código"), V::Code,
         {3.57, 9.0}, {3.44, 9.0}, {}, {}, 8, true},
        {QStringLiteral("DESCRICAO_OBJETO_CUSTO"), {}, QStringLiteral("Objeto de Custo"), QStringLiteral("Objeto de Custo"),
         V::Text, {14.42, 73.0}, {14.29, 73.0}, {}, {}, 32, true},
        {QStringLiteral("CODIGO_EMPENHO"), {}, QString::fromUtf8("Código"), QString::fromUtf8("Código"), V::Code,
         {89.17, 9.0}, {89.17, 9.0}, {}, {}, 8},
        {QStringLiteral("CONTA_CONTABIL"), {}, QString::fromUtf8("Conta Contábil"), QString::fromUtf8("Conta Contábil"),
         V::Text, {100.01, 64.0}, {100.01, 64.0}, {}, {}, 40},
        {QStringLiteral("CREDITO"), {}, QString::fromUtf8("Créditos"), QString::fromUtf8("Créditos"), V::Amount,
         {166.7, 22.0}, {166.7, 22.0}, kAmountFormat, kAmountFormat, 16},
        {QStringLiteral("DEBITO"), {}, QString::fromUtf8("Débitos"), QString::fromUtf8("Débitos"), V::Amount,
         {192.4, 22.0}, {192.4, 22.0}, kAmountFormat, kAmountFormat, 16},
        // "Sado" is the report heading's own text; the workbook says what it is.
        {QStringLiteral("SALDO"), {}, QStringLiteral("Sado"), QStringLiteral("Saldo"), V::Amount, {218.3, 22.0},
         {218.3, 22.0}, kAmountFormat, kAmountFormat, 16},
        {QStringLiteral("PERCENTUAL"), {}, QString::fromUtf8("Proporção (%)"), QString::fromUtf8("Proporção (%)"),
         V::Share, {244.2, 22.0}, {244.2, 22.0}, kWeightFormat, kWeightFormat, 14},
    };
    return columns;
}

} // namespace module::reports::income_statement
