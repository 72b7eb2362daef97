// The statement of several columns built from each column's tables, without a database: the
// whole period's lists, the amounts per column, the expense balances per account and column, and
// the analyses beside the amounts.
#include "module/reports/income_statement/statement/incomestatement.h"

#include <QTest>

using namespace module::reports::income_statement;
using Kind = StatementColumn::Kind;

namespace {

DatasetTable table(const QStringList &columns, const QList<QList<QVariant>> &rows)
{
    DatasetTable t;
    t.columns = columns;
    for (qsizetype c = 0; c < columns.size(); ++c)
        t.types << QMetaType::fromType<double>();
    t.rows = rows;
    return t;
}

// One column: its sales, returns (null for none), net profit, and expense rows of (account, balance).
ColumnFigures column(Kind kind, int month, const char *sales, const char *returns, const char *netProfit,
                     const QList<QPair<int, const char *>> &expenses, const QList<qint64> &places)
{
    const QVariant noReturns = returns ? QVariant(QString::fromLatin1(returns)) : QVariant();
    ColumnFigures f;
    f.column = {kind, QDate(2026, month, 1), QDate(2026, month, 28)};
    f.relatorio = table({"codigo_familia", "receitas_vendas"}, {{1, QString::fromLatin1(sales)}});
    f.lucroBruto = table({"receitas_vendas", "devolucao_vendas"}, {{QString::fromLatin1(sales), noReturns}});
    f.lucroLiquido = table({"lucro_liquido", "perc_sobre_faturamento"}, {{QString::fromLatin1(netProfit), QStringLiteral("12.5")}});
    QList<QList<QVariant>> rows;
    for (const auto &[account, balance] : expenses)
        rows << QList<QVariant>{QVariant(), QStringLiteral("SEM OBJETO DE CUSTO"), account,
                                QStringLiteral("Conta %1").arg(account), QString::fromLatin1(balance)};
    f.despesas = table({"codigo_objeto_custo", "descricao_objeto_custo", "codigo_empenho", "conta_contabil", "saldo"}, rows);
    f.accountPlaces = places;
    return f;
}

QStringList shown(const QList<QVariant> &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << (v.isNull() ? QStringLiteral("-") : v.toString());
    return out;
}

} // namespace

class tst_ColumnStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two months and their total: the lists are the total's, each line has one amount per
    // column, and each account its balance in every column where it has a row.
    void columnsAndTheWholePeriod()
    {
        const QList<ColumnFigures> figures{
            column(Kind::Month, 1, "100.00", nullptr, "-20.00", {{101, "-80.00"}}, {2}),
            column(Kind::Month, 2, "0", "5.00", "-5.00", {{55, "10"}, {101, "-10.00"}}, {1, 2}),
            column(Kind::Total, 1, "100.00", "5.00", "-25.00", {{55, "10"}, {101, "-90.00"}}, {1, 2}),
        };
        const IncomeStatement s = IncomeStatement::fromColumns(figures, {}, {true, true});
        QCOMPARE(s.columns().size(), 3);
        QCOMPARE(s.columns()[2].kind, Kind::Total);
        QCOMPARE(s.expenses().rowCount(), 2);
        QCOMPARE(s.familiesAndGroups().rows, figures[2].relatorio.rows);

        const StatementLine *sales = s.line(QStringLiteral("RECEITAS_VENDAS"));
        QVERIFY(sales);
        QCOMPARE(sales->amount.toString(), QStringLiteral("100.00"));
        QCOMPARE(shown(sales->amounts), (QStringList{"100.00", "0", "100.00"}));
        // Sales are all of themselves, except where there are none; January has nothing before it.
        QCOMPARE(shown(sales->vertical), (QStringList{"100.00", "-", "100.00"}));
        QCOMPARE(shown(sales->horizontal), (QStringList{"-", "-100.00", "-"}));

        const StatementLine *returns = s.line(QStringLiteral("DEVOLUCAO_VENDAS"));
        QCOMPARE(shown(returns->amounts), (QStringList{"-", "5.00", "5.00"}));
        QCOMPARE(shown(returns->vertical), (QStringList{"-", "-", "5.00"}));
        QCOMPARE(shown(returns->horizontal), (QStringList{"-", "-", "-"}));

        const StatementLine *net = s.line(QStringLiteral("LUCRO_LIQUIDO"));
        QCOMPARE(shown(net->vertical), (QStringList{"-20.00", "-", "-25.00"}));
        QCOMPARE(shown(net->horizontal), (QStringList{"-", "75.00", "-"}));
        // The statement's own percentage is shown, not analysed.
        const StatementLine *perc = s.line(QStringLiteral("PERC_SOBRE_FATURAMENTO"));
        QCOMPARE(shown(perc->vertical), (QStringList{"-", "-", "-"}));

        const QList<ExpenseBalance> &balances = s.expenseBalances();
        QCOMPARE(balances.size(), 2);
        QCOMPARE(balances[0].codigoEmpenho.toInt(), 55);
        QCOMPARE(shown(balances[0].saldos), (QStringList{"-", "10", "10"}));
        QCOMPARE(balances[1].contaContabil.toString(), QStringLiteral("Conta 101"));
        QCOMPARE(shown(balances[1].saldos), (QStringList{"-80.00", "-10.00", "-90.00"}));
    }

    // Against the year before: the lists are the period's, the comparison column has no change
    // of its own, and nothing is analysed unless asked.
    void periodAndComparison()
    {
        const QList<ColumnFigures> figures{
            column(Kind::Period, 3, "150", nullptr, "30", {}, {}),
            column(Kind::Comparison, 3, "100", nullptr, "-10", {{7, "-10"}}, {1}),
        };
        IncomeStatement s = IncomeStatement::fromColumns(figures, {}, {false, true});
        QCOMPARE(s.expenses().rowCount(), 0);
        QCOMPARE(s.line(QStringLiteral("RECEITAS_VENDAS"))->amount.toString(), QStringLiteral("150"));
        QCOMPARE(shown(s.line(QStringLiteral("LUCRO_LIQUIDO"))->horizontal), (QStringList{"400.00", "-"}));
        QVERIFY(s.line(QStringLiteral("LUCRO_LIQUIDO"))->vertical.isEmpty());
        QCOMPARE(shown(s.expenseBalances().value(0).saldos), (QStringList{"-", "-10"}));

        s = IncomeStatement::fromColumns(figures, {}, {});
        for (const StatementLine &l : s.lines())
            QVERIFY(l.vertical.isEmpty() && l.horizontal.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ColumnStatement)
#include "tst_columnstatement.moc"
