/*
 * Exercises the base report form, largely through RunForm, a subclass that routes both run buttons
 * into one recorder. A click makes the form end the current edit and set its running flag before
 * it calls the handler with the pressed button; run() notes that state and then calls the test's
 * hook, which can click again, throw, export or open a preview. FailureLog collects errors handed
 * to the application, and MessageBoxAnswerer answers and records message boxes, so they do not
 * wait for a user. Other tests cover captions in three languages, PDF export and the life of the
 * preview window.
 */
#include "module/forms/keypreview.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_print_form5.h"
#include "module/forms/tnumedit.h"
#include "platform/app/moduleapplication.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/i18n/toolkittranslations.h"
#include "platform/report/pageviewer.h"
#include "platform/report/report.h"
#include "testreports.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace module::forms;
using forms_test::LinesReport;
using forms_test::MessageBoxAnswerer;

namespace {

// A report form whose one handler serves both run buttons.
class RunForm : public TF_Print_Form5
{
public:
    explicit RunForm(platform::i18n::LanguageDispatcher *dispatcher = nullptr)
        : TF_Print_Form5(nullptr, dispatcher)
    {
        // The controls exist already: member initialisers run after the base constructor, so
        // clientArea() can be used there, and before this body.
        auto *layout = new QVBoxLayout(clientArea());
        box->setObjectName(QStringLiteral("box"));
        layout->addWidget(box);
        layout->addWidget(edit);
        layout->addWidget(memo);
        layout->addWidget(rich);
        layout->addWidget(last);
        edit->setObjectName(QStringLiteral("edit"));
        memo->setObjectName(QStringLiteral("memo"));
        rich->setObjectName(QStringLiteral("rich"));
        last->setObjectName(QStringLiteral("last"));
        rich->setModel(new QStandardItemModel(2, 2, rich));
        // Marks the table as a grid with rich cells for the form's Enter rule, which the "rich"
        // row of enterRule checks.
        rich->setProperty(kRichGridCellsProperty, true);
        // Counts finished edits; run() copies the count, which shows whether the exit came before
        // the handler.
        box->OnExit = [this](QObject *) { ++boxExits; };
        resize(481, 400);
    }

    void B_VisualizaClick(QObject *Sender) override { run(Sender); }
    void B_ImprimeClick(QObject *Sender) override { run(Sender); }

    void run(QObject *Sender)
    {
        // Recorded before the hook is called, so a run that throws still counts as a run.
        senders << Sender;
        exitsSeenByRun << boxExits;
        boxHadFocus << box->hasFocus();
        runningSeen << isRunning();
        if (during)
            during(Sender);
    }

    // Default tab order follows creation, and members are created in the order declared here.
    // enterRule relies on it: box to edit, edit to memo, rich to last.
    TNumEdit *box = new TNumEdit(clientArea());
    QLineEdit *edit = new QLineEdit(clientArea());
    QPlainTextEdit *memo = new QPlainTextEdit(clientArea());
    QTableView *rich = new QTableView(clientArea());
    QLineEdit *last = new QLineEdit(clientArea());
    // Work done inside the run, while the running flag is set; when empty, the run ends at once.
    std::function<void(QObject *)> during;
    QList<QObject *> senders;
    QList<int> exitsSeenByRun;
    QList<bool> boxHadFocus;
    QList<bool> runningSeen;
    int boxExits = 0;
};

// Collects what reaches the application's failure handler for as long as the object lives. The
// handler holds this object's address, so the destructor puts an empty handler back before the
// lists go away.
struct FailureLog
{
    QStringList messages;
    QList<QObject *> senders;
    FailureLog()
    {
        platform::app::ModuleApplication::instance().setFailureHandler([this](QObject *sender, const std::exception &e) {
            messages << QString::fromUtf8(e.what());
            senders << sender;
        });
    }
    ~FailureLog() { platform::app::ModuleApplication::instance().setFailureHandler({}); }
};

// Extracts the text with the external program pdftotext, whose last argument "-" sends it to
// standard output. When the program does not start or takes over 30 seconds the result is empty,
// and the callers' text checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrintForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void look();
    void senderIsThePressedButton_data();
    void senderIsThePressedButton();
    void secondRunWhileRunningIsDropped();
    void flagClearedAfterFailure();
    void runEndsTheEditFirst();
    void baseHandlersOnlyClearTheFocus();
    void enterRule_data();
    void enterRule();
    void translationsFollowTheDispatcher();
    void dialogCaptionsFollowTheLanguage_data();
    void dialogCaptionsFollowTheLanguage();
    void printDialogTitleFollowsTheLanguage_data();
    void printDialogTitleFollowsTheLanguage();
    void exportPdfWritesTheReport();
    void exportPdfAsksBeforeOverwriting_data();
    void exportPdfAsksBeforeOverwriting();
    void exportPdfToUnwritablePathFails();
    void previewShowsAndReleasesTheWindow();
};

