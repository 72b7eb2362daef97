/*
 * Drives the module through the calls its host makes: start-up, DBSync with a connection handle,
 * the report opener and LibExit. Each test row runs between init(), which starts the module, and
 * cleanup(), which unloads it, so a test that calls LibExit itself has to start the module again
 * before returning. Database tests write settings through the host's connection, pass its handle
 * to DBSync and read the outcome from the global DataModule_Library. A modal window blocks the
 * call that opens it, so a polling timer is armed beforehand to answer it and record what it saw.
 */
#include "module/data/sessionhelpers.h"
#include "module/data/tdatamodule_library.h"
#include "module/host/modulehost.h"
#include "module/host/modulesingletons.h"
#include "module/search/tf_pesquisaglobal.h"
#include "module/search/tf_pesquisaglobal2.h"
#include "module/search/tf_pesquisaglobal5.h"
#include "module/search/tf_pesquisaglobal5report.h"
#include "module/reports/income_statement/windows/tf_rdemonstrativoresultadoexercicio.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/databaseerror.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace module::host;

namespace {
// The members follow the columns name, c_value and n_value. The order is stored explicitly, so a
// row list can be inserted in one sequence and expected back in another.
struct SessionRow { QString name; QString value; int order; };
}
// The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<SessionRow>)

class tst_ModuleHost : public QObject
{
    Q_OBJECT

    // Closes the next modal window: a message box is answered with OK and its text kept; the
    // report form is closed and noted.
    QStringList m_boxes;
    // Counts report forms met as the active modal window. A form opened non-modally never adds to
    // it.
    int m_formsShown = 0;
    void closeNextModal()
    {
        // Polls, since creating the form lets queued events run before anything is modal.
        auto *timer = new QTimer(this);
        // The callback fires inside the window's own event loop, which is how it can act while the
        // call under test is still blocked.
        connect(timer, &QTimer::timeout, this, [this, timer] {
            QWidget *modal = QApplication::activeModalWidget();
            // Tested before QDialog because a message box is a QDialog too and would otherwise be
            // rejected with its text lost.
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                m_boxes << box->text();
                box->accept();
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                // Other dialogs are closed as well but not counted, so the counter stands for the
                // report form alone.
                if (dialog->objectName() == QLatin1String("F_RDemonstrativoResultadoExercicio"))
                    ++m_formsShown;
                dialog->reject();
            } else {
                // Nothing is modal yet, so the timer stays alive and tries again on its next tick.
                return;
            }
            // One armed timer answers one window. It is deleted later, not at once, because its
            // own signal is still being delivered.
            timer->deleteLater();
        });
        timer->start(20);
        // Ends the polling when no modal window turns up, as in the non-modal row. The timer is
        // also the receiver, so this shot is dropped if the timer has already gone.
        QTimer::singleShot(5000, timer, &QTimer::deleteLater);
    }

