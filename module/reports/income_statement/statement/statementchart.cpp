/*
 * Turns a finished income statement into the figures its charts draw: the waterfall from sales to
 * net profit, the results per column and the ranking of product groups by margin. Amounts are
 * looked up by line field and column and passed on as the statement holds them; doubles serve only
 * for bar ends, tests against zero and sorting. Group profits and margins come from
 * groupGrossProfit and verticalShare, so their arithmetic stays exact. The three builders only
 * read the statement and do not depend on one another.
 */
#include "module/reports/income_statement/statement/statementchart.h"

#include "module/reports/income_statement/statement/statementanalysis.h"

#include <algorithm>

namespace module::reports::income_statement {

namespace {

QVariant amountOf(const StatementLine &line, int column)
{
    return column < 0 ? line.amount : line.amounts.value(column);
}

QVariant amountOf(const IncomeStatement &statement, const QString &field, int column)
{
    // A field without a line in the statement gives a null amount, which charts as 0 instead of
    // failing.
    const StatementLine *line = statement.line(field);
    return line ? amountOf(*line, column) : QVariant();
}

bool isZero(const QVariant &amount)
{
    // Text that is no number also counts as zero, because chartValue turns it into 0.0.
    return amount.isNull() || chartValue(amount) == 0.0;
}

// "(+) Compras" -> "Compras": the sign is the bar's colour.
QString plainCaption(const QString &caption)
{
    // Each marker includes its blank, and at most one is removed. Trimming also drops a caption's
    // own trailing blank, as in "Abatimentos Concedidos ".
    static const QStringList markers{QStringLiteral("(+) "), QStringLiteral("(-) "), QStringLiteral("(=) ")};
    for (const QString &m : markers)
        if (caption.startsWith(m))
            return caption.mid(m.size()).trimmed();
    return caption.trimmed();
}

} // namespace

double chartValue(const QVariant &amount)
{
    if (amount.isNull() || !amount.isValid())
        return 0.0;
    bool ok = false;
    const double value = amount.toString().toDouble(&ok);
    return ok ? value : 0.0;
}

QList<WaterfallBar> waterfallBars(const IncomeStatement &statement, int column)
{
    using Kind = WaterfallBar::Kind;
    QList<WaterfallBar> bars;
    // The running height of the picture: a total sets it, a step moves it.
    double level = 0;
    const auto total = [&](const QString &field, const QString &caption) {
        const QVariant amount = amountOf(statement, field, column);
        // Taking the level from the statement again keeps differences from earlier steps from
        // carrying past this total.
        level = chartValue(amount);
        bars.append({field, caption, Kind::Total, amount, false, 0.0, level});
    };
    const auto step = [&](const QString &field, const QString &caption, bool subtracted) {
        const QVariant amount = amountOf(statement, field, column);
        // The kind follows the sign of the movement, not the flag: from 1000, returns of 50 run
        // down to 950 as a Decrease, while returns of -50 would rise to 1050 as an Increase. A
        // zero movement counts as an Increase.
        const double delta = subtracted ? -chartValue(amount) : chartValue(amount);
        bars.append({field, caption, delta < 0 ? Kind::Decrease : Kind::Increase, amount, subtracted, level,
                     level + delta});
        level += delta;
    };

    total(QStringLiteral("RECEITAS_VENDAS"), QStringLiteral("Vendas"));
    step(QStringLiteral("DEVOLUCAO_VENDAS"), QString::fromUtf8("Devoluções"), true);
    step(QStringLiteral("CMV"), QStringLiteral("CMV"), true);
    total(QStringLiteral("LUCRO_BRUTO"), QStringLiteral("Lucro Bruto"));
    for (const StatementLine &line : statement.lines()) {
        const StatementLineSpec &spec = line.spec;
        // The section's result is left out because it is drawn below as a total; as a step it
        // would be added on top of its own parts.
        if (spec.section != 2 || spec.position == StatementLineSpec::kResult || spec.field.isEmpty())
            continue;
        if (isZero(amountOf(line, column)))
            continue; // an adjustment that did not move the profit would only crowd the picture
        step(spec.field, plainCaption(spec.caption), spec.sign == LineSign::Minus);
    }
    total(QStringLiteral("LUCRO_BRUTO_ATUALIZADO"), QStringLiteral("Lucro Bruto Atualizado"));
    // Credits less debits: negative when the expenses exceed what the accounts brought in.
    step(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Despesas"), false);
    total(QStringLiteral("LUCRO_LIQUIDO"), QString::fromUtf8("Lucro Líquido"));
    return bars;
}

QList<ColumnResult> columnResults(const IncomeStatement &statement)
{
    QList<ColumnResult> results;
    if (statement.columns().size() < 2)
        return results;
    // The column's index also picks the amount within each line, so both lists must run in the
    // same order.
    for (int c = 0; c < statement.columns().size(); ++c)
        results.append({statement.columns()[c], amountOf(statement, QStringLiteral("RECEITAS_VENDAS"), c),
                        amountOf(statement, QStringLiteral("LUCRO_BRUTO"), c),
                        amountOf(statement, QStringLiteral("LUCRO_LIQUIDO"), c)});
    return results;
}

GroupMargins groupMargins(const IncomeStatement &statement, int count)
{
    const DatasetTable &table = statement.familiesAndGroups();
    QList<GroupMargin> sold;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QVariant sales = table.value(row, QStringLiteral("VENDA_VALOR"));
        if (chartValue(sales) <= 0)
            continue;
        GroupMargin g;
        g.row = row;
        g.family = table.value(row, QStringLiteral("CODIGO_FAMILIA"));
        g.group = table.value(row, QStringLiteral("CODIGO_GRUPO"));
        g.name = table.value(row, QStringLiteral("NOME_GRUPO")).toString();
        g.sales = sales;
        g.grossProfit = groupGrossProfit(sales, table.value(row, QStringLiteral("VALOR_ESTOQUE_INICIAL")),
                                         table.value(row, QStringLiteral("COMPRA_VALOR")),
                                         table.value(row, QStringLiteral("VALOR_ESTOQUE_FINAL")));
        g.margin = verticalShare(g.grossProfit, sales);
        // A stock or purchase value that is no number leaves the margin null; kept, the group
        // would rank as if its margin were 0.
        if (!g.margin.isNull())
            sold.append(g);
    }
    // Margins are rounded to two decimals: as doubles they still order as their texts do.
    const auto ranksBefore = [](const GroupMargin &a, const GroupMargin &b) {
        const double ma = chartValue(a.margin);
        const double mb = chartValue(b.margin);
        if (ma != mb)
            return ma > mb;
        const qint64 fa = a.family.toLongLong(), fb = b.family.toLongLong();
        return fa != fb ? fa < fb : a.group.toLongLong() < b.group.toLongLong();
    };
    // Rows equal in margin, family and group keep their table order, so the ranking is repeatable.
    std::stable_sort(sold.begin(), sold.end(), ranksBefore);
    GroupMargins out;
    const int high = std::min<int>(count, int(sold.size()));
    out.highest = sold.mid(0, high);
    // The lowest take only what the highest left: with 15 groups and a count of 10, ten go to
    // highest and five to lowest, read from the end.
    const int low = std::min<int>(count, int(sold.size()) - high);
    for (int i = 0; i < low; ++i)
        out.lowest.append(sold[sold.size() - 1 - i]);
    return out;
}

} // namespace module::reports::income_statement
