#include "module/data/tdatamodule_library.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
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
        QCOMPARE(dm.siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(dm.siLangDispatcher_Main->languageNames(),
                 (QStringList{"Portuguese", "Spanish", "English"}));
    }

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
    // A connection the module opens by itself activates the suite's role, sets the
    // national-language settings and makes DEFAULT COMPANY current.
    void defaultCompany()
    {
        QFETCH(QStringList, params);
        QFETCH(int, company);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        qputenv("KORVA_DRE_DB", db.conninfo().toUtf8());
        TDataModule_Library dm;
        qunsetenv("KORVA_DRE_DB");
        dm.Database1.setParams(params);
        Query q;
        q.setSql("select korva.pkg_korva_get_empresa() as empresa, current_user as papel, session_user as usuario,"
                 " current_setting('korva.nls_numeric_characters') as nls from dual");
        q.open();
        QCOMPARE(int(q.field("empresa").asInteger()), company);
        QCOMPARE(q.field("papel").asText(), QStringLiteral("korva_user"));
        QCOMPARE(q.field("usuario").asText(), QStringLiteral("korva"));
        QCOMPARE(q.field("nls").asText(), QStringLiteral(",."));
    }

    void wrongRolePasswordStopsTheAfterConnectSteps()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        const QByteArray saved = qgetenv("KORVA_ROLE_PASSWORD");
        qputenv("KORVA_ROLE_PASSWORD", "WRONGPASSWORD0000000000000000");
        qputenv("KORVA_DRE_DB", db.conninfo().toUtf8());
        TDataModule_Library dm;
        qputenv("KORVA_ROLE_PASSWORD", saved);
        qunsetenv("KORVA_DRE_DB");
        Query q;
        q.setSql("select 1");
        try {
            q.open();
            QFAIL("connected with a wrong role password");
        } catch (const platform::db::DatabaseError &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("senha inválida")), qPrintable(e.message()));
            QVERIFY(!e.message().contains("WRONGPASSWORD"));
        }
    }

    void setEmpresa()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        TDataModule_Library dm;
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
        QVERIFY(QDir(dir.path()).mkdir("traducaocomponentes.ini"));
        QStringList failures;
        platform::app::ModuleApplication::instance().setFailureHandler(
            [&failures](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
        {
            TDataModule_Library dm;
            QVERIFY(!dm.cxLocalizer->isActive());
        }
        platform::app::ModuleApplication::instance().setFailureHandler({});
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains("traducaocomponentes.ini"));
        qunsetenv("KORVA_TRANSLATION_DIR");
    }
};

QTEST_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
