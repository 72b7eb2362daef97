// The module as the host program sees it: a shared library loaded at run time, three C exports.
#include "tests/support/testdatabase.h"

#include <QLibrary>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

namespace {
const QString kModule = QStringLiteral(KORVA_MODULE_PATH);
const QString kHost = QStringLiteral(KORVA_HOST_PATH);
}

class tst_KorvaHost : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadSyncExitUnload()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::TestDatabase::run(db.host(), "insert into korva.korva_session (name, c_value, n_value) "
                                            "values ('*BDE*LANGUAGE', '3', 1), ('OUTRO', 'x', 2)");
        for (int round = 0; round < 2; ++round) {
            QLibrary library(kModule);
            QVERIFY2(library.load(), qPrintable(library.errorString()));
            auto dbSync = reinterpret_cast<void (*)(void *, void *, void *)>(library.resolve("DBSync"));
            auto show = reinterpret_cast<void (*)(void *, bool)>(library.resolve("Ex_F_RDemonstrativoResultadoExercicio"));
            auto libExit = reinterpret_cast<void (*)()>(library.resolve("LibExit"));
            QVERIFY(dbSync && show && libExit);

            int notAConnection = 0;
            bool refused = false;
            try {
                dbSync(nullptr, &notAConnection, nullptr);
            } catch (const std::exception &e) {
                refused = QString::fromUtf8(e.what()).contains(QString::fromUtf8("conexão"));
            }
            QVERIFY(refused);

            dbSync(nullptr, db.handle(), nullptr);
            QCOMPARE(tests::TestDatabase::run(db.host(), "select count(*) from korva.korva_session").value(0).toInt(), 1);
            libExit();
            QVERIFY(library.unload());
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

    void hostProgramWithoutServer()
    {
        QProcess host;
        host.start(kHost, {"--db", "host=/nonexistent port=1 dbname=x user=korva", "--module", kModule});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(QString::fromUtf8(host.readAllStandardError()).contains(QString::fromUtf8("não foi possível conectar")));
    }
};

QTEST_MAIN(tst_KorvaHost)
#include "tst_korvahost.moc"
