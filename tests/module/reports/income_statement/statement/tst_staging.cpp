// Staging of a run: who may see which company, and the rows ended sessions leave behind.
#include "module/reports/income_statement/statement/dredatasets.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>

#include <functional>
#include <QTest>

using module::reports::income_statement::CompanyListTooLong;
using module::reports::income_statement::CompanyNotPermitted;
using module::reports::income_statement::DreDatasets;
using module::reports::income_statement::maxCompanies;

class tst_Staging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Company 2 exists, company 9 does not; the user may see only company 1.
    void companyWithoutPermissionIsRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("named");
        QTest::newRow("no grant") << QStringList{"1", "2"} << "empresa 2";
        QTest::newRow("no such company") << QStringList{"9"} << "empresa 9";
        QTest::newRow("several") << QStringList{"9", "1", "2"} << "empresas 2, 9";
        QStringList many{"1"};
        for (int code = 12; code >= 3; --code)
            many << QString::number(code) << QString::number(code);
        QTest::newRow("many: the first five and how many more") << many << "empresas 3, 4, 5, 6, 7 e mais 5 (ou";
    }
    void companyWithoutPermissionIsRefused()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, named);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        db.admin("delete from korva.permissao_usuario_empresa where codigo_empresa <> 1");
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        try {
            datasets.stageCompanies(lines);
            QFAIL("staged a company the user may not see");
        } catch (const CompanyNotPermitted &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
        QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.clausula_in").value(0).toInt(), 0);
        datasets.stageCompanies({"1"}); // the permitted one still runs
        QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.clausula_in").value(0).toInt(), 1);
    }

    // A list longer than a run takes is refused before anything reaches the server (what the
    // last run staged is still there); one as long as it takes is staged whole.
    void companyListBound()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        datasets.stageCompanies({"2"});
        QStringList lines(maxCompanies() + 1, QStringLiteral("1"));
        lines.insert(100, QString()); // blank lines do not count
        try {
            datasets.stageCompanies(lines);
            QFAIL("a list beyond the bound was staged");
        } catch (const CompanyListTooLong &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("5.001")), e.what());
        }
        QCOMPARE(tests::TestDatabase::run(db.host(), "select string_agg(numero::text, ',') from korva.clausula_in"
                                                     " where chave = 1").value(0).toString(), QStringLiteral("2"));
        lines.removeLast();
        datasets.stageCompanies(lines);
        QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.clausula_in where chave = 1 and numero = 1")
                     .value(0).toInt(), maxCompanies());
    }

    // Rows staged by a session that has ended are swept by the next run of any session.
    void endedSessionsAreSwept()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        {
            QSqlDatabase other = db.openSession(QStringLiteral("ended"));
            tests::TestDatabase::run(other, "insert into korva.clausula_in (chave, numero) values (1, 1), (2, 1)");
            other.close();
        }
        QTRY_COMPARE(db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                                   " and usename = 'korva'").toInt(), 1);
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 2);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        datasets.stageCompanies({"1"});
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 1);
    }

    // The server ends the module's own session before a step of the run: that step fails with
    // the server's reason, nothing crashes, and the next run opens a new session and works.
    void sessionEndedAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        const char *names[] = {"staging companies", "staging locations", "family and group", "expenses",
                               "gross profit", "net profit"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(names[i]) << i;
    }
    void sessionEndedAtEachStep()
    {
        QFETCH(int, step);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        DreDatasets datasets;
        const std::function<void()> steps[] = {
            [&] { datasets.stageCompanies({"1"}); },
            [&] { datasets.stageStockLocations(); },
            [&] { QVERIFY(datasets.openRelatorio(from, to)); },
            [&] { datasets.openDespesaContabil(from, to, false); },
            [&] { datasets.openLucroBrutoAtualizado(from, to); },
            [&] { datasets.openLucroLiquido(); },
        };
        for (int i = 0; i < step; ++i)
            steps[i]();
        platform::db::Query pid;
        pid.setSql("select pg_backend_pid() as pid");
        pid.open();
        db.admin("select pg_terminate_backend(?)", {pid.field("pid").asInteger()});
        try {
            steps[step]();
            QFAIL("the step ran on an ended session");
        } catch (const platform::db::DatabaseError &e) {
            QVERIFY2(e.message().contains("terminat") || e.message().contains("closed"), qPrintable(e.message()));
        }
        QVERIFY(datasets.run({{"1"}, from, to, false}));
        QVERIFY(!datasets.Qr_LucroLiquido.isEmpty());
    }
};

QTEST_MAIN(tst_Staging)
#include "tst_staging.moc"
