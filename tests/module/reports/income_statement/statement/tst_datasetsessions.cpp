// A run that reads on several sessions at once: the figures of the shared session alone, one
// snapshot whatever is committed meanwhile, and a failure of any session ending the run cleanly.
#include "module/reports/income_statement/statement/dredatasets.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/sqlparameters.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using module::reports::income_statement::DreDatasets;
using module::reports::income_statement::DreParametros;

namespace {

const DreParametros kMarco{{QStringLiteral("1")}, QDate(2026, 3, 1), QDate(2026, 3, 31), false};


// Every column of every row of the four datasets, as the server sent them.
QString figures(DreDatasets &datasets)
{
    QString out;
    for (platform::db::Query *q : datasets.datasets()) {
        out += QStringLiteral("#%1\n").arg(q->rowCount());
        for (int row = 0; row < q->rowCount(); ++row) {
            for (int column = 0; column < q->fieldCount(); ++column)
                out += q->fieldName(column) + u'=' + q->value(row, column).toString() + u'|';
            out += u'\n';
        }
    }
    return out;
}

int moduleSessions(const tests::TestDatabase &db)
{
    return db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                         " and usename = 'korva'").toInt();
}

} // namespace

class tst_DatasetSessions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void togetherEqualsAlone_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("quebrar");
        QTest::addColumn<int>("sessions");
        QTest::newRow("small, no break, 2 sessions") << false << false << 2;
        QTest::newRow("small, break, 3 sessions") << false << true << 3;
        QTest::newRow("demo year, no break, 2 sessions") << true << false << 2;
        QTest::newRow("demo year, break, 2 sessions") << true << true << 2;
        // one session per independent statement, and more allowed than there are statements
        QTest::newRow("demo year, break, 9 sessions") << true << true << 9;
    }
    void togetherEqualsAlone()
    {
        QFETCH(bool, demo);
        QFETCH(bool, quebrar);
        QFETCH(int, sessions);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        DreParametros p = kMarco;
        if (demo) {
            QProcess gen;
            gen.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../../../db/generate/demo.sh"), {db.name(), QStringLiteral("0.005")});
            QVERIFY(gen.waitForFinished(300000));
            QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
            db.admin("insert into korva.permissao_usuario_empresa select 'korva', codigo_empresa from korva_fis.empresa"
                     " on conflict do nothing");
            p = {{"1", "2", "3", "4", "5"}, QDate(2026, 1, 1), QDate(2026, 12, 31), quebrar};
        } else {
            tests::statement::smallFixture(db);
            p.quebrarObjetoCusto = quebrar;
        }
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);

        DreDatasets alone;
        alone.setSessions(1);
        QVERIFY(alone.run(p));
        QCOMPARE(alone.openWorkerSessions(), 0);
        const QString expected = figures(alone);
        QVERIFY(expected.count(u'\n') > 5);

        DreDatasets together;
        together.setSessions(sessions);
        QVERIFY(together.run(p));
        QCOMPARE(together.openWorkerSessions(), std::min(sessions, 5) - 1);
        QCOMPARE(figures(together), expected);
        // A second run reads on the same worker sessions, with the same figures.
        const int open = moduleSessions(db);
        QVERIFY(together.run(p));
        QCOMPARE(moduleSessions(db), open);
        QCOMPARE(figures(together), expected);
        QVERIFY(!connection.inTransaction());
    }

    // Sales, stock balances and expenses committed after the snapshot was taken reach neither
    // session: the figures are those of the data as it stood at the export.
    void oneSnapshotAgainstWriters()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        DreDatasets alone;
        alone.setSessions(1);
        QVERIFY(alone.run(kMarco));
        const QString before = figures(alone);

        DreDatasets together;
        together.setSessions(2);
        together.setAfterSnapshotExported([&db] {
            db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
                     " values (1, 'F', '2026-03-12', 500)");
            db.admin("insert into korva_mat.saldo_estoque values (1, 1, 1, '2026-03-20', 2000, 20)");
            tests::statement::movement(db, 101, false, 1, 70);
        });
        QVERIFY(together.run(kMarco));
        QCOMPARE(figures(together), before);

        // The writes were real: the next run sees them.
        together.setAfterSnapshotExported({});
        QVERIFY(together.run(kMarco));
        QVERIFY(figures(together) != before);
        QVERIFY(alone.run(kMarco));
        QCOMPARE(figures(together), figures(alone));
    }

    // A server that refuses another session leaves the run on the sessions it could open, with
    // the same figures.
    void refusedSessionsReadOnTheOthers_data()
    {
        QTest::addColumn<int>("allowed"); // sessions the database takes beyond those open
        QTest::addColumn<int>("workers");
        QTest::newRow("none more") << 0 << 0;
        QTest::newRow("one more") << 1 << 1;
    }
    void refusedSessionsReadOnTheOthers()
    {
        QFETCH(int, allowed);
        QFETCH(int, workers);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        DreDatasets alone;
        alone.setSessions(1);
        QVERIFY(alone.run(kMarco));

        const int open = db.adminValue("select count(*) from pg_stat_activity where datname = current_database()").toInt();
        db.admin(QStringLiteral("alter database %1 connection limit %2")
                     .arg(platform::db::quoteIdentifier(db.name())).arg(open + allowed));
        DreDatasets together;
        together.setSessions(4);
        QVERIFY(together.run(kMarco));
        QCOMPARE(together.openWorkerSessions(), workers);
        QCOMPARE(figures(together), figures(alone));
        db.admin(QStringLiteral("alter database %1 connection limit -1").arg(platform::db::quoteIdentifier(db.name())));
    }

    // A transaction the host left open is the host's: the run reads inside it, on the shared
    // session alone, and leaves it open.
    void hostTransactionStaysTheHosts()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        DreDatasets alone;
        alone.setSessions(1);
        QVERIFY(alone.run(kMarco));

        platform::db::Query host;
        host.setSql(QStringLiteral("begin"));
        host.exec();
        DreDatasets together;
        together.setSessions(3);
        QVERIFY(together.run(kMarco));
        QCOMPARE(together.openWorkerSessions(), 0);
        QCOMPARE(figures(together), figures(alone));
        QVERIFY(connection.inTransaction());
        host.setSql(QStringLiteral("rollback"));
        host.exec();
    }

    void failureEndsTheRun_data()
    {
        QTest::addColumn<bool>("killWorker");
        QTest::addColumn<QString>("message");
        QTest::newRow("worker session killed") << true << "terminat|closed";
        QTest::newRow("statement error on a worker") << false << "permission denied";
    }
    void failureEndsTheRun()
    {
        QFETCH(bool, killWorker);
        QFETCH(QString, message);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        tests::statement::connectAsModule(connection, db);
        platform::db::Query pid;
        pid.setSql(QStringLiteral("select pg_backend_pid() as pid"));
        pid.open();
        QVERIFY(pid.field(QStringLiteral("pid")).asInteger() > 0);
        // The sessions before the run (the test's host session and the module's own) stay.
        const QVariant before = db.adminValue("select string_agg(pid::text, ',') from pg_stat_activity"
                                              " where datname = current_database() and usename = 'korva'");
        const int sessionsBefore = moduleSessions(db);

        DreDatasets together;
        together.setSessions(2);
        together.setAfterSnapshotExported([&] {
            if (killWorker)
                db.admin("select pg_terminate_backend(pid) from pg_stat_activity"
                         " where datname = current_database() and usename = 'korva'"
                         "   and pid <> all (string_to_array(?, ',')::integer[])", {before});
            else // only the purchases arm reads this table, and it is the first a worker takes
                db.admin("revoke select on korva_mat.categoria_nota_entrada from korva_user, korva_leitura");
        });
        try {
            together.run(kMarco);
            QFAIL("the run went on after its worker session failed");
        } catch (const platform::db::DatabaseError &e) {
            QVERIFY2(e.message().contains(QRegularExpression(message)), qPrintable(e.message()));
        }
        QCOMPARE(together.openWorkerSessions(), 0);
        QTRY_COMPARE(moduleSessions(db), sessionsBefore);
        QVERIFY(!connection.inTransaction());

        // The shared session goes on: the next run gives the figures of a run alone.
        db.admin("grant select on korva_mat.categoria_nota_entrada to korva_user, korva_leitura");
        together.setAfterSnapshotExported({});
        QVERIFY(together.run(kMarco));
        DreDatasets alone;
        alone.setSessions(1);
        QVERIFY(alone.run(kMarco));
        QCOMPARE(figures(together), figures(alone));
    }
};

QTEST_MAIN(tst_DatasetSessions)
#include "tst_datasetsessions.moc"
