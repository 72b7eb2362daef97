/*
 * Drives the failure dialog against a real test database and checks both what the user sees and
 * what is left in the tables. A failure is raised in a window's close click, passed straight to
 * Translate, or given to the application's handler. While the modal window blocks that call, a
 * ModalWatch callback inspects and closes it, and the assertions follow once the call returns. The
 * tests share one database, one connection and one F_Erro, all built in initTestCase, so init
 * empties the tables before each test and any altered grant or function is put back by a scope
 * guard.
 */
#include "module/errors/textototal.h"
#include "platform/db/resultmodel.h"
#include "module/errors/tf_erro.h"
#include "module/errors/tf_processarcontabilizacaoinconsistencia.h"
#include "module/forms/tf_single_form5.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/module/errors/modalwatch.h"
#include "tests/support/testdatabase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace module::errors;
using platform::app::Failure;
using platform::app::ModuleApplication;

namespace {

// A module window whose close button fails the way the test wants; the base runs the click
// through the guard, so the failure travels the way every failure of a window does.
class FailingForm : public module::forms::TF_Single_Form5
{
public:
    // Set this before the button is clicked: calling an empty std::function throws
    // std::bad_function_call instead of the failure under test.
    std::function<void()> action;
    void B_SairClick(QObject *) override { action(); }
};

// Takes text whose lines end in a bare LF, so "a\nb" becomes "a\r\nb". Text that already has CR LF
// would come out with a doubled CR.
QString crlf(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Adds line breaks only around the two texts, not inside them, so callers convert each one with
// crlf first. Two empty texts still give both headings.
QString expectedClipboard(const QString &shown, const QString &technical)
{
    return QStringLiteral("****** Mensagem Exibida ******\r\n") + shown + QStringLiteral("\r\n\r\n")
         + QStringLiteral("****** Mensagem Técnica ******\r\n") + technical + QStringLiteral("\r\n");
}

} // namespace

class tst_TF_Erro : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Works on the handle that belongs to m_db, so it must go first. Being declared after m_db, it
    // is also destroyed before it.
    std::unique_ptr<platform::db::Connection> m_connection;

    // The insert names no session column, so the session a row belongs to is settled by the
    // database from the connection passed in. That is how a test plants rows for another user. Key
    // and document are fixed; rows differ in the four arguments.
    void pendente(const QSqlDatabase &session, int empresa, const QString &data, const QString &especie,
                  const QString &descricao)
    {
        tests::TestDatabase::run(session,
            "insert into korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)"
            " values (?, ?::timestamp, 10, ?, 'DOC-1', ?)", {empresa, data, especie, descricao});
    }
    // The query has no session filter, yet the listing test expects 0 through the host and 1
    // through the other session at the same moment. The answer therefore depends on the session
    // passed.
    int publicadas(const QSqlDatabase &session)
    {
        return tests::TestDatabase::run(session, "select count(*) from korva_fis.inconsistencia_contabilizacao")
            .value(0).toInt();
    }
    // Filters on the host's own session, so pending rows planted through another session do not
    // count.
    int pendentes()
    {
        return tests::TestDatabase::run(m_db->host(),
            "select count(*) from korva_fis.inconsistencia_pendente where sessao = korva.sessao_atual()")
            .value(0).toInt();
    }
    // What the server was asked to delete, in order: recording empties the pending rows, clearing
    // empties them again and then the published records.
    QString limpezas()
    {
        // string_agg over no rows yields null; coalesce turns it into an empty string, which is
        // what a test expecting no deletes compares with. Ordering by id keeps the order in which
        // the deletes ran.
        return m_db->adminValue("select coalesce(string_agg(tabela, ',' order by id), '') from public.limpezas").toString();
    }
    // Three entries, one for each delete statement. The same string is expected when there was
    // nothing to delete, because the triggers fire per statement and not per row.
    static QString kLimpezaCompleta()
    {
        return QStringLiteral("inconsistencia_pendente,inconsistencia_pendente,inconsistencia_contabilizacao_sessao");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        m_db->admin("create table public.limpezas (id bigint generated always as identity, tabela text)");
        // Security definer runs the insert with the rights of the function's owner, so the session
        // that deletes needs no grant on the log table. The null return is harmless, since the
        // result of an after-statement trigger is ignored.
        m_db->admin("create function public.registra_limpeza() returns trigger language plpgsql security definer as"
                    " $$ begin insert into public.limpezas (tabela) values (tg_table_name); return null; end $$");
        // A statement trigger fires once per delete even if no row matches, so the log shows what
        // was asked for and not how much was removed.
        m_db->admin("create trigger limpeza after delete on korva_fis.inconsistencia_pendente"
                    " for each statement execute function public.registra_limpeza()");
        m_db->admin("create trigger limpeza after delete on korva_fis.inconsistencia_contabilizacao_sessao"
                    " for each statement execute function public.registra_limpeza()");
        F_Erro = ModuleApplication::instance().own(new TF_Erro);
        installAsFailureHandler(F_Erro);
    }
    void cleanupTestCase()
    {
        // Teardown runs opposite to setup: first the application that was given F_Erro, then the
        // connection on the borrowed handle, and the database last.
        ModuleApplication::shutdown();
        m_connection.reset();
        m_db.reset();
    }
    void init()
    {
        m_db->admin("delete from korva_fis.inconsistencia_pendente");
        m_db->admin("delete from korva_fis.inconsistencia_contabilizacao_sessao");
        // Must follow the two deletes above, since they fire the triggers and write to this log
        // themselves. In the other order each test would start with two entries.
        m_db->admin("delete from public.limpezas");
        // Text found later can then only come from the copy made during the test.
        QGuiApplication::clipboard()->clear();
    }

