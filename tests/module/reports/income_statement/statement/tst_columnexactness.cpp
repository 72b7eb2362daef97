// Several columns read in one pass give, column by column, exactly what the four datasets give
// for that column's dates alone: every row, every field, as the server's text. Checked on the
// demo year and on small hand fixtures (partial months, a month without movement, a leap day, a
// comparison period without data).
#include "module/reports/income_statement/statement/columnfigures.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "platform/db/connection.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QTest>

#include <memory>

using namespace module::reports::income_statement;

Q_DECLARE_METATYPE(ColumnMode)

namespace {

QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// Every column name, type and value of a table, nulls told apart from empty text.
QString dump(const QString &name, const DatasetTable &t)
{
    QString out = QStringLiteral("%1 #%2\n").arg(name).arg(t.rowCount());
    for (int c = 0; c < t.columns.size(); ++c)
        out += t.columns[c] + u':' + QString::fromLatin1(t.types[c].name()) + u' ';
    out += u'\n';
    for (const QList<QVariant> &row : t.rows) {
        for (const QVariant &v : row)
            out += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + u'|';
        out += u'\n';
    }
    return out;
}

QString dump(const ColumnFigures &f)
{
    return dump(QStringLiteral("Qr_Relatorio"), f.relatorio) + dump(QStringLiteral("Qr_DespesaContabil"), f.despesas)
           + dump(QStringLiteral("Qr_LucroBrutoAtualizado"), f.lucroBruto)
           + dump(QStringLiteral("Qr_LucroLiquido"), f.lucroLiquido);
}

// The four datasets of one period, opened step by step on the shared session, as a run opens them
// (an empty inventory query reads its totals as 0, as the gross profit step always reads them).
ColumnFigures alone(const DreParametros &p, const StatementColumn &column)
{
    DreDatasets single;
    single.setCompanies(p.linhasEmpresa);
    single.readStockLocations();
    single.openRelatorio(column.from, column.to);
    single.openDespesaContabil(column.from, column.to, p.quebrarObjetoCusto);
    single.openLucroBrutoAtualizado(column.from, column.to);
    single.openLucroLiquido();
    return singlePeriodFigures(single, column);
}

void loadDemo(const tests::TestDatabase &db)
{
    QProcess gen;
    gen.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../../../db/generate/demo.sh"), {db.name(), QStringLiteral("0.005")});
    QVERIFY(gen.waitForFinished(300000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
    db.admin("insert into korva.permissao_usuario_empresa select 'korva', codigo_empresa from korva_fis.empresa"
             " on conflict do nothing");
}

// The small statement (stock, a sale and expenses in March 2026) and what makes its columns
// differ: a sale on the last day of May, expenses on the first day of April and on 29/02/2024,
// a stock count on 20/04/2026, a purchase and a sale on the leap day, a returned sale in May.
void loadHandFixture(const tests::TestDatabase &db)
{
    tests::statement::smallFixture(db);
    db.admin("insert into korva_mat.saldo_estoque values (1, 1, 1, '2026-04-20', 1000.25, 8)");
    db.admin("insert into korva_mat.saldo_estoque values (1, 1, 1, '2024-02-29', 7, 3)");
    db.admin("insert into korva_mat.custo_material values (1, 1, '2024-02-01', 1.5), (1, 1, '2026-04-15', 2.125)");
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values"
             " (1, 'F', '2026-05-31', 333.33), (1, 'F', '2024-02-29', 99.99), (1, 'F', '2024-02-28', 10)");
    db.admin("insert into korva_fin.movimento_bancario (sequencial_conta_corrente, codigo_especie_movimento,"
             " codigo_historico, codigo_empenho, codigo_objeto_custo, origem, data, valor) values"
             " (1, 2, 1, 101, 1, 'M', '2026-04-01', 12.5), (1, 1, 1, 202, null, 'M', '2024-02-29', 40),"
             " (1, 2, 1, 102, 1, 'M', '2026-05-31', 0.01)");
}

} // namespace

class tst_ColumnExactness : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase()
    {
        m_demo.reset();
        m_hand.reset();
    }

    void eachColumnIsItsPeriodAlone_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("quebrar");
        QTest::addColumn<int>("sessions"); // the stock dates are split among the sessions read on

