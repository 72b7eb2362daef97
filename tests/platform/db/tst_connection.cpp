#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/support/testdatabase.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTest>

using platform::db::Connection;
using platform::db::DatabaseError;
using platform::db::Query;

class tst_Connection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namedParametersBindEveryOccurrence()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q(QStringLiteral("DATA_BASE")); // names compare without regard to case
        q.setSql(QStringList{"select cast(:a as integer) + cast(:A as integer) as soma,",
                             "       cast(:t as text) as texto, cast(:n as numeric) as nada"});
        q.bind("a", 20);
        q.bind("t", QStringLiteral("o'brien; drop table x"));
        q.bind("n", QVariant());
        q.open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.field("SOMA").asInteger(), 40);
        QCOMPARE(q.field("texto").asText(), QStringLiteral("o'brien; drop table x"));
        QVERIFY(q.field("nada").isNull());
        QCOMPARE(q.field("nada").asFloat(), 0.0);
    }

    void fieldReads()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        q.setSql("select 12345678901234.56789::numeric as exato, timestamp '2026-03-01 10:20:30' as quando,"
                 " 'x' as letra from generate_series(1, 3)");
        q.open();
        QCOMPARE(q.field("exato").asText(), QStringLiteral("12345678901234.56789"));
        QCOMPARE(q.field("exato").asFloat(), 12345678901234.56789);
        QCOMPARE(q.field("quando").asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
        int rows = 0;
        for (q.first(); !q.eof(); q.next())
            ++rows;
        QCOMPARE(rows, 3);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.field("nao_existe"));
    }

    void serverErrorsCarryTheServerText()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        q.setSql("select 1 / 0");
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("division by zero"), qPrintable(e.message()));
            QCOMPARE(e.sqlState(), QStringLiteral("22012"));
        }
        QVERIFY(!q.isOpen());
    }

    void adoptRefusesWhatIsNotAnOpenConnection()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        int notADriver = 0;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(&notADriver));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(nullptr));
        QVERIFY(!c.holdsHandle());

        QSqlDatabase closed = db.openSession("closed");
        closed.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(closed.driver()));
    }

    void droppingNeverClosesTheHostConnection()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        {
            Connection c(QStringLiteral("Data_Base"));
            c.adopt(db.handle());
            Query q;
            q.setSql("select 1");
            q.open();
            c.drop();
            c.adopt(db.handle());
            c.closeDatasets();
            QVERIFY(!q.isOpen());
        }
        QVERIFY(db.host().isOpen());
        QCOMPARE(tests::TestDatabase::run(db.host(), "select 7").value(0).toInt(), 7);
    }

    void sameSessionAsTheHost()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        const int hostPid = tests::TestDatabase::run(db.host(), "select pg_backend_pid()").value(0).toInt();
        Query q;
        q.setSql("select pg_backend_pid() as pid");
        q.open();
        QCOMPARE(int(q.field("pid").asInteger()), hostPid);
    }

    void connectsByItselfAndRunsAfterConnect()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.setOwnConnectionInfo(db.conninfo());
        QStringList seen;
        c.setAfterConnect([&seen](Connection &sender) {
            Query q(sender.databaseName());
            q.setSql("select current_database() as nome");
            q.open();
            seen << q.field("nome").asText();
        });
        Query q;
        q.setSql("select 1 as um");
        q.open();
        QCOMPARE(seen, QStringList{db.name()});
        QVERIFY(c.holdsHandle());
        QVERIFY(!c.isAdopted());
        c.drop();
    }

    void ownConnectionFailureCarriesTheServerText()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.setOwnConnectionInfo(db.conninfo(QStringLiteral("ninguem")));
        Query q;
        q.setSql("select 1");
        try {
            q.open();
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("ninguem"), qPrintable(e.message()));
        }
        QVERIFY(!c.holdsHandle());
    }

    void parameterListLookup()
    {
        Connection c(QStringLiteral("Outra"));
        c.setParams({"LANGUAGE=2", "language=3", "EMPTY=", "NOVALUE"});
        QCOMPARE(c.param("Language").value(), QStringLiteral("2"));
        QCOMPARE(c.param("empty").value(), QString());
        QVERIFY(c.param("novalue").has_value());
        QVERIFY(!c.param("missing").has_value());
    }

    void connInfo()
    {
        const auto info = platform::db::parseConnInfo("host=/tmp/x port=5 dbname='my db' user=a\\ b");
        QCOMPARE(info.value("host"), QStringLiteral("/tmp/x"));
        QCOMPARE(info.value("dbname"), QStringLiteral("my db"));
        QCOMPARE(info.value("user"), QStringLiteral("a b"));
        QCOMPARE(info.value("port"), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