    // The click runs the query, its error leaves B_SairClick, and the installed handler shows
    // F_Erro. mouseClick returns only when that dialog has closed.
    void ordinaryFailureFromAWindow()
    {
        FailingForm form;
        form.action = [] {
            platform::db::Query query;
            query.setSql(QStringLiteral("select 1/0 as valor from dual"));
            query.open();
        };
        form.show();
        form.move(200, 150);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QString memo, clipboard;
        bool closedByEnter = false;
        QPoint shownAt;
        // Runs inside the click below while the dialog is open, so what it reads goes into locals
        // and is compared afterwards.
        tests::ModalWatch watch([&](QWidget *window) {
            QCOMPARE(window, F_Erro.data());
            shownAt = F_Erro->frameGeometry().center();
            QVERIFY(F_Erro->Memo1->isReadOnly());
            memo = F_Erro->Memo1Text();
            F_Erro->Copiarinformaestcnicas1->trigger();
            clipboard = QGuiApplication::clipboard()->text();
            // Offscreen there is no window manager to activate what is shown.
            F_Erro->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(F_Erro));
            // The key goes to the memo, not to a button: Enter must close the dialog even with the
            // focus in the text, which is read-only and has no use for a line break.
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
            closedByEnter = !F_Erro->isVisible();
        });
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);

        QCOMPARE(watch.seen(), QStringList{QStringLiteral("F_Erro")});
        QVERIFY(closedByEnter);
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
        QCOMPARE(memo, QStringLiteral("Divisão por zero nos dados: um valor usado como divisor está zerado. "
                                      "Verifique os valores cadastrados."));
        QVERIFY2(F_Erro->sMensagemTecnica.contains(QStringLiteral("division by zero")), qPrintable(F_Erro->sMensagemTecnica));
        // The server's message breaks its lines with a bare LF; the clipboard has CR LF throughout.
        QVERIFY(F_Erro->sMensagemTecnica.contains(u'\n'));
        // The memo's text is taken as shown, while the technical message is stored with its
        // original LF and has to be converted for the comparison.
        QCOMPARE(clipboard, expectedClipboard(memo, crlf(F_Erro->sMensagemTecnica)));
        QVERIFY(form.isVisible()); // the failure ended the handler, not the window
        // Over the window whose action failed.
        QVERIFY2((shownAt - form.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(shownAt.x()).arg(shownAt.y())));
    }

    // Each row must survive unchanged apart from its line breaks. The empty row also shows that a
    // failure without text still opens the dialog.
    void messageShownAndCopiedWhole_data()
    {
        QTest::addColumn<QString>("message");
        QStringList lines;
        // Both %1 marks take the same number, padded to four digits: 7 gives "Linha 0007" and
        // "1.1.2.0007". At 81 characters a line, 160 lines come to about 13,000, well above the
        // size required below.
        for (int i = 1; i <= 160; ++i)
            lines << QStringLiteral("Linha %1 do relatório técnico: conta 1.1.2.%1 sem contrapartida, ação revisão").arg(i, 4, 10, QChar(u'0'));
        const QString longo = lines.join(u'\n');
        QVERIFY(longo.toUtf8().size() > 8000);
        QTest::newRow("empty") << QString();
        QTest::newRow("several kilobytes, many lines") << longo;
        QTest::newRow("outside Latin-1") << QStringLiteral("Falha: 漢字 Ωμέγα ☃ 😀 “aspas” — fim");
        QTest::newRow("no-break space, tab and blank lines") << QStringLiteral("valor\u00a0R$\t10\n\n\nfim ");
        // The upper-case marker leads to the inconsistency listing. Expecting F_Erro for this row
        // pins that the match is case-sensitive.
        QTest::newRow("marker in lower case") << QStringLiteral("erro ctb_online no lote 7");
    }
    void messageShownAndCopiedWhole()
    {
        QFETCH(QString, message);
        FailingForm form;
        form.action = [&] { throw Failure(message); };
        QString memo, clipboard;
        tests::ModalWatch watch([&](QWidget *) {
            memo = F_Erro->Memo1Text();
            F_Erro->Copiarinformaestcnicas1->trigger();
            clipboard = QGuiApplication::clipboard()->text();
            QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        });
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);

        QCOMPARE(watch.seen(), QStringList{QStringLiteral("F_Erro")});
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
        // The stored message keeps the exact text that was thrown; conversion to CR LF happens
        // only on the way to the memo and the clipboard.
        QCOMPARE(F_Erro->sMensagemTecnica, message);
        QCOMPARE(memo, crlf(message));
        // The technical message too, whatever line breaks it came with, is copied with CR LF.
        QCOMPARE(clipboard, expectedClipboard(crlf(message), crlf(message)));
    }

    // A QDialog rejects on Escape by default, so this holds only while TF_Erro prevents it. The
    // button click afterwards is needed because Translate does not return until the dialog closes.
    void escapeDoesNotClose()
    {
        bool stillOpen = false;
        tests::ModalWatch watch([&](QWidget *) {
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape);
            stillOpen = F_Erro->isVisible();
            QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        });
        F_Erro->Translate(nullptr, Failure(QStringLiteral("qualquer")));
        QVERIFY(stillOpen);
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
    }

    void failureWhileAskingForTheWording()
    {
        {
            // The inner scope ends this watch before the later ones start, so each records only
            // its own windows.
            tests::ModalWatch watch;
            F_Erro->Translate(nullptr, Failure(QStringLiteral("anterior")));
        }
        const QString before = F_Erro->Memo1Text();
        QCOMPARE(before, QStringLiteral("anterior"));

        // The shown wording is fetched through this database function. Renaming it makes the
        // lookup fail while the rest of the connection keeps working.
        m_db->admin("alter function korva.pkg_erro_mensagem_erro(text) rename to pkg_erro_mensagem_erro_fora");
        // A failed check returns from the test at once; the guard still restores the name, without
        // which each later failure dialog would break too.
        const auto restore = qScopeGuard([this] {
            m_db->admin("alter function korva.pkg_erro_mensagem_erro_fora(text) rename to pkg_erro_mensagem_erro");
        });

        {
            tests::ModalWatch watch;
            QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError,
                                     F_Erro->Translate(nullptr, Failure(QStringLiteral("nova falha"))));
            QCOMPARE(watch.seen(), QStringList());
        }
        // Shows the order inside Translate: the technical message is stored first, then the
        // wording is requested, and the memo is filled last. A failed lookup therefore leaves the
        // new technical message beside the old memo text.
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("nova falha"));
        QCOMPARE(F_Erro->Memo1Text(), before);

        // Through the application, the user gets to read the new failure, not the first one.
        QString shown;
        tests::ModalWatch box([&](QWidget *window) {
            if (auto *message = qobject_cast<QMessageBox *>(window))
                shown = message->text();
        });
        ModuleApplication::instance().handleFailure(nullptr, std::make_exception_ptr(Failure(QStringLiteral("nova falha"))));
        QCOMPARE(box.seen().size(), 1);
        QVERIFY2(shown.contains(QStringLiteral("pkg_erro_mensagem_erro")), qPrintable(shown));
    }

    void onlineAccountingFailureListsAndClears()
    {
        // Planted with company 2 and the later date first, while CT-e is expected before NF-e
        // below, so the order must come from the listing and not from insertion.
        pendente(m_db->host(), 2, QStringLiteral("2026-03-02"), QStringLiteral("NF-e"), QStringLiteral("Conta contábil inexistente"));
        pendente(m_db->host(), 1, QStringLiteral("2026-03-01"), QStringLiteral("CT-e"), QStringLiteral("Centro de custo inativo"));
        // Another user's failed posting at the same time: none of it is listed or cleared here.
        QSqlDatabase other = m_db->openSession(QStringLiteral("outro"));
        pendente(other, 9, QStringLiteral("2026-01-01"), QStringLiteral("Outro"), QStringLiteral("de outra sessão"));
        // Publishes the other session's row so there is something that must survive. This deletes
        // pending rows too and so writes to the log, which is why the log is emptied again on the
        // next line.
        tests::TestDatabase::run(other, "select korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()");
        m_db->admin("delete from public.limpezas");

        // No row count can be -1, so a callback that never ran cannot pass for an empty listing.
        int rows = -1;
        QString footer;
        QStringList especies;
        bool isTheReference = false;
        tests::ModalWatch watch([&](QWidget *window) {
            auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(window);
            QVERIFY(listing);
            isTheReference = listing == F_ProcessarContabilizacaoInconsistencia.data();
            rows = listing->DS_Inconsistencia->rowCount();
            for (int row = 0; row < rows; ++row)
                especies << listing->DS_Inconsistencia->index(row, 3).data().toString();
            footer = listing->cxGrid1DBTableView1Footer->text();
            QTest::keyClick(listing, Qt::Key_Escape);
        });
        FailingForm form;
        // The marker stands in the middle of the message and still selects the listing; F_Erro
        // does not open at all.
        form.action = [] {
            throw platform::db::DatabaseError(QStringLiteral("ERROR:  Erro na contabilização on-line CTB_ONLINE: lote 5"));
        };
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);

        QCOMPARE(watch.seen(), QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
        QVERIFY(isTheReference);
        QCOMPARE(rows, 2);
        QCOMPARE(especies, (QStringList{QStringLiteral("CT-e"), QStringLiteral("NF-e")}));
        QCOMPARE(footer, QStringLiteral("Total:2"));
        // The window may go only once the event loop runs again, so the check is retried instead
        // of made once.
        QTRY_VERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        QCOMPARE(publicadas(m_db->host()), 0);
        QCOMPARE(pendentes(), 0);
        QCOMPARE(limpezas(), kLimpezaCompleta());
        QCOMPARE(publicadas(other), 1);
    }

    // With nothing pending no window opens, yet the recording and clearing statements still run.
    // The value set beforehand proves that this path leaves sMensagemTecnica alone.
    void onlineAccountingFailureWithoutRows()
    {
        tests::ModalWatch watch;
        F_Erro->sMensagemTecnica = QStringLiteral("antes");
        F_Erro->Translate(nullptr, Failure(QStringLiteral("CTB_ONLINE")));
        QCOMPARE(watch.seen(), QStringList());
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("antes"));
        QCOMPARE(limpezas(), kLimpezaCompleta());
        QTRY_VERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
    }

    // Without the insert right the recording step fails. The error must leave Translate before any
    // clearing, so the one pending row is still there.
    void failureWhileRecording()
    {
        pendente(m_db->host(), 1, QStringLiteral("2026-03-01"), QStringLiteral("NF-e"), QStringLiteral("x"));
        m_db->admin("revoke insert on korva_fis.inconsistencia_contabilizacao from korva_user");
        const auto restore = qScopeGuard([this] {
            m_db->admin("grant insert on korva_fis.inconsistencia_contabilizacao to korva_user");
        });
        tests::ModalWatch watch;
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError,
                                 F_Erro->Translate(nullptr, Failure(QStringLiteral("falha CTB_ONLINE"))));
        QCOMPARE(watch.seen(), QStringList());
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        QCOMPARE(limpezas(), QString()); // no clearing at all
        QCOMPARE(pendentes(), 1);
    }

    // Here recording succeeds and reading is refused. Unlike a failure while recording, the
    // clearing must still run although the listing never appears, and the error must reach the
    // caller.
    void failureWhileOpeningTheListing()
    {
        pendente(m_db->host(), 1, QStringLiteral("2026-03-01"), QStringLiteral("NF-e"), QStringLiteral("x"));
        m_db->admin("revoke select on korva_fis.inconsistencia_contabilizacao from korva_user");
        const auto restore = qScopeGuard([this] {
            m_db->admin("grant select on korva_fis.inconsistencia_contabilizacao to korva_user");
        });
        tests::ModalWatch watch;
        // Caught by hand because the message has to be checked as well as the type.
        try {
            F_Erro->Translate(nullptr, Failure(QStringLiteral("falha CTB_ONLINE")));
            QFAIL("the listing's failure did not leave Translate");
        } catch (const platform::db::DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("permission denied")), e.what());
        }
        QCOMPARE(watch.seen(), QStringList());
        QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
        QCOMPARE(limpezas(), kLimpezaCompleta());
        // The log proves only that the deletes ran; this count proves that they left no row
        // behind.
        QCOMPARE(m_db->adminValue("select count(*) from korva_fis.inconsistencia_contabilizacao_sessao").toInt(), 0);
    }

    void windowGoneFallsBackToThePlainMessage()
    {
        auto *gone = new TF_Erro;
        installAsFailureHandler(gone);
        delete gone;
        // Until this runs the handler still refers to the deleted window, so a test added after
        // this one would get the plain box instead of F_Erro.
        const auto reinstall = qScopeGuard([] { installAsFailureHandler(F_Erro); });
        QString shown;
        tests::ModalWatch box([&](QWidget *window) {
            if (auto *message = qobject_cast<QMessageBox *>(window))
                shown = message->text();
        });
        ModuleApplication::instance().handleFailure(nullptr, std::make_exception_ptr(Failure(QStringLiteral("sem janela"))));
        QCOMPARE(shown, QStringLiteral("sem janela"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(tst_TF_Erro)
#include "tst_tf_erro.moc"