private Q_SLOTS:
    // Qt Test calls this before every data row, not just once per test function, so no row sees
    // the parameters, boxes or forms of the one before.
    void init()
    {
        startUp();
        m_boxes.clear();
        m_formsShown = 0;
    }
    void cleanup()
    {
        // An empty function replaces the clock a row may have installed, so that a shifted time
        // does not carry over into the next row.
        setLocalClock({});
        // Also frees the non-modal report forms that some tests leave open.
        LibExit();
        QVERIFY(!DataModule_Library);
    }

    // Start-up creates the four search dialogs hidden, in their order, before the message window
    // and the data module; LibExit frees every one of them.
    void searchDialogsLiveFromStartUpToLibExit()
    {
        // Guarded pointers are taken while the dialogs live. They turn null on deletion, so the
        // check after LibExit reads no dangling address.
        const QList<QPointer<QWidget>> dialogs{module::search::F_PesquisaGlobal.data(),
                                               module::search::F_PesquisaGlobal2.data(),
                                               module::search::F_PesquisaGlobal5.data(),
                                               module::search::F_PesquisaGlobal5Report.data()};
        const QStringList names{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report"};
        for (int i = 0; i < dialogs.size(); ++i) {
            QVERIFY2(dialogs.at(i), qPrintable(names.at(i)));
            QCOMPARE(dialogs.at(i)->objectName(), names.at(i));
            QVERIFY(!dialogs.at(i)->isVisible());
        }
        LibExit();
        for (const QPointer<QWidget> &dialog : dialogs)
            QVERIFY(!dialog);
        // The guarded copies show that the widgets died; this shows that the module's own global
        // no longer points at one.
        QVERIFY(!module::search::F_PesquisaGlobal5Report);
        startUp(); // for cleanup()
    }

    // Each row gives the session rows to insert, the parameter list they must produce and the
    // language that follows. The prefix is cut from the name and the value joined with "=", so
    // "*BDE*LANGUAGE" with "3" gives "LANGUAGE=3". Language 1 is the result whenever no usable
    // value is found.
    void sessionRowsBecomeTheParameterList_data()
    {
        QTest::addColumn<QList<SessionRow>>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");

        QTest::newRow("no rows") << QList<SessionRow>{} << QStringList{} << 1;
        QTest::newRow("English") << QList<SessionRow>{{"*BDE*LANGUAGE", "3", 1}} << QStringList{"LANGUAGE=3"} << 3;
        // The key is matched without regard to case, yet the list keeps the spelling it came with.
        QTest::newRow("Spanish, case of the key") << QList<SessionRow>{{"*BDE*language", "2", 1}}
                                                  << QStringList{"language=2"} << 2;
        // The value has to be a number as a whole: "3x" is kept in the list but selects language
        // 1, not 3.
        QTest::newRow("letters after the digits") << QList<SessionRow>{{"*BDE*LANGUAGE", "3x", 1}}
                                                  << QStringList{"LANGUAGE=3x"} << 1;
        QTest::newRow("empty value") << QList<SessionRow>{{"*BDE*LANGUAGE", "", 1}} << QStringList{"LANGUAGE="} << 1;
        QTest::newRow("out of range") << QList<SessionRow>{{"*BDE*LANGUAGE", "9", 1}} << QStringList{"LANGUAGE=9"} << 1;
        // Every occurrence of the prefix is removed, not just the leading one: "DEFAULT" and "
        // COMPANY" join up as "DEFAULT COMPANY".
        QTest::newRow("prefix inside the name too")
            << QList<SessionRow>{{"*BDE*DEFAULT*BDE* COMPANY", "4", 1}} << QStringList{"DEFAULT COMPANY=4"} << 1;
        // Inserted as 20, 10, 15 and read as 10, 15, 20. The first LANGUAGE in that order has the
        // value 3, so the later 2 stays in the list without effect.
        QTest::newRow("n_value order, duplicates kept, first wins")
            << QList<SessionRow>{{"*BDE*LANGUAGE", "2", 20}, {"*BDE*LANGUAGE", "3", 10}, {"*BDE*USER NAME", "ana", 15}}
            << QStringList{"LANGUAGE=3", "USER NAME=ana", "LANGUAGE=2"} << 3;
        // A row is one line whatever its value holds: a line break and what follows it stay in
        // the value, and can never be read as another setting.
        QTest::newRow("CR LF in a value")
            << QList<SessionRow>{{"*BDE*OBS", "nota\r\nLANGUAGE=3", 1}} << QStringList{"OBS=nota\r\nLANGUAGE=3"} << 1;
        // The genuine LANGUAGE row decides the language, 2, although the text "LANGUAGE=3" comes
        // earlier inside the OBS value.
        QTest::newRow("LF in a value")
            << QList<SessionRow>{{"*BDE*OBS", "nota\nLANGUAGE=3", 1}, {"*BDE*LANGUAGE", "2", 2}}
            << QStringList{"OBS=nota\nLANGUAGE=3", "LANGUAGE=2"} << 2;
        QTest::newRow("CR in a value")
            << QList<SessionRow>{{"*BDE*OBS", "\rLANGUAGE=3\r", 1}} << QStringList{"OBS=\rLANGUAGE=3\r"} << 1;
        // The name ends at the first "=", so this entry is OBS with the value "LANGUAGE=3" and the
        // language stays 1.
        QTest::newRow("'=' in a value")
            << QList<SessionRow>{{"*BDE*OBS", "LANGUAGE=3", 1}} << QStringList{"OBS=LANGUAGE=3"} << 1;
        // The whole text before "=" is the name, line break included, so it does not match
        // LANGUAGE.
        QTest::newRow("line break in a name")
            << QList<SessionRow>{{"*BDE*OBS\r\nLANGUAGE", "3", 1}} << QStringList{"OBS\r\nLANGUAGE=3"} << 1;
        // A name holding "=" would be read as the name before it: such a row is left out.
        QTest::newRow("'=' in a name")
            << QList<SessionRow>{{"*BDE*LANGUAGE=3 OBS", "x", 1}, {"*BDE*X", "1", 2}} << QStringList{"X=1"} << 1;
        // Unlike the key, the prefix is case-sensitive: the "*bde*" row is ignored and the
        // language comes from the third row.
        QTest::newRow("other rows are not ours")
            << QList<SessionRow>{{"OTHER", "x", 1}, {"*bde*LANGUAGE", "3", 2}, {"*BDE*LANGUAGE", "2", 3}}
            << QStringList{"LANGUAGE=2"} << 2;
    }
    void sessionRowsBecomeTheParameterList()
    {
        QFETCH(QList<SessionRow>, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        for (const SessionRow &row : rows)
            tests::TestDatabase::run(db.host(), "insert into korva.korva_session (name, c_value, n_value) values (?, ?, ?)",
                                     {row.name, row.value, row.order});
        DBSync(nullptr, db.handle(), nullptr);
        QCOMPARE(DataModule_Library->Database1.params(), params);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), language);
        QVERIFY(DataModule_Library->Database1.isAdopted());
        QVERIFY(platform::app::ModuleApplication::instance().hasMainWindow());
        // Only the exchange's rows are consumed.
        const int left = tests::TestDatabase::run(db.host(), "select count(*) from korva.korva_session "
                                                             "where name like '*BDE*%'").value(0).toInt();
        QCOMPARE(left, 0);
        QCOMPARE(module::data::GetUsuario(), QStringLiteral("korva")); // queries run in the host's session

        // A second call finds no rows: empty list, language back to 1.
        DBSync(nullptr, db.handle(), nullptr);
        QCOMPARE(DataModule_Library->Database1.params(), QStringList{});
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    }

    // Where the host cannot write rows (a standby; here a session the server keeps read-only) it
    // hands its settings over as custom settings of the session: they become the parameter list
    // in their order, nothing is written, and a second call finds none.
    void settingsHandedOverWithoutRows()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // The numeric suffix sets the order: 2 comes before 10, where a text sort would put 10
        // first. The entry without "=" is dropped, and a second "=" stays in the value. Passing
        // false makes each setting last for the session instead of ending with its transaction.
        tests::TestDatabase::run(db.host(), "select set_config('korva.parametro_10', 'USER NAME=ana=b', false),"
                                            " set_config('korva.parametro_2', 'LANGUAGE=3', false),"
                                            " set_config('korva.parametro_3', 'sem sinal de igual', false)");
        // From here an ordinary write in this session fails, so a DBSync that tried to insert or
        // delete rows would raise an error.
        tests::TestDatabase::run(db.host(), "set default_transaction_read_only = on");
        DBSync(nullptr, db.handle(), nullptr);
        QCOMPARE(DataModule_Library->Database1.params(), (QStringList{"LANGUAGE=3", "USER NAME=ana=b"}));
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
        DBSync(nullptr, db.handle(), nullptr);
        QCOMPARE(DataModule_Library->Database1.params(), QStringList{});
        tests::TestDatabase::run(db.host(), "set default_transaction_read_only = off");
    }

    void failingStepsEndTheCall()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        // Its address is not null but is no connection handle, so the call has to fail on the
        // handle itself.
        int garbage = 0;
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, DBSync(nullptr, &garbage, nullptr));
        // The failed call ended before the parameter list was replaced, so the start-up defaults
        // are still there.
        QCOMPARE(DataModule_Library->Database1.params(), module::data::TDataModule_Library::defaultParams());

        // A missing server object: the session rows cannot be read.
        tests::TestDatabase::run(db.host(), "insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
        db.admin("alter view korva.korva_session rename to korva_session_old");
        // Caught by hand because the message must be inspected: it has to name the object that
        // could not be read.
        try {
            DBSync(nullptr, db.handle(), nullptr);
            QFAIL("no failure");
        } catch (const platform::db::DatabaseError &e) {
            QVERIFY2(e.message().contains("korva_session"), qPrintable(e.message()));
        }
        // The inserted row asks for language 3, but the read failed before it could take effect.
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
        // The connection belongs to the host, and a failed DBSync must leave it open.
        QVERIFY(db.host().isOpen());
    }

    // The limit is inclusive in both directions: 10800 seconds apart still agrees, 10801 does not.
    void clocks_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("agree");
        QTest::newRow("same") << qint64(0) << true;
        QTest::newRow("exactly 3 h ahead") << qint64(3 * 3600) << true;
        QTest::newRow("exactly 3 h behind") << qint64(-3 * 3600) << true;
        QTest::newRow("3 h 1 s ahead") << qint64(3 * 3600 + 1) << false;
        QTest::newRow("3 h 1 s behind") << qint64(-3 * 3600 - 1) << false;
    }
    void clocks()
    {
        QFETCH(qint64, offset);
        QFETCH(bool, agree);
        const QDateTime server(QDate(2026, 6, 1), QTime(12, 0));
        QCOMPARE(clocksAgree(server, server.addSecs(offset)), agree);
    }

    // A warning needs both a modal call and clocks more than three hours apart. The last row has
    // the gap without the modal call and expects none.
    void modalCallWarnsWhenTheClocksDisagree_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("warned");
        QTest::newRow("modal, a day apart") << qint64(86400) << true << true;
        QTest::newRow("modal, 3 h 1 s behind") << qint64(-3 * 3600 - 1) << true << true;
        QTest::newRow("modal, exactly 3 h ahead") << qint64(3 * 3600) << true << false;
        QTest::newRow("modal, in step") << qint64(0) << true << false;
        QTest::newRow("not modal, a day apart") << qint64(86400) << false << false;
    }
    void modalCallWarnsWhenTheClocksDisagree()
    {
        QFETCH(qint64, offset);
        QFETCH(bool, modal);
        QFETCH(bool, warned);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        DBSync(nullptr, db.handle(), nullptr);
        // Read after DBSync, which gives the module the connection this query needs.
        const QDateTime server = module::data::GetDataHoraServidor();
        // The local clock stands still at this instant plus the offset. The captures are copies
        // because the function is called after this statement. Time passing on the server narrows
        // a lead and widens a lag, so a lead of exactly three hours stays within the limit.
        setLocalClock([server, offset] { return server.addSecs(offset); });
        // Armed before the call, since a modal call returns only once its window has been closed.
        closeNextModal();
        Ex_F_RDemonstrativoResultadoExercicio(nullptr, modal);
        QApplication::processEvents();
        QCOMPARE(m_boxes.isEmpty(), !warned);
        if (warned)
            QCOMPARE(m_boxes.first(), QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
        using module::reports::income_statement::F_RDemonstrativoResultadoExercicio;
        if (modal) {
            // The modal form is shown only when the clocks agree, and freed either way.
            QCOMPARE(m_formsShown, warned ? 0 : 1);
            QVERIFY(!F_RDemonstrativoResultadoExercicio);
        } else {
            // The non-modal form outlives the call that opened it.
            QVERIFY(F_RDemonstrativoResultadoExercicio);
            QVERIFY(F_RDemonstrativoResultadoExercicio->isVisible());
        }
    }

    void nonModalCallsKeepEveryForm()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        DBSync(nullptr, db.handle(), nullptr);
        using module::reports::income_statement::F_RDemonstrativoResultadoExercicio;
        Ex_F_RDemonstrativoResultadoExercicio(nullptr, false);
        // The global follows the newest form only, so the first one is tracked here before the
        // second call replaces it.
        QPointer<QDialog> first = F_RDemonstrativoResultadoExercicio.data();
        Ex_F_RDemonstrativoResultadoExercicio(nullptr, false);
        QVERIFY(first);
        QVERIFY(F_RDemonstrativoResultadoExercicio.data() != first.data());
        QVERIFY(first->isVisible() && F_RDemonstrativoResultadoExercicio->isVisible());
        // Must free the first form too, although the global no longer points at it.
        LibExit();
        QVERIFY(!first);
        startUp();
    }

    void dbSyncClosesTheOpenFormsDatasets()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        DBSync(nullptr, db.handle(), nullptr);
        Ex_F_RDemonstrativoResultadoExercicio(nullptr, false);
        using module::reports::income_statement::F_RDemonstrativoResultadoExercicio;
        // Establishes that the dataset was open, without which the closing check below would prove
        // nothing.
        QVERIFY(F_RDemonstrativoResultadoExercicio->Q_Empresa.isOpen());
        DBSync(nullptr, db.handle(), nullptr);
        QVERIFY(!F_RDemonstrativoResultadoExercicio->Q_Empresa.isOpen());
    }

    void shortDateFormat()
    {
        // The qualification is needed: inside the class the bare name means this slot, not the
        // module's function.
        QCOMPARE(module::host::shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    }
};

QTEST_MAIN(tst_ModuleHost)
#include "tst_modulehost.moc"
