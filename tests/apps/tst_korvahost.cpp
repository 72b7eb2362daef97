// The module as the host program sees it: a shared library loaded at run time, three C exports.
#include "tests/support/testdatabase.h"

#include <QLibrary>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <memory>

namespace {
// Both paths are macros set when the test is compiled, so the tests neither search for the module
// and the host program nor take them from the environment.
const QString kModule = QStringLiteral(KORVA_MODULE_PATH);
const QString kHost = QStringLiteral(KORVA_HOST_PATH);
}

// The tests reach the module in two ways: loadSyncExitUnload loads it into the test process and
// calls its exports, the others start the host program and judge it by exit code, stderr or the
// picture it writes. Only the rows of settingValuesStayOneSetting share state, a database and two
// reference pictures; the other tests that need a database make their own.
class tst_KorvaHost : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_settingsDb;
    // Reference strips taken once, by the first row of settingValuesStayOneSetting, and compared
    // with by every row.
    QImage m_portuguese;
    QImage m_english;

    // The toolbar strip of the form korva-host shows with these arguments (no editor's caret
    // blinks there).
    QImage toolbarOf(const QStringList &args)
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("form.png"));
        QProcess host;
        host.start(kHost, QStringList{"--db", m_settingsDb->conninfo(), "--module", kModule, "--modal", "--shot", png} + args);
        // A timeout or a non-zero exit gives a null image, so callers must check isNull() before
        // they compare: two null images would count as equal.
        if (!host.waitForFinished(60000) || host.exitCode() != 0) {
            qWarning("korva-host: %s", host.readAllStandardError().constData());
            return {};
        }
        const QImage image(png);
        return image.isNull() ? image : image.copy(0, 0, image.width(), 49);
    }

private Q_SLOTS:
    void loadSyncExitUnload()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // Two rows go in and one must be left after DBSync. The second round starts from that one
        // row and must still end with one.
        tests::TestDatabase::run(db.host(), "insert into korva.korva_session (name, c_value, n_value) "
                                            "values ('*BDE*LANGUAGE', '3', 1), ('OUTRO', 'x', 2)");
        // The second round shows that the module can be loaded and used again in the same process
        // after LibExit and unload.
        for (int round = 0; round < 2; ++round) {
            QLibrary library(kModule);
            QVERIFY2(library.load(), qPrintable(library.errorString()));
            // resolve() returns an untyped pointer, so the signatures written here must match the
            // module's exports; the compiler can't check them.
            auto dbSync = reinterpret_cast<void (*)(void *, void *, void *)>(library.resolve("DBSync"));
            auto show = reinterpret_cast<void (*)(void *, bool)>(library.resolve("Ex_F_RDemonstrativoResultadoExercicio"));
            auto libExit = reinterpret_cast<void (*)()>(library.resolve("LibExit"));
            QVERIFY(dbSync && show && libExit);

            int notAConnection = 0;
            bool refused = false;
            try {
                // The address of a plain int stands in for the connection: the module must refuse
                // it with an exception that crosses the library boundary and names the connection.
                dbSync(nullptr, &notAConnection, nullptr);
            } catch (const std::exception &e) {
                refused = QString::fromUtf8(e.what()).contains(QString::fromUtf8("conexão"));
            }
            QVERIFY(refused);

            dbSync(nullptr, db.handle(), nullptr);
            QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.korva_session").value(0).toInt(), 1);
            libExit();
            QVERIFY(library.unload());
            // The connection belongs to the test, so neither LibExit nor the unload may close it.
            QVERIFY(db.host().isOpen());
        }
    }

    void hostProgram_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("synchronises") << QStringList{"--company", "1", "--language", "3", "--set", "X=1", "--no-form"}
                                      << 0 << "";
        // hostProgram already passes a valid --module before these arguments, so this row relies
        // on the later one winning.
        QTest::newRow("module missing") << QStringList{"--module", "/nonexistent/libdre.so"} << 1
                                        << QString::fromUtf8("não foi possível carregar o módulo");
        QTest::newRow("bad setting") << QStringList{"--set", "SEMIGUAL"} << 2 << QString::fromUtf8("parâmetro inválido");
    }
    void hostProgram()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        QProcess host;
        host.start(kHost, QStringList{"--db", db.conninfo(), "--module", kModule} + args);
        QVERIFY(host.waitForFinished(60000));
        const QString err = QString::fromUtf8(host.readAllStandardError());
        QCOMPARE(host.exitCode(), exitCode);
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    // The main job's form: filled in as a user would type it, pictured, closed.
    void filledFormPicture()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("form.png"));
        QProcess host;
        host.start(kHost, {"--db", db.conninfo(), "--module", kModule, "--modal", "--fill", "Edt_DataInicial=01/01/2026",
                           "--fill", "MemoEmpresa=1\\n2", "--shot", png});
        QVERIFY(host.waitForFinished(60000));
        QVERIFY2(host.exitCode() == 0, qPrintable(QString::fromUtf8(host.readAllStandardError())));
        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 622);
    }

    // A setting's value carries its line breaks and "=" as they are, through the host's session
    // rows into the module: it never becomes another setting. Here it would switch the form to
    // English; the toolbar of the form shows which language it speaks.
    void settingValuesStayOneSetting_data()
    {
        QTest::addColumn<QString>("set");
        QTest::newRow("CR LF") << QStringLiteral("OBS=nota\r\nLANGUAGE=3");
        QTest::newRow("LF") << QStringLiteral("OBS=nota\nLANGUAGE=3");
        QTest::newRow("CR") << QStringLiteral("OBS=nota\rLANGUAGE=3");
        QTest::newRow("CR LF at both ends") << QStringLiteral("OBS=\r\nLANGUAGE=3\r\n");
        // Only the first "=" separates: the name is OBS and the value LANGUAGE=3.
        QTest::newRow("'=' in the value") << QStringLiteral("OBS=LANGUAGE=3");
    }
    void settingValuesStayOneSetting()
    {
        QFETCH(QString, set);
        if (!m_settingsDb) {
            m_settingsDb = std::make_unique<tests::TestDatabase>();
            REQUIRE_DATABASE(*m_settingsDb);
            m_portuguese = toolbarOf({});
            m_english = toolbarOf({"--language", "3"});
            QVERIFY(!m_portuguese.isNull() && !m_english.isNull());
            // If both languages gave the same strip, the comparison below would pass without
            // proving anything.
            QVERIFY2(m_portuguese != m_english, "the toolbar does not show the language");
        }
        // Later rows skip the block above because the pointer is already set, so the database is
        // checked again here.
        REQUIRE_DATABASE(*m_settingsDb);
        const QImage toolbar = toolbarOf({"--set", set});
        QVERIFY(!toolbar.isNull());
        QVERIFY2(toolbar == m_portuguese, "a setting's value switched the form's language");
        // No session row may outlive the host runs made on this database.
        QCOMPARE(tests::TestDatabase::run(m_settingsDb->host(), "select count(*) from korva.korva_session").value(0).toInt(), 0);
    }
    void cleanupTestCase() { m_settingsDb.reset(); }

    void hostProgramWithoutServer()
    {
        QProcess host;
        // libpq takes a host that starts with a slash as a socket directory, so the connection
        // fails without a network or a name lookup.
        host.start(kHost, {"--db", "host=/nonexistent port=1 dbname=x user=korva", "--module", kModule});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(QString::fromUtf8(host.readAllStandardError()).contains(QString::fromUtf8("não foi possível conectar")));
    }
};

QTEST_MAIN(tst_KorvaHost)
#include "tst_korvahost.moc"
