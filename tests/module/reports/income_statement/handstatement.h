#pragma once
// A statement written by hand, without a database: one company's month worked out on paper.
//
// Sales 1.207.074.802.900,7552 (a 13-digit amount whose last cent a double cannot hold), no
// returns (null); opening stock 20,00 + purchases 100,00 - closing stock 30,00 = CMV 90,00;
// gross profit 1.207.074.802.810,7552; discounts given 10,00 and interest charged 5,00, the
// other adjustments 0: updated gross profit 1.207.074.802.805,7552. Expenses -250,00: rent 300,00
// and power 50,00 on cost object 1 "Administração", a financial income of 100,00 without cost
// object. Net profit 1.207.074.802.555,7552, 100,00 % of sales. One group in stock, and the
// loose sales ("AVULSOS", without codes) of 1.000,00.
#include "module/reports/income_statement/statement/columnfigures.h"
#include "module/reports/income_statement/statement/incomestatement.h"

namespace tests::statement {

inline module::reports::income_statement::DatasetTable table(const QStringList &columns, const QList<QMetaType::Type> &types,
                                                            const QList<QList<QVariant>> &rows)
{
    module::reports::income_statement::DatasetTable t;
    t.columns = columns;
    for (QMetaType::Type type : types)
        t.types << QMetaType(type);
    t.rows = rows;
    return t;
}

inline module::reports::income_statement::StatementTables handTables()
{
    using T = QMetaType::Type;
    const QVariant null;
    auto n = [](const char *text) { return QVariant(QString::fromLatin1(text)); };
    module::reports::income_statement::StatementTables t;
    t.familiesAndGroups = table(
        {"codigo_familia", "codigo_grupo", "nome_grupo", "QUANTIDADE_ESTOQUE_INICIAL", "PESO_ESTOQUE_INICIAL",
         "VALOR_ESTOQUE_INICIAL", "COMPRA_QUANTIDADE", "COMPRA_PESO", "COMPRA_VALOR", "VENDA_QUANTIDADE", "VENDA_PESO",
         "VENDA_VALOR", "QUANTIDADE_ESTOQUE_FINAL", "PESO_ESTOQUE_FINAL", "VALOR_ESTOQUE_FINAL"},
        {T::Int, T::Int, T::QString, T::Double, T::Double, T::Double, T::Double, T::Double, T::Double, T::Double,
         T::Double, T::Double, T::Double, T::Double, T::Double},
        {{1, 1, QString::fromUtf8("Bebidas \"lata\""), n("1234.5"), n("10.000"), n("20.00"), n("50"), n("2.5"),
          n("100.00"), null, null, null, n("1234.5"), n("10.000"), n("30.00")},
         {null, null, QStringLiteral("AVULSOS"), null, null, null, null, null, null, n("0"), n("0"), n("1000.00"), null,
          null, null}});
    t.expenses = table(
        {"CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO", "CODIGO_EMPENHO", "CONTA_CONTABIL", "CREDITO", "DEBITO", "SALDO",
         "PERCENTUAL", "LINHA_OBJETO_CUSTO", "VALOR_TOTAL"},
        {T::Int, T::QString, T::Int, T::QString, T::Double, T::Double, T::Double, T::Double, T::LongLong, T::Double},
        {{1, QString::fromUtf8("Administração"), 101, QString::fromUtf8("Aluguéis"), null, n("300.00"), n("-300.00"),
          n("120.000"), 1, n("-250.00")},
         {1, QString::fromUtf8("Administração"), 102, QString::fromUtf8("Energia elétrica"), null, n("50.00"),
          n("-50.00"), n("20.000"), 2, n("-250.00")},
         {null, QStringLiteral("SEM OBJETO DE CUSTO"), 201, QStringLiteral("Receitas financeiras"), n("100.00"), null,
          n("100.00"), n("-40.000"), 1, n("-250.00")}});
    QStringList grossColumns{"RECEITAS_VENDAS", "DEVOLUCAO_VENDAS", "RECEITA_LIQUIDA", "ESTOQUE_INICIAL", "COMPRAS",
                             "DEVOLUCAO_COMPRAS", "ESTOQUE_FINAL", "CMV", "LUCRO_BRUTO", "DESCONTOS_CONCEDIDOS",
                             "JUROS_COBRADOS", "ABATIMENTO_CONCEDIDO", "ABATIMENTO_ACORDO", "DESCONTOS_OBTIDOS",
                             "JUROS_PAGOS", "BAIXA_CANCELAMENTO", "BAIXA_CANCELAMENTO_PAGAR", "RECEITAS_DIVERSAS",
                             "AJUSTES_CC", "LUCRO_BRUTO_ATUALIZADO"};
    QList<QVariant> gross{n("1207074802900.7552"), null, n("1207074802900.7552"), n("20.00"), n("100.00"), null,
                          n("30.00"), n("90.00"), n("1207074802810.7552"), n("10.00"), n("5.00")};
    while (gross.size() < grossColumns.size() - 1)
        gross << n("0");
    gross << n("1207074802805.7552");
    t.grossProfit = table(grossColumns, QList<T>(grossColumns.size(), T::Double), {gross});
    t.netProfit = table({"lucro_liquido", "perc_sobre_faturamento"}, {T::Double, T::Double},
                        {{n("1207074802555.7552"), n("100.00")}});
    return t;
}

inline module::reports::income_statement::IncomeStatement handStatement(bool costObjects)
{
    module::reports::income_statement::StatementHeading heading;
    heading.company = QString::fromUtf8("( 01) Comércio Um Ltda");
    heading.periodStart = QStringLiteral("01/03/2026");
    heading.periodEnd = QStringLiteral("31/03/2026");
    heading.costObjects = costObjects;
    heading.emission = QDateTime(QDate(2026, 4, 1), QTime(9, 30));
    heading.user = QStringLiteral("contador");
    return module::reports::income_statement::IncomeStatement::fromTables(heading, handTables());
}

// The hand statement month by month from January: `months` months and their total. Every month
// has the hand statement's figures except its sales, which grow by 100,00 a month from 1.000,00
// (January 1.000,00, February 1.100,00, ...); the total has the hand statement's 13-digit sales.
// The second account (power) has no row in February.
inline module::reports::income_statement::IncomeStatement
handMonthsStatement(int months, module::reports::income_statement::StatementAnalysis analysis, bool costObjects = false)
{
    using namespace module::reports::income_statement;
    QList<ColumnFigures> figures;
    for (int m = 1; m <= months; ++m) {
        StatementTables t = handTables();
        t.grossProfit.rows[0][t.grossProfit.column(QStringLiteral("RECEITAS_VENDAS"))] =
            QString(QString::number(900 + 100 * m) + QStringLiteral(".00"));
        ColumnFigures f = singlePeriodFigures({StatementColumn::Kind::Month, QDate(2026, m, 1),
                                               QDate(2026, m, 1).addMonths(1).addDays(-1)},
                                              t);
        if (m == 2) {
            f.despesas.rows.removeAt(1);
            f.accountPlaces = {1, 3};
        }
        figures << f;
    }
    figures << singlePeriodFigures({StatementColumn::Kind::Total, QDate(2026, 1, 1), QDate(2026, months, 1).addMonths(1).addDays(-1)},
                                   handTables());
    StatementHeading heading = handStatement(costObjects).heading();
    heading.periodStart = QStringLiteral("01/01/2026");
    heading.periodEnd = figures.last().column.to.toString(QStringLiteral("dd/MM/yyyy"));
    return IncomeStatement::fromColumns(figures, heading, analysis);
}

} // namespace tests::statement
