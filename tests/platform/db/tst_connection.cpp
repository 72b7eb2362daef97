/*
 * Runs the database layer against a real PostgreSQL server and checks what comes back, what fails
 * and what state a session is left in. A Connection is registered under a name and gets its
 * session in one of two ways: it adopts the driver handle of a host connection, or it opens a
 * session from its own settings when a statement first needs one. A Query reaches the Connection
 * by name, sends its text with the bound values apart from it, and holds the rows until it is
 * closed or they are taken. RunScope, the cancellation request and sibling sessions change how
 * those same calls behave, and their tests look at the server from a separate admin session.
 */
#include "platform/db/connection.h"
#include "platform/db/cancellation.h"
#include "platform/db/databaseerror.h"
#include "platform/app/failure.h"
#include "platform/db/query.h"
#include "platform/db/runscope.h"
#include "platform/db/sqlparameters.h"
#include "tests/support/testdatabase.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>

using platform::db::Connection;
using platform::db::DatabaseError;
using platform::db::Query;

// Where a test needs a server, its TestDatabase is declared before the Connection. Locals are
// destroyed in reverse order, so the Connection goes first and never outlives the host session it
// borrowed.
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
        // One bind fills both :a and :A, as parameter names ignore case too: 20 + 20 gives the 40
        // expected below.
        q.bind("a", 20);
        q.bind("t", QStringLiteral("o'brien; drop table x"));
        q.bind("n", QVariant());
        q.open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.field("SOMA").asInteger(), 40);
        QCOMPARE(q.field("texto").asText(), QStringLiteral("o'brien; drop table x"));
        QVERIFY(q.field("nada").isNull());
        // A null reads as 0.0 here, so a caller that must tell null from zero has to ask isNull()
        // first.
        QCOMPARE(q.field("nada").asFloat(), 0.0);
    }

    void fieldReads()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        // The number has 19 significant digits, more than a double can hold. asText() must return
        // them all, while asFloat() may round to the nearest double, just as the C++ literal does.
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
        // A misspelt column name is an error, not a null value.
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
            // 22012 is the standard SQLSTATE for division by zero. Unlike the message, it does not
            // change with the server's language.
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
        // The address of an int stands for a pointer that is no driver at all. It has to be
        // refused with a DatabaseError like the null pointer, and neither attempt may leave a
        // handle behind.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(&notADriver));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(nullptr));
        QVERIFY(!c.holdsHandle());

        // Closing the database keeps its QSqlDriver object alive, so the pointer handed over is a
        // real driver and its closed state is the one reason to refuse it.
        QSqlDatabase closed = db.openSession("closed");
        closed.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.adopt(closed.driver()));
    }

    void droppingNeverClosesTheHostConnection()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        {
            // The inner block ends the Connection before the host is looked at, so the checks
            // after it cover the destructor as well as drop() and closeDatasets().
            Connection c(QStringLiteral("Data_Base"));
            c.adopt(db.handle());
            Query q;
            q.setSql("select 1");
            q.open();
            c.drop();
            // A dropped Connection can adopt the same handle again. The query opened before the
            // drop must be closed by the time closeDatasets() returns.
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
        // Each PostgreSQL session has its own backend process, so equal pids prove that the Query
        // runs in the host's session and sees its settings, temporary tables and open transaction.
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
        // The callback runs while the first open() is still under way and opens a Query on the
        // same Connection. That inner statement must find the session already connected; if it
        // began connecting again, the callback would be entered once more and the list would hold
        // more than one name.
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
        // A session opened from the Connection's own settings counts as held but not as adopted.
        QVERIFY(!c.isAdopted());
        c.drop();
    }

    void ownConnectionFailureCarriesTheServerText()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        // The password is added so that the failure has something to leak: the server's text must
        // come through while this value stays out of it.
        c.setOwnConnectionInfo(db.conninfo(QStringLiteral("ninguem")) + QStringLiteral(" password=SEGREDO"));
        Query q;
        q.setSql("select 1");
        try {
            q.open();
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("ninguem"), qPrintable(e.message()));
            QVERIFY(!e.message().contains("SEGREDO"));
        }
        // A failed attempt leaves no half-open handle, so the Connection is as it was before the
        // statement.
        QVERIFY(!c.holdsHandle());
    }

    void parameterListLookup()
    {
        Connection c(QStringLiteral("Outra"));
        // No session is needed for this lookup. LANGUAGE and language are the same key and the
        // first entry wins, giving 2. A key with nothing after the equals sign, or with no equals
        // sign, is still present; a key not in the list gives an empty optional.
        c.setParams({"LANGUAGE=2", "language=3", "EMPTY=", "NOVALUE"});
        QCOMPARE(c.param("Language").value(), QStringLiteral("2"));
        QCOMPARE(c.param("empty").value(), QString());
        QVERIFY(c.param("novalue").has_value());
        QVERIFY(!c.param("missing").has_value());
    }

    // A value is never part of the statement: with the host's session reading backslashes as
    // escapes, a quote-breaking value comes back as it went and runs nothing.
    void valuesNeverBecomeStatementText_data()
    {
        QTest::addColumn<QString>("conforming");
        QTest::newRow("standard strings") << "on";
        QTest::newRow("backslash escapes") << "off";
    }
    void valuesNeverBecomeStatementText()
    {
        QFETCH(QString, conforming);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // Set on the host's session, which the Connection then adopts, so the queries below run
        // under this setting.
        tests::TestDatabase::run(db.host(), "set standard_conforming_strings = " + conforming);
        // With standard strings off, the server warns about backslashes in plain literals; this
        // keeps such warnings out of the test.
        tests::TestDatabase::run(db.host(), "set escape_string_warning = off");
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        // The first value shows why doubling quotes is not enough: \' would become \'' and, with
        // backslash escapes on, the first quote is data and the second ends the literal. Others
        // look like parameters or comments, and one is 70000 quotes long.
        const QStringList corpus{
            QStringLiteral("\\'); select set_config('x.injected', '1', false); --"),
            QStringLiteral("'; select set_config('x.injected', '1', false); --"),
            QStringLiteral("\\"), QStringLiteral("it''s"), QStringLiteral("%_%"), QStringLiteral("$1"),
            QStringLiteral(":nome"), QStringLiteral("/* x */ --"), QStringLiteral("\"'\"; drop table t"),
            QString(70000, u'\''), QStringLiteral("ação ñ € 😀"),
        };
        for (const QString &value : corpus) {
            Query q;
            q.setSql("select cast(:v as text) as v, length(:v) as n,"
                     " current_setting('x.injected', true) as injected");
            q.bind("v", value);
            q.open();
            QCOMPARE(q.field("v").asText(), value);
            // The server's length() counts code points while QString::size() counts UTF-16 units.
            // The last value is 10 characters to the server but 11 units in the QString, because
            // the emoji takes two.
            QCOMPARE(q.field("n").asInteger(), qint64(value.toUcs4().size()));
            // set_config with false lasts for the whole session, so a value that had run as a
            // statement would still show here as 1, even in a later round of the loop.
            QVERIFY(q.field("injected").isNull() || q.field("injected").asText().isEmpty());
        }
    }

    // PostgreSQL text holds no NUL; such a value or statement is refused before anything is sent.
    void nulIsRefusedBeforeTheServer()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        q.setSql("select cast(:v as text) as v");
        // libpq takes text values as NUL-terminated strings, so without the refusal the server
        // would get just abc and nobody would notice the loss.
        q.bind("v", QString(QString(QStringLiteral("abc")) + QChar(0) + QStringLiteral("def")));
        try {
            q.open();
            QFAIL("sent a NUL");
        } catch (const platform::app::ConversionError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("caractere nulo")), e.what());
        }
        // The statement text goes through the same check as the values, and so does an identifier
        // given to quoteIdentifier().
        q.setSql(QString(QStringLiteral("select 1")) + QChar(0));
        QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, q.open());
        QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, platform::db::quoteIdentifier(QString(QChar(0))));
        q.setSql("select 'ok' as v"); // the session is untouched
        q.open();
        QCOMPARE(q.field("v").asText(), QStringLiteral("ok"));
    }

    // Parameters carry the type their literal would have had; results keep every digit.
    void typesAndExactNumbers()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        // pg_typeof reports the type the server gave each parameter. The literals 0.1 and 0.2 are
        // numeric, so their sum is exactly 0.3 and not the 0.30000000000000004 of doubles.
        q.setSql("select pg_typeof(:i)::text as ti, pg_typeof(:d)::text as td, pg_typeof(:w)::text as tw,"
                 " pg_typeof(:b)::text as tb, :d + :i as soma, 0.1 + 0.2 as exata,"
                 " 123456789012345678901234567.891::numeric as larga, date '2026-02-28' as dia, true as sim,"
                 " 5000000000::bigint as grande, decode('00ff', 'hex') as bytes, cast(:bytes as bytea) as eco");
        q.bind("i", 7);
        q.bind("d", 2.5);
        // A double without a fraction is sent as an integer, so 3.0 arrives as integer while 2.5
        // arrives as numeric.
        q.bind("w", 3.0);
        q.bind("b", true);
        // The length is given because the first byte is zero; without it QByteArray would stop
        // there and be empty.
        q.bind("bytes", QByteArray("\x00\x01'\\", 4));
        q.open();
        QCOMPARE(q.field("ti").asText(), QStringLiteral("integer"));
        QCOMPARE(q.field("td").asText(), QStringLiteral("numeric"));
        QCOMPARE(q.field("tw").asText(), QStringLiteral("integer"));
        QCOMPARE(q.field("tb").asText(), QStringLiteral("boolean"));
        QCOMPARE(q.field("soma").asText(), QStringLiteral("9.5"));
        QCOMPARE(q.field("exata").asText(), QStringLiteral("0.3"));
        QCOMPARE(q.field("larga").asText(), QStringLiteral("123456789012345678901234567.891"));
        // The column is announced as Double although its value keeps all 30 digits as text. Code
        // that goes by the type and converts to double loses digits.
        QCOMPARE(q.fieldType(q.fieldIndex("larga")).id(), QMetaType::Double);
        QCOMPARE(q.field("dia").value().toDate(), QDate(2026, 2, 28));
        QCOMPARE(q.field("sim").value().toBool(), true);
        // Five thousand million is beyond the 2147483647 of a 32-bit int, so this fails if the
        // value passes through one.
        QCOMPARE(q.field("grande").asInteger(), Q_INT64_C(5000000000));
        QCOMPARE(q.field("bytes").asBytes(), QByteArray("\x00\xff", 2));
        QCOMPARE(q.field("eco").asBytes(), QByteArray("\x00\x01'\\", 4));
    }

    // A column that repeats the row before's text shares it; each row still reads its own value
    // (a null between two equal texts, another text of the same length, an empty one), and the
    // rows handed over whole are the rows read.
    void repeatedTextsReadAsWritten()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        // The order by matters, since sharing depends on which row comes just before. The values
        // 1.6 and 1.60 are equal as numbers but differ as text, so comparing them by value would
        // lose the trailing zero.
        q.setSql("select t, cast(n as numeric) as n from (values (1, 'ab', '1.5'), (2, 'ab', '1.5'), (3, null, null),"
                 " (4, 'ab', '1.5'), (5, 'ba', '1.6'), (6, '', '1.60'), (7, '', '1.60')) v(i, t, n) order by i");
        q.open();
        // takeRows() moves the rows out and closes the Query, which is why it reports no rows
        // afterwards.
        const QList<QList<QVariant>> rows = q.takeRows();
        QVERIFY(!q.isOpen());
        QCOMPARE(q.rowCount(), 0);
        QStringList texts, numbers;
        for (const QList<QVariant> &row : rows) {
            texts << (row.value(0).isNull() ? QStringLiteral("<null>") : row.value(0).toString());
            numbers << (row.value(1).isNull() ? QStringLiteral("<null>") : row.value(1).toString());
        }
        QCOMPARE(texts, (QStringList{"ab", "ab", "<null>", "ab", "ba", "", ""}));
        QCOMPARE(numbers, (QStringList{"1.5", "1.5", "<null>", "1.5", "1.6", "1.60", "1.60"}));
        QVERIFY(!rows[5].value(0).isNull());
    }

    // Rows are read as they arrive: a statement that fails after sending some leaves none of
    // them behind, and the session answers the next statement; a statement without rows still
    // names its columns.
    void failureAfterSomeRowsLeavesNone()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.adopt(db.handle());
        Query q;
        // The divisor is zero at g = 50000, so 49999 good rows come before the error, enough for
        // many to have been received when the statement fails.
        q.setSql("select g, 1 / (g - 50000) as parte from generate_series(1, 60000) g");
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("22012"));
        }
        QVERIFY(!q.isOpen());
        QCOMPARE(q.rowCount(), 0);
        QCOMPARE(q.fieldCount(), 0);

        // With no row to look at, the column count, names and types can come only from the
        // description the server sends ahead of the rows.
        q.setSql("select 1 as um, cast('x' as text) as dois where false");
        q.open();
        QVERIFY(q.isOpen());
        QCOMPARE(q.rowCount(), 0);
        QCOMPARE(q.fieldCount(), 2);
        QCOMPARE(q.fieldName(1), QStringLiteral("dois"));
        QCOMPARE(q.fieldType(0), QMetaType::fromType<int>());
    }

    // A dbname hidden inside another value stays inside it: libpq parses the text once and the
    // parameters are never joined into a string again.
    void connectionInfoIsNeverRejoined()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        // Pasted back into a string without its quotes, this value would add a second dbname.
        // libpq lets the last one win, so the session would land in the postgres database and the
        // first comparison below would fail.
        c.setOwnConnectionInfo(db.conninfo() + QStringLiteral(" application_name='x dbname=postgres'"));
        Query q;
        q.setSql("select current_database() as banco, current_setting('application_name') as app");
        q.open();
        QCOMPARE(q.field("banco").asText(), db.name());
        QCOMPARE(q.field("app").asText(), QStringLiteral("x dbname=postgres"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, platform::db::parseConnectionString("host='unterminated"));
    }

    // A session of its own that the server ended fails its statement with the server's reason;
    // the next statement opens a new session. Within a run it stays ended: every statement of the
    // run after the loss fails with that reason and no new session is opened (it would have none
    // of the rows the run staged); once the run is over, the next statement opens one.
    void endedSessionIsReopened_data()
    {
        QTest::addColumn<bool>("inRun");
        QTest::newRow("between runs") << false;
        QTest::newRow("in a run") << true;
    }
    void endedSessionIsReopened()
    {
        QFETCH(bool, inRun);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.setOwnConnectionInfo(db.conninfo());
        Query q;
        q.setSql("select pg_backend_pid() as pid");
        q.open();
        const qint64 pid = q.field("pid").asInteger();
        // Counts the korva role's sessions from the admin side, so that the count itself opens no
        // session through the Connection under test.
        const auto sessions = [&db] {
            return db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                                 " and usename = 'korva'").toInt();
        };
        const int others = sessions() - 1; // the test's host session
        {
            // The optional lets one body serve both rows. The run, if there is one, ends with this
            // block, so the open() after it is outside any run.
            std::optional<platform::db::RunScope> run;
            if (inRun)
                run.emplace();
            db.admin("select pg_terminate_backend(?)", {pid});
            // pg_terminate_backend only signals the process and returns, so the test waits until
            // the session is really gone before using it.
            QTRY_COMPARE(sessions(), others);
            // Two attempts within a run, because the second must fail as well instead of
            // reconnecting. Outside a run just one, because a second would rightly open a new
            // session.
            for (int attempt = 0; attempt < (inRun ? 2 : 1); ++attempt) {
                try {
                    q.open();
                    QFAIL("ran on an ended session");
                } catch (const DatabaseError &e) {
                    QVERIFY2(e.sessionLost(), qPrintable(e.sqlState()));
                    QVERIFY2(e.message().contains("terminat"), qPrintable(e.message()));
                }
            }
            // The count is still without the ended session, so none of the failed attempts opened
            // another in its place.
            QCOMPARE(sessions(), others);
        }
        q.open();
        // A different backend pid proves that the same Query object now runs on a new session.
        QVERIFY(q.field("pid").asInteger() != pid);
    }

    // A cancel request stops the statement the server is running (and one asked to run while it
    // stands never reaches the server); the session goes on once the request is cleared.
    void cancelStopsWhatTheServerRuns_data()
    {
        QTest::addColumn<bool>("together"); // on two sessions at once, or one statement alone
        QTest::newRow("one statement") << false;
        QTest::newRow("statements on two sessions") << true;
    }
    void cancelStopsWhatTheServerRuns()
    {
        QFETCH(bool, together);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.setOwnConnectionInfo(db.conninfo());
        // The sibling is a second Connection with a session of its own, registered under the name
        // by which openAll() is told to use it.
        std::unique_ptr<Connection> sibling = c.openSibling(QStringLiteral("Data_Base_2"));
        platform::db::RunScope run;
        QElapsedTimer clock;
        // Called while a statement waits for the server; once 300 ms have passed, each call asks
        // for the cancel.
        platform::db::cancellation::setWhileWaiting([&clock] {
            if (clock.elapsed() > 300)
                platform::db::cancellation::request();
        });
        // The callback holds a reference to the local clock, so it has to be removed on every way
        // out, including the early return of a failed check. The guard is declared after the clock
        // and therefore runs before the clock is gone.
        auto forget = qScopeGuard([] { platform::db::cancellation::setWhileWaiting({}); });
        Query a, b;
        a.setSql("select pg_sleep(60)");
        b.setSql("select pg_sleep(60)");
        // Reading a QElapsedTimer that was never started is undefined, so it starts before any
        // statement can wait and reach the callback.
        clock.start();
        try {
            if (together)
                Query::openAll({&a, &b}, {QStringLiteral("Data_Base"), QStringLiteral("Data_Base_2")});
            else
                a.open();
            QFAIL("not cancelled");
        } catch (const DatabaseError &e) {
            // 57014 is PostgreSQL's code for a cancelled query.
            QCOMPARE(e.sqlState(), QStringLiteral("57014"));
            QVERIFY2(e.message().contains(QString::fromUtf8("cancelada")), qPrintable(e.message()));
        }
        // The statement sleeps for 60 seconds, so ending in under 20 shows that it was interrupted
        // and did not simply finish.
        QVERIFY2(clock.elapsed() < 20000, "the cancel did not reach the server");
        // Nothing of it runs on the server any more.
        QCOMPARE(db.adminValue("select count(*) from pg_stat_activity where datname = current_database()"
                               " and query like '%pg_sleep(60)%' and state = 'active'"
                               " and pid <> pg_backend_pid()").toInt(), 0);
        // Removing the callback comes before clear(): the clock is already past 300 ms, so the
        // next wait would raise the request again. The request made so far still stands, and the
        // marker statement is refused because of it.
        platform::db::cancellation::setWhileWaiting({});
        Query marker;
        marker.setSql("select set_config('korva.marca', 'enviada', false)");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, marker.exec());
        platform::db::cancellation::clear();
        Query after;
        after.setSql("select 1 as n, current_setting('korva.marca', true) as marca");
        after.open();
        QCOMPARE(after.field("n").asInteger(), 1);
        // Had the marker statement reached the server, the session would now hold enviada; null
        // means the setting was never made there.
        QVERIFY(after.field("marca").isNull());
    }

    // A statement waits for a lock another session holds no longer than the connection's lock
    // timeout, and the failure names what is locked. The host's session has the bound only while
    // a run lasts, and its own setting back afterwards.
    void lockWaitEndsNamingTheLock_data()
    {
        QTest::addColumn<bool>("adopted");
        QTest::newRow("a session of its own") << false;
        QTest::newRow("the host's session in a run") << true;
    }
    void lockWaitEndsNamingTheLock()
    {
        QFETCH(bool, adopted);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        if (adopted)
            c.adopt(db.handle());
        else
            c.setOwnConnectionInfo(db.conninfo());
        c.setLockTimeout(700);
        // A value unlike the connection's own bound, so the last check can tell whether the host's
        // setting was put back or merely overwritten.
        tests::TestDatabase::run(db.host(), "set lock_timeout = '42s'");
        db.admin("create table public.bloqueada (x integer)");
        // Read access is granted so that the lock is the only thing standing in the way of the
        // select.
        db.admin("grant select on public.bloqueada to public");
        // The lock lives as long as this transaction, so it stays open on the admin session until
        // the guard rolls it back, also when a check fails early.
        db.admin("begin");
        db.admin("lock table public.bloqueada in access exclusive mode");
        auto release = qScopeGuard([&db] { db.admin("rollback"); });
        QElapsedTimer clock;
        clock.start();
        {
            // The run has to end before the host's lock_timeout is read again, as its end is what
            // restores the setting.
            platform::db::RunScope run;
            Query q;
            q.setSql("select count(*) from public.bloqueada");
            try {
                q.open();
                QFAIL("the statement got a table another session holds locked");
            } catch (const DatabaseError &e) {
                // 55P03 is lock_not_available, the code PostgreSQL gives when lock_timeout runs
                // out; a cancel would give 57014.
                QCOMPARE(e.sqlState(), QStringLiteral("55P03"));
                QVERIFY2(e.message().contains("public.bloqueada (AccessExclusiveLock"), qPrintable(e.message()));
            }
        }
        // If the adopted session waited under its own 42s instead of the connection's bound, it
        // would go past these 15 seconds.
        QVERIFY2(clock.elapsed() < 15000, "waited for the lock far beyond the bound");
        if (adopted)
            QCOMPARE(tests::TestDatabase::run(db.host(), "show lock_timeout").value(0).toString(), QStringLiteral("42s"));
    }

    // Statements on sibling sessions run at once, each session one at a time, a free session
    // taking the next; one failure cancels what runs, sends nothing more and leaves every session
    // usable.
    void openAllRunsOnSiblings()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        Connection c(QStringLiteral("Data_Base"));
        c.setOwnConnectionInfo(db.conninfo());
        std::unique_ptr<Connection> sibling = c.openSibling(QStringLiteral("Data_Base_2"));
        const QStringList both{QStringLiteral("Data_Base"), QStringLiteral("Data_Base_2")};
        Query a, b, third;
        // The one-second sleep keeps the first session busy, so the second finishes its short
        // statement and is the one free for the third. The bound value shows that openAll() sends
        // parameters too.
        a.setSql("select pg_backend_pid() as pid, :x as x, pg_sleep(1) as espera");
        a.bind("x", QStringLiteral("a"));
        b.setSql("select pg_backend_pid() as pid, current_database() as banco");
        third.setSql("select pg_backend_pid() as pid");
        Query::openAll({&a, &b, &third}, both);
        QVERIFY(a.field("pid").asInteger() != b.field("pid").asInteger());
        QCOMPARE(a.field("x").asText(), QStringLiteral("a"));
        QCOMPARE(b.field("banco").asText(), db.name());
        // the first session is still sleeping when the second is free again
        QCOMPARE(third.databaseName(), QStringLiteral("Data_Base_2"));
        QCOMPARE(third.field("pid").asInteger(), b.field("pid").asInteger());

        // The first statement would sleep for 30 seconds and the second fails at once, so the
        // third is still waiting its turn when the failure comes. Its set_config would leave a
        // mark in the session if it were sent after all.
        a.setSql("select pg_sleep(30)");
        b.setSql("select 1 / 0");
        third.setSql("select set_config('korva.marca', 'enviada', false)");
        try {
            Query::openAll({&a, &b, &third}, both);
            QFAIL("no failure");
        } catch (const DatabaseError &e) {
            // The error reported is the one that started it all, not the 57014 of the statement
            // cancelled as a result.
            QCOMPARE(e.sqlState(), QStringLiteral("22012"));
        }
        // All three were open with rows from the first openAll(), so this also shows that a failed
        // call leaves no earlier results behind.
        QVERIFY(!a.isOpen() && !b.isOpen() && !third.isOpen());
        for (const QString &session : both) {
            Query after(session);
            after.setSql("select 2 as n, current_setting('korva.marca', true) as marca");
            after.open();
            QCOMPARE(after.field("n").asInteger(), 2);
            // Both sessions are asked, since the third statement could have gone to either of
            // them.
            QVERIFY(after.field("marca").isNull());
        }
    }

    // The host's connection through Qt's driver, which joins the values into a text again: each
    // value reaches libpq as libpq read it from the settings (a list of ports for a list of hosts,
    // a quote and a blank in a value).
    void hostConnectionKeepsEveryValue_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("applicationName");
        const QString host = qEnvironmentVariable("KORVA_PGHOST");
        const QString port = qEnvironmentVariable("KORVA_PGPORT", QStringLiteral("5432"));
        // The same host and port are given twice, which still connects but only if the commas
        // survive the joining. The empty name tells the test to skip the application_name check.
        QTest::newRow("hosts and ports as lists") << QStringLiteral(" host=%1,%1 port=%2,%2").arg(host, port) << QString();
        // libpq reads \' inside quotes as a plain quote, so the server should report a b'c.
        QTest::newRow("quote and blank") << QStringLiteral(" application_name='a b\\'c'") << QStringLiteral("a b'c");
    }
    void hostConnectionKeepsEveryValue()
    {
        QFETCH(QString, extra);
        QFETCH(QString, applicationName);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        const QString name = QStringLiteral("tst_host");
        {
            // The extra text comes last because libpq lets a repeated keyword override the earlier
            // one, so the lists replace the single host and port.
            QSqlDatabase host = platform::db::addDatabaseFromConnInfo(name, db.conninfo() + extra);
            QVERIFY2(host.open(), qPrintable(host.lastError().text()));
            QSqlQuery q(host);
            QVERIFY(q.exec(QStringLiteral("select current_database(), current_setting('application_name')")) && q.next());
            QCOMPARE(q.value(0).toString(), db.name());
            if (!applicationName.isEmpty())
                QCOMPARE(q.value(1).toString(), applicationName);
        }
        // Qt requires every QSqlDatabase and QSqlQuery on a connection to be gone before it is
        // removed, which is why both live in the block above.
        QSqlDatabase::removeDatabase(name);
    }

    void connInfo()
    {
        // Both ways of writing a blank inside a value are read here, quotes around it and a
        // backslash before it. Only the text is parsed, so neither the path nor the port has to
        // exist.
        const auto info = platform::db::parseConnInfo("host=/tmp/x port=5 dbname='my db' user=a\\ b");
        QCOMPARE(info.value("host"), QStringLiteral("/tmp/x"));
        QCOMPARE(info.value("dbname"), QStringLiteral("my db"));
        QCOMPARE(info.value("user"), QStringLiteral("a b"));
        QCOMPARE(info.value("port"), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
