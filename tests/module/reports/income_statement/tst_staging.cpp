// Staging of a run: who may see which company, and the rows ended sessions leave behind.
#include "module/reports/income_statement/dredatasets.h"
#include "platform/db/connection.h"
#include "statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QTest>

using module::reports::income_statement::CompanyNotPermitted;
using module::reports::income_statement::DreDatasets;

class tst_Staging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The default locale is process-wide, so it is set once, before the first test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Company 2 exists, company 9 does not; the user may see only company 1.
    void companyWithoutPermissionIsRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("named");
        QTest::newRow("no grant") << QStringList{"1", "2"} << "empresa 2";
        QTest::newRow("no such company") << QStringList{"9"} << "empresa 9";
        // The refused companies are named in ascending order and in the plural, whatever the order
        // asked. Company 1 is permitted and stays out of the message.
        QTest::newRow("several") << QStringList{"9", "1", "2"} << "empresas 2, 9";
    }
    void companyWithoutPermissionIsRefused()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, named);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        // The fixture grants companies 1 and 2. Removing the second grant leaves a company that
        // exists but may not be seen.
        db.admin("delete from korva.permissao_usuario_empresa where codigo_empresa <> 1");
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        // The connection takes over the test's own session, so the counts below, read through the
        // same handle, see what the staging wrote.
        connection.adopt(db.handle());
        DreDatasets datasets;
        try {
            datasets.stageCompanies(lines);
            QFAIL("staged a company the user may not see");
        } catch (const CompanyNotPermitted &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
        // A refusal leaves nothing staged, not even company 1 when it was asked for together with
        // a refused one.
        QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.clausula_in").value(0).toInt(), 0);
        datasets.stageCompanies({"1"}); // the permitted one still runs
        QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.clausula_in").value(0).toInt(), 1);
    }

    // Rows staged by a session that has ended are swept by the next run of any session.
    void endedSessionsAreSwept()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::baseFixture(db);
        {
            // A second session stages two rows and ends without removing them.
            QSqlDatabase other = db.openSession(QStringLiteral("ended"));
            tests::TestDatabase::run(other, "insert into korva.clausula_in (chave, numero) values (1, 1), (2, 1)");
            other.close();
        }
        // The server may still list a session for a moment after the client closes it. Waiting
        // until one session of this user is left, the test's own, makes sure the sweep meets a
        // session that has really ended.
        QTRY_COMPARE(db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                                   " and usename = 'korva'").toInt(), 1);
        // The two rows outlive their session; the administrator's connection counts them in the
        // table that holds the rows of all sessions.
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 2);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        datasets.stageCompanies({"1"});
        // The one row left is the company just staged: the two old rows went in the same call.
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 1);
    }
};

QTEST_MAIN(tst_Staging)
#include "tst_staging.moc"