void TestPrintForm::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestPrintForm::look()
{
    TF_Print_Form5 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Relatorio"));
    QCOMPARE(form.size(), QSize(481, 199 + kGlyphRowExtra));
    QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&Visualiza"));
    QCOMPARE(form.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
    QCOMPARE(form.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    QCOMPARE(form.B_Sair->size(), kToolbarButtonSize);
    QVERIFY(form.B_Sair->font().bold());
    // isVisible is false for a child of a window not yet shown, so visible and hidden buttons can
    // be told apart only from here on.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.B_Visualiza->isVisible());
    QVERIFY(form.B_Imprime->isVisible());
    QVERIFY(!form.B_Exportar->isVisible());
    QVERIFY(!form.B_Envia->isVisible());
    QVERIFY(form.B_Sair->isVisible());
    QCOMPARE(form.QuantidadeColunas, 0);
    QVERIFY(!form.ppRelatorio && !form.MainTable);
    form.B_Sair->click();
    QVERIFY(!form.isVisible());
}

void TestPrintForm::senderIsThePressedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("preview") << "B_Visualiza";
    QTest::newRow("print") << "B_Imprime";
}

void TestPrintForm::senderIsThePressedButton()
{
    QFETCH(QString, button);
    RunForm form;
    auto *pressed = form.findChild<QToolButton *>(button);
    // click() works on a form that is not shown and returns when the handler is done, so the flag
    // is already cleared at the last check.
    pressed->click();
    QCOMPARE(form.senders, (QList<QObject *>{pressed}));
    QCOMPARE(form.runningSeen, (QList<bool>{true}));
    QVERIFY(!form.isRunning());
}

void TestPrintForm::secondRunWhileRunningIsDropped()
{
    FailureLog failures;
    RunForm form;
    // These clicks arrive on the same call stack as the first run, so the flag is what stops them;
    // without it the hook would call itself without end.
    form.during = [&](QObject *) {
        // A double click, and the other run button, while the first run is still going.
        form.B_Visualiza->click();
        form.B_Imprime->click();
    };
    form.B_Visualiza->click();
    QCOMPARE(form.senders.size(), 1);
    QVERIFY(failures.messages.isEmpty()); // dropped silently
    // With the hook gone and the first run over, a click has to work again. Dropped clicks are not
    // queued, so the count goes from 1 to 2.
    form.during = nullptr;
    form.B_Imprime->click();
    QCOMPARE(form.senders.size(), 2);
}

void TestPrintForm::flagClearedAfterFailure()
{
    FailureLog failures;
    RunForm form;
    form.during = [](QObject *) { throw platform::app::Failure(QStringLiteral("Falha no relatório")); };
    form.B_Visualiza->click();
    QCOMPARE(failures.messages, QStringList{QStringLiteral("Falha no relatório")});
    // The failure is reported with the form as sender, not the button that was pressed.
    QCOMPARE(failures.senders.value(0), &form);
    QVERIFY(!form.isRunning());

    // A second run shows what a flag left set would break: its click would be dropped and the
    // count would stay at 1.
    form.during = nullptr;
    form.B_Imprime->click();
    QCOMPARE(form.senders.size(), 2);
    QCOMPARE(failures.messages.size(), 1);
}

void TestPrintForm::runEndsTheEditFirst()
{
    RunForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.box, QStringLiteral("7"));
    // Typing alone is no exit; the edit is still open when the button is pressed.
    QCOMPARE(form.boxExits, 0);
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.senders.size(), 1);
    // The count was already 1 and the box without focus when the handler started, so a handler
    // reads the finished value and not a half-typed one.
    QCOMPARE(form.exitsSeenByRun, QList<int>{1});
    QCOMPARE(form.boxHadFocus, QList<bool>{false});
    QCOMPARE(double(form.box->Value()), 7.0);
}

void TestPrintForm::baseHandlersOnlyClearTheFocus()
{
    FailureLog failures;
    TF_Print_Form5 form;
    auto *edit = new QLineEdit(form.clientArea());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    form.B_Visualiza->click();
    QVERIFY(!edit->hasFocus());
    QVERIFY(form.isVisible());
    QVERIFY(failures.messages.isEmpty());
}

void TestPrintForm::enterRule_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("single-line editor moves on") << "edit" << "memo";
    QTest::newRow("memo keeps Enter") << "memo" << "memo";
    // A marked grid gives up Enter to the next control on this form. Of the four starts the memo
    // alone keeps it, since Enter is a line break there.
    QTest::newRow("rich grid moves on here") << "rich" << "last";
    QTest::newRow("numeric box moves on") << "box" << "edit";
}

