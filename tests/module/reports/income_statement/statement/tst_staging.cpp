// The lists of a run: who may see which company, how long a list may be, and that taking them
// and reading the statement writes nothing on the server.
#include "module/reports/income_statement/statement/compositionreader.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>

#include <functional>
#include <QTest>

using module::reports::income_statement::ColumnMode;
using module::reports::income_statement::CompanyListTooLong;
using module::reports::income_statement::CompanyNotPermitted;
using module::reports::income_statement::DreDatasets;
using module::reports::income_statement::DreParametros;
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
            datasets.setCompanies(lines);
            QFAIL("took a company the user may not see");
        } catch (const CompanyNotPermitted &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
        QCOMPARE(datasets.companiesArray(), QStringLiteral("{}"));
        datasets.setCompanies({"1"}); // the permitted one still runs
        QCOMPARE(datasets.companiesArray(), QStringLiteral("{1}"));
    }

    // A list longer than a run takes is refused before anything reaches the server, and no list
    // of an earlier run is left to read; one as long as it takes is bound whole.
    void companyListBound()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        datasets.setCompanies({"2"});
        QStringList lines(maxCompanies() + 1, QStringLiteral("1"));
        lines.insert(100, QString()); // blank lines do not count
        try {
            datasets.setCompanies(lines);
            QFAIL("a list beyond the bound was taken");
        } catch (const CompanyListTooLong &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("5.001")), e.what());
        }
        QCOMPARE(datasets.companiesArray(), QStringLiteral("{}"));
        lines.removeLast();
        datasets.setCompanies(lines);
        QCOMPARE(datasets.companiesArray().count(u'1'), maxCompanies());
    }

    // A run on sessions of the module's own where the server refuses every write (as a hot
    // standby does): the statement of one period, of several columns and the rows behind a figure
    // are all read, on both sessions, and no row is left anywhere.
    void aRunWritesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("one period") << "period";
        QTest::newRow("month by month") << "months";
        QTest::newRow("what a figure sums") << "explain";
    }
    void aRunWritesNothing()
    {
        QFETCH(QString, what);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        db.admin(QStringLiteral("alter role korva in database %1 set default_transaction_read_only = on").arg(db.name()));
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        DreDatasets datasets;
        datasets.setSessions(2);
        DreParametros p{{QStringLiteral("1")}, QDate(2026, 3, 1), QDate(2026, 3, 31)};
        if (what == QLatin1String("months")) {
            p.dataInicial = QDate(2026, 2, 1);
            p.columns = ColumnMode::Months;
        }
        const auto statement = module::reports::income_statement::runIncomeStatement(datasets, p, {});
        QVERIFY(statement);
        QCOMPARE(datasets.openWorkerSessions(), 1);
        if (what == QLatin1String("explain")) {
            const auto target = module::reports::income_statement::parseExplainTarget(QStringLiteral("CONTA:101"));
            QVERIFY(target);
            QCOMPARE(module::reports::income_statement::readComposition(datasets, p, *statement, *target).rows.size(), 1);
        }
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 0);
    }

    // After a run, the module's own session holds nothing of it: a plain client of the same
    // server connection (behind a pooler, the next user's transaction) is the login itself,
    // with no setting of the run.
    void aRunLeavesNothingOnTheSession()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection fresh(QStringLiteral("fresh"));
        fresh.setOwnConnectionInfo(db.conninfo());
        platform::db::Query defaults(QStringLiteral("fresh"));
        defaults.setSql(QStringLiteral("select current_setting('datestyle') as datas"));
        defaults.open();
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        connection.setLockTimeout(5000);
        DreDatasets datasets;
        QVERIFY(datasets.run({{QStringLiteral("1")}, QDate(2026, 3, 1), QDate(2026, 3, 31), false}));
        QCOMPARE(datasets.Qr_LucroLiquido.field(QStringLiteral("LUCRO_LIQUIDO")).asFloat(), 750.0);
        connection.setTransactionSetup(nullptr); // what follows runs as a plain client would
        platform::db::Query plain;
        plain.setSql(QStringList{
            QStringLiteral("select current_user as papel, session_user as login, current_setting('lock_timeout') as espera,"),
            QStringLiteral("       coalesce(current_setting('korva.empresa', true), '') as empresa,"),
            QStringLiteral("       coalesce(current_setting('korva.prova', true), '') as prova,"),
            QStringLiteral("       coalesce(current_setting('korva.nls_numeric_characters', true), '') as nls,"),
            QStringLiteral("       current_setting('datestyle') as datas")});
        plain.open();
        QCOMPARE(plain.field(QStringLiteral("papel")).asText(), QStringLiteral("korva"));
        QCOMPARE(plain.field(QStringLiteral("login")).asText(), QStringLiteral("korva"));
        QCOMPARE(plain.field(QStringLiteral("espera")).asText(), QStringLiteral("0"));
        QCOMPARE(plain.field(QStringLiteral("empresa")).asText(), QString());
        QCOMPARE(plain.field(QStringLiteral("prova")).asText(), QString());
        QCOMPARE(plain.field(QStringLiteral("nls")).asText(), QString());
        QCOMPARE(plain.field(QStringLiteral("datas")).asText(), defaults.field(QStringLiteral("datas")).asText());
        plain.setSql(QStringLiteral("select count(*) as n from korva_fis.empresa"));
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, plain.open());
    }

    // The server ends the module's own session before a step of the run: that step fails with
    // the server's reason, nothing crashes, and the next run opens a new session and works.
    void sessionEndedAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        const char *names[] = {"taking companies", "reading locations", "family and group", "expenses",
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
            [&] { datasets.setCompanies({"1"}); },
            [&] { datasets.readStockLocations(); },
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
