// What the charts show, from the statement model alone, and the workbook's chart sheet as an
// independent reader sees it.
#include "tests/module/reports/income_statement/handstatement.h"
#include "module/reports/income_statement/statement/statementchart.h"
#include "module/reports/income_statement/outputs/statementworkbook.h"
#include "platform/xlsx/workbook.h"
#include "tests/support/xlsxreadback.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace module::reports::income_statement;

namespace {

// A family and group list of the groups given as "family/group/sales/opening/purchases/closing".
IncomeStatement withGroups(const QStringList &groups)
{
    StatementTables tables = tests::statement::handTables();
    DatasetTable &t = tables.familiesAndGroups;
    t.rows.clear();
    for (const QString &g : groups) {
        const QStringList f = g.split(u'/');
        QList<QVariant> row(t.columns.size());
        row[t.column(QStringLiteral("CODIGO_FAMILIA"))] = f[0].toInt();
        row[t.column(QStringLiteral("CODIGO_GRUPO"))] = f[1].toInt();
        row[t.column(QStringLiteral("NOME_GRUPO"))] = QString(QStringLiteral("G") + f[1]);
        const char *fields[] = {"VENDA_VALOR", "VALOR_ESTOQUE_INICIAL", "COMPRA_VALOR", "VALOR_ESTOQUE_FINAL"};
        for (int i = 0; i < 4; ++i)
            if (!f[2 + i].isEmpty())
                row[t.column(QString::fromLatin1(fields[i]))] = f[2 + i];
        t.rows << row;
    }
    return IncomeStatement::fromTables({}, tables);
}

// A bar's run is drawn, not summed: on amounts of 13 digits a double keeps it to a fraction of a cent.
bool runs(const WaterfallBar &bar, double delta)
{
    return qAbs(bar.to - bar.from - delta) < 0.001;
}

QStringList groupCodes(const QList<GroupMargin> &list)
{
    QStringList out;
    for (const GroupMargin &g : list)
        out << g.group.toString() + u'=' + g.margin.toString();
    return out;
}

} // namespace

class TestStatementChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From sales to net profit: totals stand on zero at the statement's own figures, steps run
    // from the bar before, subtracted lines go down, adjustments that did not move are left out,
    // and the amounts are the statement's exact text.
    void waterfall()
    {
        const QList<WaterfallBar> bars = waterfallBars(tests::statement::handStatement(false));
        QStringList seen;
        for (const WaterfallBar &b : bars)
            seen << b.field + u':' + QString("TID").at(int(b.kind));
        QCOMPARE(seen, (QStringList{"RECEITAS_VENDAS:T", "DEVOLUCAO_VENDAS:I", "CMV:D", "LUCRO_BRUTO:T",
                                    "DESCONTOS_CONCEDIDOS:D", "JUROS_COBRADOS:I", "LUCRO_BRUTO_ATUALIZADO:T",
                                    "VALOR_TOTAL:D", "LUCRO_LIQUIDO:T"}));
        QCOMPARE(bars[0].amount.toString(), QStringLiteral("1207074802900.7552"));
        QVERIFY(bars[1].amount.isNull());
        QVERIFY(runs(bars[1], 0));
        QCOMPARE(bars[2].caption, QStringLiteral("CMV"));
        QVERIFY(bars[2].subtracted);
        QVERIFY(runs(bars[2], -90));
        QCOMPARE(bars[3].from, 0.0);
        QCOMPARE(bars[4].caption, QStringLiteral("Descontos Concedidos a Clientes"));
        QCOMPARE(bars[4].from, bars[3].to);
        QVERIFY(runs(bars[4], -10));
        QVERIFY(runs(bars[5], 5));
        QVERIFY(!bars[7].subtracted);
        QVERIFY(runs(bars[7], -250));
        QCOMPARE(bars[8].amount.toString(), QStringLiteral("1207074802555.7552"));
    }

    // The groups ranked by margin on sales, exact to the rounding the statement uses; groups
    // that sold nothing are left out; a group is in one list only.
    void groupMarginRanking_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("highest");
        QTest::addColumn<QStringList>("lowest");
        QTest::newRow("margins, ties by code, no sales left out")
            << QStringList{"1/3/300.00/100/100/0", "1/1/3.00/1/1/0", "2/2/30.00/20/0/", "1/4//5/5/0", "1/5/0/0/0/0",
                           "1/6/-10.00/0/0/0", "1/7/100.00/0/150/0"}
            << 2 << QStringList{"1=33.33", "3=33.33"} << QStringList{"7=-50.00", "2=33.33"};
        QTest::newRow("fewer groups than both lists") << QStringList{"1/1/10/0/5/0", "1/2/10/0/1/0", "1/3/10/0/9/0"} << 2
                                                      << QStringList{"2=90.00", "1=50.00"} << QStringList{"3=10.00"};
        QTest::newRow("a stock that grew more than it sold") << QStringList{"1/1/10.005/0/0/0.01"} << 10
                                                             << QStringList{"1=100.10"} << QStringList{};
        QTest::newRow("nothing sold") << QStringList{"1/1//1/1/0"} << 10 << QStringList{} << QStringList{};
    }
    void groupMarginRanking()
    {
        QFETCH(QStringList, groups);
        QFETCH(int, count);
        QFETCH(QStringList, highest);
        QFETCH(QStringList, lowest);
        const GroupMargins margins = groupMargins(withGroups(groups), count);
        QCOMPARE(groupCodes(margins.highest), highest);
        QCOMPARE(groupCodes(margins.lowest), lowest);
    }

    // The chart sheet: the waterfall's figures are formulas over the statement's cells with the
    // values cached, each group's margin a formula over the family list; the workbook holds the
    // charts drawn over those cells. Without charts asked, no such sheet.
    void workbookChartSheet()
    {
        QTemporaryDir dir;
        const IncomeStatement statement = withGroups({"1/1/300.00/100/100/0", "1/2/3.00/1/1/0"});
        const QString plain = dir.filePath("plain.xlsx");
        {
            platform::xlsx::Workbook workbook(plain, {.constantMemory = true});
            fillStatementWorkbook(statement, workbook);
            workbook.save();
        }
        QVERIFY(!tests::XlsxReadBack(plain).sheetNames().contains(QString::fromUtf8("Gráfico")));

        const QString path = dir.filePath("charts.xlsx");
        {
            platform::xlsx::Workbook workbook(path, {.constantMemory = true});
            fillStatementWorkbook(statement, workbook, {.charts = true});
            workbook.save();
        }
        const tests::XlsxReadBack book(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        const QString sheet = QString::fromUtf8("Gráfico");
        QCOMPARE(book.sheetNames().last(), sheet);
        // Row 0 heads the waterfall; sales first, read from the statement's amount column.
        QCOMPARE(book.cell(sheet, 1, 0).value.toString(), QStringLiteral("Vendas"));
        QCOMPARE(book.cell(sheet, 1, 1).value.toString(), QStringLiteral("='Demonstrativo'!D8"));
        QCOMPARE(book.cell(sheet, 1, 1).cached.toDouble(), 1207074802900.7552);
        // CMV taken away, from the level the bar before ended on.
        QCOMPARE(book.cell(sheet, 3, 0).value.toString(), QStringLiteral("CMV"));
        QVERIFY(book.cell(sheet, 3, 1).value.toString().startsWith(QStringLiteral("=-'Demonstrativo'!D")));
        QCOMPARE(book.cell(sheet, 3, 1).cached.toDouble(), -90.0);
        QCOMPARE(book.cell(sheet, 3, 2).value.toString(), QStringLiteral("=D3"));
        QVERIFY(qAbs(book.cell(sheet, 3, 8).cached.toDouble() - 90) < 0.001); // the red part, above zero
        QCOMPARE(book.cell(sheet, 9, 0).value.toString(), QString::fromUtf8("Lucro Líquido"));
        QCOMPARE(book.cell(sheet, 9, 10).cached.toDouble(), 1207074802555.7552);

        // The best margin: group 1, 300 sold for 200 of stock and purchases: 100 and 33.33 %.
        int margins = -1;
        for (int r = 0; r < book.rowCount(sheet) && margins < 0; ++r)
            if (book.cell(sheet, r, 0).value.toString() == u"Grupos com as maiores margens brutas")
                margins = r;
        QVERIFY(margins > 0);
        QCOMPARE(book.cell(sheet, margins + 1, 0).value.toString(), QStringLiteral("1 - G1"));
        QCOMPARE(book.cell(sheet, margins + 1, 2).value.toString(),
                 QString::fromUtf8("='Família e Grupo'!L2-('Família e Grupo'!F2+'Família e Grupo'!I2-'Família e Grupo'!O2)"));
        QCOMPARE(book.cell(sheet, margins + 1, 2).cached.toDouble(), 100.0);
        QCOMPARE(book.cell(sheet, margins + 1, 3).cached.toDouble(), 33.33);

        // The charts, as the file holds them: the waterfall's stack reads the sheet's cells.
        QProcess unzip;
        unzip.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                    "print('\\n'.join(z.read(n).decode() for n in sorted(z.namelist()) if n.startswith('xl/charts/')))"),
                     path});
        QVERIFY(unzip.waitForFinished(60000));
        const QString charts = QString::fromUtf8(unzip.readAllStandardOutput());
        // The waterfall and the best margins; with two groups, none is left for the worst.
        QCOMPARE(charts.count(QStringLiteral("<c:chartSpace")), 2);
        QVERIFY2(charts.contains(QString::fromUtf8("'Gráfico'!$G$2:$G$10")), qPrintable(charts.left(2000)));
        QVERIFY(charts.contains(QStringLiteral("<c:grouping val=\"stacked\"/>")));
    }
};

QTEST_GUILESS_MAIN(TestStatementChart)
#include "tst_statementchart.moc"