void TestPrintForm::enterRule()
{
    QFETCH(QString, start);
    QFETCH(QString, focusAfter);
    RunForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *control = form.findChild<QWidget *>(start);
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    // A line break may reach the memo only from the memo itself. The "edit" row would show a stray
    // one, since the focus lands there.
    QCOMPARE(form.memo->toPlainText(), start == QLatin1String("memo") ? QStringLiteral("\n") : QString());
}

void TestPrintForm::translationsFollowTheDispatcher()
{
    // Languages count from 1 in this order: 1 Portuguese, 2 Spanish, 3 English.
    platform::i18n::LanguageDispatcher dispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                   QStringLiteral("English")});
    // Set before the form is built, so the form has to start in the active language; the later
    // calls check that an existing form follows a change.
    dispatcher.setActiveLanguage(2);
    TF_Print_Form5 form(nullptr, &dispatcher);
    QCOMPARE(form.windowTitle(), QStringLiteral("Reporte"));
    QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&Ver"));
    QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Cierre la ventana"));

    dispatcher.setActiveLanguage(3);
    QCOMPARE(form.windowTitle(), QStringLiteral("Report"));
    QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&View"));
    QCOMPARE(form.B_Imprime->text(), QStringLiteral("&Print"));
    QCOMPARE(form.B_Envia->text(), QStringLiteral("&Send"));
    QCOMPARE(form.B_Sair->text(), QStringLiteral("E&xit"));
    QCOMPARE(form.B_Visualiza->toolTip(), QStringLiteral("View the report on video"));
    QCOMPARE(form.B_Imprime->toolTip(), QStringLiteral("Print the report"));
    QCOMPARE(form.B_Envia->toolTip(), QStringLiteral("Send E-mail"));
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("Expor&t"));
    QCOMPARE(form.B_Exportar->toolTip(), QStringLiteral("Export"));

    dispatcher.setActiveLanguage(1);
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Relatorio"));
    QCOMPARE(form.B_Imprime->text(), QStringLiteral("&Imprime"));
    QCOMPARE(form.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(form.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
}

void TestPrintForm::dialogCaptionsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("titleId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");

    // An empty title id takes the title from the kind of message; a given id overrides it, as in
    // "portuguese export done".
    QTest::newRow("portuguese warning") << 1 << int(MessageKind::Warning) << "" << "Aviso" << QStringList{"&Sim", "&Não"};
    QTest::newRow("portuguese information") << 1 << int(MessageKind::Information) << "" << "Informação"
                                            << QStringList{"&Sim", "&Não"};
    QTest::newRow("portuguese export done") << 1 << int(MessageKind::Confirm) << kTitleProcessoConcluido
                                            << ".:: Processo Concluído ::." << QStringList{"&Sim", "&Não"};
    QTest::newRow("spanish question") << 2 << int(MessageKind::Confirm) << "" << "Confirmar" << QStringList{"&Sí", "&No"};
    QTest::newRow("spanish information") << 2 << int(MessageKind::Information) << "" << "Información"
                                         << QStringList{"&Sí", "&No"};
    QTest::newRow("spanish viewer warning") << 2 << int(MessageKind::Warning) << kTitleAdvertencia
                                            << ".:: Advertencia ::." << QStringList{"&Sí", "&No"};
    QTest::newRow("english") << 3 << int(MessageKind::Error) << "" << "Error" << QStringList{"&Yes", "&No"};
    QTest::newRow("english export done") << 3 << int(MessageKind::Confirm) << kTitleProcessoConcluido
                                         << ".:: Process Completed ::." << QStringList{"&Yes", "&No"};
}

void TestPrintForm::dialogCaptionsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(int, kind);
    QFETCH(QString, titleId);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    platform::i18n::LanguageDispatcher dispatcher({QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                   QStringLiteral("English")});
    TF_Print_Form5 form(nullptr, &dispatcher);
    // Chosen after the form was built, so captions fixed in the constructor would fail here.
    dispatcher.setActiveLanguage(language);
    MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
    const auto answer = form.MessageDlg(QStringLiteral("Pergunta"), MessageKind(kind), QMessageBox::Yes | QMessageBox::No,
                                        titleId);
    QCOMPARE(answer, QMessageBox::No);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, title);
    QStringList shown = answerer.seen[0].buttons;
    // The order of message box buttons depends on the platform's style, so both lists are sorted
    // before they are compared.
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
}

// The print dialog is the toolkit's, titled in the session's language by the toolkit's own
// catalogue, like its buttons.
void TestPrintForm::printDialogTitleFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("Portuguese") << 1 << "Imprimir";
    QTest::newRow("Spanish") << 2 << "Imprimir";
    QTest::newRow("English") << 3 << "Print";
}

