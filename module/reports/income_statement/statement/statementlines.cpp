/*
 * Holds the fixed table of the statement's lines, with their captions, fields, sources and signs,
 * together with the section titles and sign markers that go with them. Sections 0 to 3 lead from
 * sales through the cost of goods and the updated gross profit to the net result. The table is
 * built on the first call and then shared by reference, so its order and fields are the same for
 * every reader. Fields are the keys by which other code finds a line, as the waterfall chart does,
 * so renaming one here affects those lookups too.
 */
#include "module/reports/income_statement/statement/incomestatement.h"

// The statement's lines as every output shows them: a table apart from the model that reads
// them, so what only needs the lines' names needs nothing else.
namespace module::reports::income_statement {

QString signMarker(LineSign sign)
{
    switch (sign) {
    case LineSign::Plus:
        return QStringLiteral("(+)");
    case LineSign::Minus:
        return QStringLiteral("(-)");
    case LineSign::Equals:
        return QStringLiteral("(=)");
    case LineSign::None:
        break;
    }
    // A line without a sign gets an empty string.
    return {};
}

const QList<StatementLineSpec> &statementLineSpecs()
{
    using S = StatementSource;
    using L = LineSign;
    constexpr int R = StatementLineSpec::kResult;
    // A local static is initialised once, even with several threads calling, and the returned
    // reference stays valid until the program ends.
    static const QList<StatementLineSpec> specs = [] {
        QList<StatementLineSpec> out{
            {0, 0, QStringLiteral("Receitas de Vendas"), QStringLiteral("RECEITAS_VENDAS"), S::GrossProfit, L::Plus},
            {0, 1, QString::fromUtf8("Devoluções"), QStringLiteral("DEVOLUCAO_VENDAS"), S::GrossProfit, L::Minus},
            {0, R, QStringLiteral("RECEITA LIQUIDA"), QStringLiteral("RECEITA_LIQUIDA"), S::GrossProfit, L::None, true},

            {1, 0, QStringLiteral("(+) Estoque Inicial"), QStringLiteral("ESTOQUE_INICIAL"), S::GrossProfit, L::Plus},
            {1, 1, QStringLiteral("(+) Compras"), QStringLiteral("COMPRAS"), S::GrossProfit, L::Plus},
            {1, 2, QString::fromUtf8("(-) Devoluções Compras"), QStringLiteral("DEVOLUCAO_COMPRAS"), S::GrossProfit,
             L::Minus},
            {1, 3, QStringLiteral("(-) Estoque Final"), QStringLiteral("ESTOQUE_FINAL"), S::GrossProfit, L::Minus},
            {1, 4, QStringLiteral("CMV"), QStringLiteral("CMV"), S::GrossProfit, L::Equals, true},
            {1, R, QStringLiteral("LUCRO BRUTO"), QStringLiteral("LUCRO_BRUTO"), S::GrossProfit, L::None, true},
        };
        // The order here is the order of the lines. The flag becomes the line's sign, from which
        // the waterfall decides whether the amount raises or lowers the profit.
        const struct { const char *caption, *field; bool plus; } adjustments[] = {
            {"Descontos Concedidos a Clientes", "DESCONTOS_CONCEDIDOS", false},
            {"Juros Cobrados de Clientes", "JUROS_COBRADOS", true},
            // The trailing blank is the caption's own.
            {"Abatimentos Concedidos ", "ABATIMENTO_CONCEDIDO", false},
            {"Abatimentos Acordo Comercial", "ABATIMENTO_ACORDO", false},
            {"Descontos Obtidos de Fornecedores", "DESCONTOS_OBTIDOS", true},
            {"Juros Pagos a Fornecedores", "JUROS_PAGOS", false},
            {"Baixas de Títulos (Receber)", "BAIXA_CANCELAMENTO", false},
            {"Baixas de Títulos (Pagar)", "BAIXA_CANCELAMENTO_PAGAR", true},
            {"Receitas Diversas", "RECEITAS_DIVERSAS", true},
            {"Ajustes C/C", "AJUSTES_CC", true},
        };
        int n = 0;
        for (const auto &a : adjustments)
            out.append({2, n++, QString::fromUtf8(a.caption), QString::fromLatin1(a.field), S::GrossProfit,
                        a.plus ? L::Plus : L::Minus});
        // The waterfall skips this line by its kResult position; with an ordinary one it would be
        // drawn as a further adjustment.
        out.append({2, R, QStringLiteral("LUCRO BRUTO ATUALIZADO"), QStringLiteral("LUCRO_BRUTO_ATUALIZADO"),
                    S::GrossProfit, L::None, true});

        // It has no sign because the amount carries its own: the waterfall adds it as it stands,
        // and a negative balance lowers the profit.
        out.append({3, 0, QStringLiteral("TOTAL DESPESAS"), QStringLiteral("VALOR_TOTAL"), S::Expenses, L::None, true});
        // A note with no amount: its field is empty, so code that looks lines up by field has to
        // pass over it.
        out.append({3, 1, QStringLiteral("(Conforme demonstrativo de despesas)"), QString(), S::Expenses, L::None, false,
                    true});
        out.append({3, R, QStringLiteral("LUCRO LIQUIDO"), QStringLiteral("LUCRO_LIQUIDO"), S::NetProfit, L::None, true});
        out.append({3, StatementLineSpec::kUnderResult, QStringLiteral("% sobre Faturamento"),
                    QStringLiteral("PERC_SOBRE_FATURAMENTO"), S::NetProfit, L::None, true});
        return out;
    }();
    return specs;
}

// Any number other than 0, 1 or 2 gets the title of the last section, so a new section needs its
// own case here.
QString sectionTitle(int section)
{
    switch (section) {
    case 0:
        return QString::fromUtf8("Receita");
    case 1:
        return QStringLiteral("Custo das Mercadorias Vendidas");
    case 2:
        return QStringLiteral("Lucro Bruto Atualizado");
    default:
        return QStringLiteral("Resultado");
    }
}

} // namespace module::reports::income_statement