        QTest::newRow("demo, the year month by month") << true << ColumnMode::Months << d("01/01/2026") << d("31/12/2026") << false
                                                        << 2;
        QTest::newRow("demo, the year month by month, on one session")
            << true << ColumnMode::Months << d("01/01/2026") << d("31/12/2026") << false << 1;
        QTest::newRow("demo, the year month by month, on three sessions")
            << true << ColumnMode::Months << d("01/01/2026") << d("31/12/2026") << true << 3;
        QTest::newRow("demo, partial first and last months, cost objects")
            << true << ColumnMode::Months << d("17/02/2026") << d("09/06/2026") << true << 2;
        QTest::newRow("demo, against a year without data") << true << ColumnMode::PreviousYear << d("01/01/2026") << d("31/12/2026")
                                                            << false << 2;
        QTest::newRow("demo, against the period before") << true << ColumnMode::PreviousPeriod << d("15/07/2026")
                                                          << d("20/10/2026") << true << 2;
        QTest::newRow("hand, months without movement, partial ends")
            << false << ColumnMode::Months << d("15/01/2026") << d("31/05/2026") << true << 2;
        QTest::newRow("hand, a leap February month by month") << false << ColumnMode::Months << d("01/02/2024") << d("31/03/2024")
                                                               << false << 2;
        QTest::newRow("hand, a leap day against the year before") << false << ColumnMode::PreviousYear << d("29/02/2024")
                                                                   << d("29/02/2024") << false << 2;
        QTest::newRow("hand, against a period before without data")
            << false << ColumnMode::PreviousPeriod << d("01/01/2024") << d("31/03/2024") << true << 2;
    }
    void eachColumnIsItsPeriodAlone()
    {
        QFETCH(bool, demo);
        QFETCH(ColumnMode, mode);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, quebrar);
        QFETCH(int, sessions);
        const tests::TestDatabase *db = demo ? demoDatabase() : handDatabase();
        if (!db)
            return;
        const QStringList companies = demo ? QStringList{"1", "2", "3", "4", "5"} : QStringList{"1"};
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);

        DreParametros p{companies, from, to, quebrar, mode};
        const QList<StatementColumn> columns = statementColumns(mode, from, to);
        DreDatasets together;
        together.setSessions(sessions);
        QVERIFY(together.runColumns(p, columns));
        const QList<ColumnFigures> figures = readColumnFigures(together, columns);
        QCOMPARE(figures.size(), columns.size());
        int withRows = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const ColumnFigures expected = alone(p, columns[c]);
            QCOMPARE(figures[c].column, columns[c]);
            const QString name = QStringLiteral("column %1, %2 to %3\n")
                                     .arg(c + 1)
                                     .arg(columns[c].from.toString(Qt::ISODate), columns[c].to.toString(Qt::ISODate));
            QCOMPARE(name + dump(figures[c]), name + dump(expected));
            withRows += figures[c].relatorio.rowCount() > 0;
        }
        // the cases are worth their name: some columns have rows
        QVERIFY(withRows > 0);
    }

    // A column without a family and group row still has its gross and net profit row (zeros,
    // blanks where the single period's statement has them), and a run where no column has one
    // finds no data.
    void columnsWithoutData()
    {
        const tests::TestDatabase *db = handDatabase();
        if (!db)
            return;
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, *db);

        // nothing at all before the leap day of 2024
        DreParametros p{{QStringLiteral("1")}, d("01/02/2024"), d("28/02/2024"), false, ColumnMode::PreviousYear};
        const QList<StatementColumn> columns = statementColumns(p.columns, p.dataInicial, p.dataFinal);
        DreDatasets datasets;
        QVERIFY(datasets.runColumns(p, columns));
        const QList<ColumnFigures> figures = readColumnFigures(datasets, columns);
        QVERIFY(figures[0].relatorio.rowCount() > 0);
        QCOMPARE(figures[1].relatorio.rowCount(), 0);
        QCOMPARE(figures[1].lucroBruto.rowCount(), 1);
        QCOMPARE(figures[1].lucroLiquido.rowCount(), 1);
        QCOMPARE(figures[1].lucroBruto.value(0, QStringLiteral("RECEITAS_VENDAS")).toString(), QStringLiteral("0"));
        QVERIFY(figures[1].lucroBruto.value(0, QStringLiteral("DEVOLUCAO_VENDAS")).isNull());
        QCOMPARE(figures[1].lucroLiquido.value(0, QStringLiteral("PERC_SOBRE_FATURAMENTO")).toString(), QStringLiteral("0"));

        // company 2 has no stock location, sale, purchase or expense
        p.linhasEmpresa = {QStringLiteral("2")};
        QVERIFY(!datasets.runColumns(p, columns));
        const auto statement = runIncomeStatement(datasets, p, {});
        QVERIFY(!statement.has_value());
    }

private:
    // Each fixture is loaded once and read by every case (nothing here writes to it).
    const tests::TestDatabase *demoDatabase()
    {
        if (!m_demo) {
            m_demo = std::make_unique<tests::TestDatabase>();
            if (m_demo->error().isEmpty())
                loadDemo(*m_demo);
        }
        return ready(m_demo);
    }
    const tests::TestDatabase *handDatabase()
    {
        if (!m_hand) {
            m_hand = std::make_unique<tests::TestDatabase>();
            if (m_hand->error().isEmpty())
                loadHandFixture(*m_hand);
        }
        return ready(m_hand);
    }
    static const tests::TestDatabase *ready(std::unique_ptr<tests::TestDatabase> &db)
    {
        if (!db->error().isEmpty()) {
            QTest::qFail(qPrintable(db->error()), __FILE__, __LINE__);
            return nullptr;
        }
        return QTest::currentTestFailed() ? nullptr : db.get();
    }

    std::unique_ptr<tests::TestDatabase> m_demo;
    std::unique_ptr<tests::TestDatabase> m_hand;
};

QTEST_MAIN(tst_ColumnExactness)
#include "tst_columnexactness.moc"
