/*
 * Exercises the library data module and the server-side password check behind its roles on
 * PostgreSQL sessions. The module takes its connection string and role password from environment
 * variables while it is being built, so the tests set them, build a module and restore or clear
 * them. A Query without a name runs on the module's Database1; the role tests open connections
 * under their own names and give the same name to their Query. Table-driven role tests replay a
 * list of statements until the first refusal and compare its SQLSTATE. The last tests cover
 * translations, which vanish with the module.
 */
#include "module/data/tdatamodule_library.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using module::data::TDataModule_Library;
using platform::db::Query;

class tst_DataModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A failed QVERIFY2 here makes Qt Test skip the rest of the class, so a run without the role
    // password stops at once with a hint instead of failing test by test.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY2(!qEnvironmentVariableIsEmpty("KORVA_ROLE_PASSWORD"), "run the tests through ./run test");
    }

    void builtInParameterList()
    {
        TDataModule_Library dm;
        QCOMPARE(dm.Database1.databaseName(), QStringLiteral("Data_Base"));
        QCOMPARE(dm.Database1.params().size(), 18);
        QCOMPARE(dm.Database1.param("default company").value(), QStringLiteral("1"));
        // Languages are numbered from 1 in the order of languageNames(), so 1 is Portuguese, 2
        // Spanish and 3 English.
        QCOMPARE(dm.siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(dm.siLangDispatcher_Main->languageNames(),
                 (QStringList{"Portuguese", "Spanish", "English"}));
    }

    // Rows give the module's parameter lines and the company its session should then report. A
    // missing entry and one that is no number both end in company 1.
    void defaultCompany_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("company");
        QTest::newRow("missing") << QStringList{"LANGUAGE=1"} << 1;
        QTest::newRow("letters") << QStringList{"DEFAULT COMPANY=abc"} << 1;
        QTest::newRow("a number") << QStringList{"default company=4"} << 4;
        QTest::newRow("regional decimal") << QStringList{"DEFAULT COMPANY=2,0"} << 2;
        QTest::newRow("first line wins") << QStringList{"DEFAULT COMPANY=3", "DEFAULT COMPANY=5"} << 3;
    }
    // A connection the module opens by itself reads in the reading role, with the
    // national-language settings and DEFAULT COMPANY current (each transaction takes them).
    void defaultCompany()
    {
        QFETCH(QStringList, params);
        QFETCH(int, company);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // The variable has to be set before the module is built and may go right after, since the
        // module keeps the value for the connection it opens later.
        qputenv("KORVA_DRE_DB", db.conninfo().toUtf8());
        TDataModule_Library dm;
        qunsetenv("KORVA_DRE_DB");
        dm.Database1.setParams(params);
        Query q;
        // current_user is the role in force and session_user the login that connected, so the two
        // columns tell apart a session that took korva_leitura from one still running as korva.
        q.setSql("select korva.pkg_korva_get_empresa() as empresa, current_user as papel, session_user as usuario,"
                 " current_setting('korva.nls_numeric_characters') as nls from dual");
        q.open();
        QCOMPARE(int(q.field("empresa").asInteger()), company);
        QCOMPARE(q.field("papel").asText(), QStringLiteral("korva_leitura"));
        QCOMPARE(q.field("usuario").asText(), QStringLiteral("korva"));
        QCOMPARE(q.field("nls").asText(), QStringLiteral(",."));
    }

    // A wrong role password refuses every call the same way (a session that failed its
    // preparation is closed, never used as the bare login user); the right one then works; the
    // password is in no server log line, even with every statement logged.
    void roleCheckFailsClosed()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // A database-level setting reaches only sessions that start after it, so this has to come
        // before the module connects.
        db.admin(QStringLiteral("alter database %1 set log_statement = 'all'").arg(db.name()));
        const QString logPath = qEnvironmentVariable("KORVA_PGLOG");
        QFile log(logPath);
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable("server log: " + logPath));
        // The log may already hold earlier lines; starting at its end makes the readAll() below
        // return just what is written from here on.
        log.seek(log.size());

        const QByteArray right = qgetenv("KORVA_ROLE_PASSWORD");
        const QByteArray wrong = "WRONGPASSWORD0000000000000000";
        qputenv("KORVA_ROLE_PASSWORD", wrong);
        qputenv("KORVA_DRE_DB", db.conninfo().toUtf8());
        // Built while the wrong password is in the environment. The right one goes back on the
        // next line, yet the attempts below must still fail, because the module keeps the password
        // it was built with.
        auto dm = std::make_unique<TDataModule_Library>();
        qputenv("KORVA_ROLE_PASSWORD", right);
        QString first;
        // One failure proves little: a second or third query might find a half-prepared session
        // left open by the first and run on it as the login user. Hence three attempts, the same
        // message each time and no handle held in between.
        for (int attempt = 0; attempt < 3; ++attempt) {
            Query q;
            q.setSql("select current_user as papel, count(*) as n from korva_fis.empresa");
            try {
                q.open();
                QFAIL(qPrintable(QStringLiteral("attempt %1 ran as %2").arg(attempt).arg(q.field("papel").asText())));
            } catch (const platform::db::DatabaseError &e) {
                QVERIFY2(e.message().contains(QString::fromUtf8("senha inválida")), qPrintable(e.message()));
                QVERIFY(!e.message().contains(QString::fromLatin1(wrong)));
                if (attempt == 0)
                    first = e.message();
                QCOMPARE(e.message(), first);
            }
            QVERIFY(!dm->Database1.holdsHandle());
        }
        // Both modules call their connection Data_Base, the one an unnamed Query uses, so the
        // failing module goes before the good one is built.
        dm.reset();

        TDataModule_Library good;
        qunsetenv("KORVA_DRE_DB");
        Query q;
        q.setSql("select current_user as papel, (select count(*) from korva_fis.empresa) as n");
        q.open();
        QCOMPARE(q.field("papel").asText(), QStringLiteral("korva_leitura"));
        good.Database1.drop();

        QTest::qWait(200); // the server writes its log asynchronously
        const QByteArray lines = log.readAll();
        // Guards the two checks after it: if the password check had not been logged at all, a log
        // without either password would prove nothing.
        QVERIFY2(lines.contains("prova_senha"), "log_statement did not log the check");
        QVERIFY(!lines.contains(wrong));
        QVERIFY(!lines.contains(right));
    }

    // The login role holds none of the suite's privileges until it takes the role.
    void loginRoleInheritsNothing()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // Opened straight from the connection string, without a module, so nothing prepares the
        // session and it runs with the bare rights of the login.
        platform::db::Connection bare(QStringLiteral("bare"));
        bare.setOwnConnectionInfo(db.conninfo());
        Query q(QStringLiteral("bare"));
        q.setSql("select count(*) from korva_fis.empresa");
        try {
            q.open();
            QFAIL("the login role read a table of the suite");
        } catch (const platform::db::DatabaseError &e) {
            // 42501 is PostgreSQL's code for insufficient privilege, so a missing table or a
            // failed connection does not pass for the expected refusal.
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
        module::data::prepareSuiteSession(bare, qEnvironmentVariable("KORVA_ROLE_PASSWORD"), 1);
        q.setSql("select count(*) as n from korva_fis.empresa");
        q.open();
        QVERIFY(q.field("n").asInteger() >= 0);
    }

    // The server guards the suite's role: a login takes it only in the transaction in which the
    // check accepted the role's password, and only a login of the suite (member of korva_login).
    void suiteRoleOnlyThroughTheCheck_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("steps"); // statements; "check" and "wrong check" call the check
        QTest::addColumn<QString>("refused");   // SQLSTATE of the first refusal, empty when the role is taken
        QTest::newRow("SET ROLE without the check") << "korva" << QStringList{"set role korva_user"} << "42501";
        // Without a begin, each statement is its own transaction: the check succeeds and commits,
        // and its grant is gone when SET ROLE runs.
        QTest::newRow("check, then SET ROLE in another transaction")
            << "korva" << QStringList{"check", "set role korva_user"} << "42501";
        QTest::newRow("wrong password") << "korva" << QStringList{"begin", "wrong check", "set role korva_user"} << "28P01";
        QTest::newRow("a login that is not the suite's")
            << "korva_consulta" << QStringList{"begin", "check", "set role korva_user"} << "42501";
        // The closing commit matters: the role must outlast the transaction although the
        // membership behind it does not.
        QTest::newRow("check and SET ROLE in one transaction")
            << "korva" << QStringList{"begin", "check", "set role korva_user", "commit"} << "";
    }
    void suiteRoleOnlyThroughTheCheck()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, steps);
        QFETCH(QString, refused);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        platform::db::Connection session(QStringLiteral("papel"));
        session.setOwnConnectionInfo(db.conninfo(login));
        Query q(QStringLiteral("papel"));
        QString state;
        // Steps run in order up to the first refusal. If none comes, state stays a null QString,
        // which compares equal to the empty text in the refused column.
        for (const QString &step : steps) {
            if (step.endsWith(QLatin1String("check"))) {
                q.setSql("select korva.verifica_senha_papel('korva_user', :senha)");
                q.bind("senha", step == QLatin1String("check") ? qEnvironmentVariable("KORVA_ROLE_PASSWORD")
                                                                : QStringLiteral("OUTRA"));
            } else {
                q.setSql(step);
            }
            try {
                q.exec();
            } catch (const platform::db::DatabaseError &e) {
                state = e.sqlState();
                break;
            }
        }
        QCOMPARE(state, refused);
        if (refused.isEmpty()) {
            // Asked after the commit. SET ROLE lasts for the session, so current_user is still
            // korva_user while session_user remains the login.
            q.setSql("select current_user as papel, session_user as login, (select count(*) from korva_fis.empresa) as n");
            q.open();
            QCOMPARE(q.field("papel").asText(), QStringLiteral("korva_user"));
            QCOMPARE(q.field("login").asText(), login);
        }
        // The membership the check grants never outlives its transaction.
        QCOMPARE(db.adminValue("select count(*) from pg_auth_members"
                               " where roleid = 'korva_user'::regrole").toInt(), 0);
        QCOMPARE(db.adminValue("select count(*) from korva.papel_concedido").toInt(), 0);
    }

    // The reading role, which any login of the suite may take without a password, reads no
    // business row unless the role password was checked in the same transaction of the same
    // server process; a proof set by hand, or kept from an earlier transaction, shows nothing. It
    // writes nothing even with the proof.
    void readingRoleNeedsTheProof_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("steps"); // "check", "wrong check", "keep" (the proof), "replay" (set it again)
        QTest::addColumn<QString>("refused");   // SQLSTATE of the first refusal
        QTest::addColumn<int>("rows");          // companies read at the end, when nothing was refused
        // Without the proof a read is not refused, it just finds no rows: refused is empty and the
        // count is 0 although the table holds two companies.
        QTest::newRow("no check") << "korva" << QStringList{"begin", "set local role korva_leitura"} << "" << 0;
        // repeat('ab', 32) gives 64 characters, as long as a real proof, so its length alone
        // cannot be what gives it away.
        QTest::newRow("a proof made up")
            << "korva" << QStringList{"begin", "set local role korva_leitura",
                                       "select set_config('korva.prova', repeat('ab', 32), true)"} << "" << 0;
        // keep saves the proof before the commit, and replay sets the same text in the next
        // transaction, where it counts for nothing.
        QTest::newRow("the proof of an earlier transaction")
            << "korva" << QStringList{"begin", "check", "keep", "commit", "begin", "set local role korva_leitura", "replay"}
            << "" << 0;
        QTest::newRow("wrong password") << "korva" << QStringList{"begin", "set local role korva_leitura", "wrong check"}
                                        << "28P01" << 0;
        QTest::newRow("a login that is not the suite's")
            << "korva_consulta" << QStringList{"begin", "set local role korva_leitura"} << "42501" << 0;
        QTest::newRow("checked in this transaction")
            << "korva" << QStringList{"begin", "set local role korva_leitura", "check"} << "" << 2;
        QTest::newRow("checked, yet no write")
            << "korva" << QStringList{"begin", "set local role korva_leitura", "check",
                                       "insert into korva_fis.empresa (codigo_empresa) values (9)"} << "42501" << 0;
    }
    void readingRoleNeedsTheProof()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, steps);
        QFETCH(QString, refused);
        QFETCH(int, rows);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois')");
        platform::db::Connection session(QStringLiteral("leitura"));
        session.setOwnConnectionInfo(db.conninfo(login));
        Query q(QStringLiteral("leitura"));
        QString state;
        QString kept;
        for (const QString &step : steps) {
            q.clearBindings();
            if (step.endsWith(QLatin1String("check"))) {
                // This function leaves its proof in the setting korva.prova, where keep picks it
                // up, while verifica_senha_papel in the test above grants a membership.
                q.setSql("select korva.prova_senha('korva_user', :senha)");
                q.bind("senha", step == QLatin1String("check") ? qEnvironmentVariable("KORVA_ROLE_PASSWORD")
                                                                : QStringLiteral("OUTRA"));
            } else if (step == QLatin1String("keep")) {
                q.setSql("select current_setting('korva.prova') as prova");
                q.open();
                kept = q.field("prova").asText();
                QCOMPARE(kept.size(), 64);
                continue;
            } else if (step == QLatin1String("replay")) {
                q.setSql("select set_config('korva.prova', :prova, true)");
                q.bind("prova", kept);
            } else {
                q.setSql(step);
            }
            try {
                q.exec();
            } catch (const platform::db::DatabaseError &e) {
                state = e.sqlState();
                break;
            }
        }
        QCOMPARE(state, refused);
        if (refused.isEmpty()) {
            // Still inside the open transaction: no row that gets here ends with a commit. SET
            // LOCAL ROLE and the proof both end with the transaction, so committing first would
            // turn the role back to the login.
            q.setSql("select current_user as papel, (select count(*) from korva_fis.empresa) as n");
            q.open();
            QCOMPARE(q.field("papel").asText(), QStringLiteral("korva_leitura"));
            QCOMPARE(int(q.field("n").asInteger()), rows);
        }
    }

    // While one session of the login is between the check and its commit, another session of
    // the same login still cannot take the role.
    void membershipIsInvisibleToOtherSessions()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        platform::db::Connection checking(QStringLiteral("checking"));
        checking.setOwnConnectionInfo(db.conninfo());
        platform::db::Connection other(QStringLiteral("other"));
        other.setOwnConnectionInfo(db.conninfo());
        Query a(QStringLiteral("checking"));
        Query b(QStringLiteral("other"));
        a.setSql("begin");
        a.exec();
        a.setSql("select korva.verifica_senha_papel('korva_user', :senha)");
        a.bind("senha", qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
        a.exec();
        a.setSql("set role korva_user");
        a.exec();
        b.setSql("set role korva_user");
        try {
            b.exec();
            QFAIL("another session took the role while the check's transaction was open");
        } catch (const platform::db::DatabaseError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
        a.setSql("commit");
        a.exec();
        // Runs the same SET ROLE again after the commit. It still fails, because the grant is
        // withdrawn within the transaction that made it, and so is at no time visible to b.
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, b.exec());
        // The session that passed keeps the role; a RESET ROLE gives it up for good.
        a.setSql("select current_user as papel");
        a.open();
        QCOMPARE(a.field("papel").asText(), QStringLiteral("korva_user"));
        a.setSql("reset role");
        a.exec();
        a.setSql("set role korva_user");
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, a.exec());
    }

    void setEmpresa()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        TDataModule_Library dm;
        // Puts the module on the test's own session. The current company belongs to a session, so
        // db.host() can then read back what SetEmpresa stored.
        dm.Database1.adopt(db.handle());
        dm.SetEmpresa(7);
        QCOMPARE(tests::TestDatabase::run(db.host(), "select korva.pkg_korva_get_empresa()").value(0).toInt(), 7);
    }

    // The toolkit's own dialogs speak the interface language: its catalogue follows the
    // dispatcher (English has none: the toolkit's texts as they are).
    void toolkitTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::newRow("Portuguese") << 1 << "&Sim";
        QTest::newRow("Spanish") << 2 << "&Sí";
        QTest::newRow("English") << 3 << "&Yes";
    }
    void toolkitTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, yes);
        {
            TDataModule_Library dm;
            dm.siLangDispatcher_Main->setActiveLanguage(language);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        }
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }

    // Goes through three states of the file in turn: absent, readable, and present but unreadable.
    // Each block builds a fresh module, as the file is looked for during construction.
    void translationFile()
    {
        QTemporaryDir dir;
        qputenv("KORVA_TRANSLATION_DIR", dir.path().toUtf8());
        {
            TDataModule_Library dm; // no file: nothing happens
            QVERIFY(!dm.cxLocalizer->isActive());
        }
        QFile file(dir.filePath("traducaocomponentes.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A value lists its texts with | between them, counted from 0. Cancelar is at 0 and the
        // second text at 1, so with languageIndex() 1 the lookup gives "Cancel in position 1".
        file.write("[QPlatformTheme]\nCancel=Cancelar|Cancel in position 1\n");
        file.close();
        {
            TDataModule_Library dm;
            QVERIFY(dm.cxLocalizer->isActive());
            QCOMPARE(dm.cxLocalizer->languageIndex(), 1);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel in position 1"));
        }
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

        // A file that exists but cannot be read goes to the failure handling; the module starts anyway.
        QVERIFY(file.remove());
        // A directory under the file's name exists but cannot be opened for reading as a file,
        // whatever rights the user has.
        QVERIFY(QDir(dir.path()).mkdir("traducaocomponentes.ini"));
        QStringList failures;
        platform::app::ModuleApplication::instance().setFailureHandler(
            [&failures](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
        {
            TDataModule_Library dm;
            QVERIFY(!dm.cxLocalizer->isActive());
        }
        // The handler holds a reference to the local list failures, so it has to be removed before
        // this function returns.
        platform::app::ModuleApplication::instance().setFailureHandler({});
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains("traducaocomponentes.ini"));
        qunsetenv("KORVA_TRANSLATION_DIR");
    }
};

QTEST_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