void TestPrintForm::printDialogTitleFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    // With no printer, the dialog offers a file in the documents folder: of this home.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Runs on every way out, a failed check included, and before the temporary folder is removed,
    // since locals are destroyed in reverse order.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
    platform::i18n::ToolkitTranslations toolkit;
    QVERIFY(toolkit.setLanguage(language));
    LinesReport lines(2);
    lines.report.setDevice(platform::report::Device::Printer);
    lines.report.setShowPrintDialog(true);
    QString shown;
    QTimer poll;
    // print() blocks in the dialog's own event loop, where this timer keeps firing every 10 ms. It
    // waits until the active modal window is a print dialog, notes its title and rejects it.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start(10);
    // The rejected dialog makes print() return false, and the title was noted before that.
    QVERIFY(!lines.report.print());
    QCOMPARE(shown, title);
}

void TestPrintForm::exportPdfWritesTheReport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relatorio")); // no extension: used as given
    LinesReport lines(60, QStringLiteral("Demonstrativo exportado"));
    TF_Print_Form5 form;
    MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
    form.exportar_pdf(lines.report, path);

    QVERIFY(QFileInfo::exists(path));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Demonstrativo exportado")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("Linha 60")));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ") + path);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
    QCOMPARE(lines.report.device(), platform::report::Device::PDFFile);
    QVERIFY(!lines.report.showPrintDialog());
}

void TestPrintForm::exportPdfAsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no leaves the file") << false;
    QTest::newRow("yes overwrites") << true;
}

void TestPrintForm::exportPdfAsksBeforeOverwriting()
{
    QFETCH(bool, overwrite);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("existente.pdf"));
    {
        // The inner block closes the file, so its bytes are written before the export looks at it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("conteudo anterior");
    }
    LinesReport lines(5, QStringLiteral("Relatório novo"));
    TF_Print_Form5 form;
    // The icon tells the two boxes apart: the overwrite question is a warning, the success message
    // is not.
    MessageBoxAnswerer answerer([&](const MessageBoxAnswerer::Seen &s) {
        if (s.icon == QMessageBox::Warning)
            return overwrite ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    });
    form.exportar_pdf(lines.report, path);

    QVERIFY(!answerer.seen.isEmpty());
    QCOMPARE(answerer.seen[0].text,
             QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (overwrite) {
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(pdfText(path).contains(QStringLiteral("Relatório novo")));
    } else {
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(f.readAll(), QByteArray("conteudo anterior"));
        // A refusal comes before the report is touched: it still has the screen device and no file
        // name, and nothing was generated.
        QCOMPARE(lines.report.device(), platform::report::Device::Screen);
        QVERIFY(lines.report.outputFileName().isEmpty());
        QCOMPARE(lines.generations, 0);
    }
}

void TestPrintForm::exportPdfToUnwritablePathFails()
{
    FailureLog failures;
    QTemporaryDir dir;
    // The folders "nao/existe" are not there, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("nao/existe/relatorio.pdf"));
    LinesReport lines(5);
    RunForm form;
    // The export is called from inside a run, so its exception takes the form's path to the
    // failure handler, and the running flag must be cleared as well.
    form.during = [&](QObject *) { form.exportar_pdf(lines.report, path); };
    MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
    form.B_Imprime->click();
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY2(failures.messages[0].contains(QStringLiteral("relatorio.pdf")), qPrintable(failures.messages[0]));
    QVERIFY(answerer.seen.isEmpty()); // no success message
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!form.isRunning());
}

void TestPrintForm::previewShowsAndReleasesTheWindow()
{
    LinesReport lines(100);
    RunForm form;
    QPointer<TF_Preview> seen;
    int pagesSeen = 0;
    form.during = [&](QObject *sender) {
        // Queued first, because Preview blocks until the window closes; the timer then finds the
        // open window through F_Preview.
        QTimer::singleShot(0, [&] {
            seen = F_Preview;
            if (seen && QTest::qWaitForWindowActive(seen))
                pagesSeen = seen->ppViewer1->pageCount();
            // Tested again, since waiting for activation processes events and the window may have
            // gone in the meantime; the QPointer is null then.
            if (seen)
                seen->close();
        });
        form.Preview(sender, lines.report);
    };
    form.B_Visualiza->click();
    QVERIFY(pagesSeen > 1);
    QCOMPARE(lines.generations, 1);
    // A QPointer turns null when its object is deleted, so this tells a deleted window from one
    // that is merely hidden.
    QVERIFY(seen.isNull()); // released when the preview closed
    QVERIFY(F_Preview.isNull());
}

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
