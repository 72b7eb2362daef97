/*
 * Runs a report form's toolbar and carries out the report exports. The constructor builds the
 * window and ends in FormCreate, which ties the view and print buttons to runGuarded; a click then
 * goes through the guard into the virtual handler, which is empty here and meant to be overridden.
 * BotaoClicado is the state the two runs share, so neither starts while the other is going on. The
 * PDF and workbook exports, the preview and the file opener are called by derived forms or by each
 * other, and report to the user through MessageDlg in the form's current language.
 */
#include "module/forms/tf_print_form5.h"

#include "module/data/tdatamodule_library.h"
#include "module/forms/keypreview.h"
#include "module/forms/placement.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_relatorioexportar.h"
#include "module/forms/waitcursor.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/runscope.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/report.h"
#include "platform/widgets/dateedit.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace module::forms {

using platform::app::guarded;

TF_Print_Form5::TF_Print_Form5(QWidget *parent, platform::i18n::LanguageDispatcher *dispatcher)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the ones listed here
    // appear: there is no minimise or maximise button, which goes with the fixed size below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(481, 199 + kGlyphRowExtra);
    setFont(formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    const ToolbarStrip strip = buildToolbarStrip(this, kToolbarButtonSize);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;
    ToolBar1->setAutoFillBackground(false);

    const QSize size = kToolbarButtonSize;
    B_Visualiza = addToolbarButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                   QStringLiteral("Exibir o relatório em vídeo"), size);
    B_Imprime = addToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"), size);
    B_Exportar = addToolbarButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                  QStringLiteral("Exportar"), size);
    B_Envia = addToolbarButton(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                               QStringLiteral("Enviar E-mail"), size);
    B_Sair = addToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                              QStringLiteral("Fechar a janela"), size);
    ToolButton1 = addToolbarDivider(ToolBar1, QStringLiteral("ToolButton1"));
    // Export and e-mail start hidden and have no click handler in this class. A derived form that
    // shows one must also connect it. Visibility goes through the helper because a widget placed
    // in a QToolBar is shown or hidden by its action.
    setToolbarWidgetVisible(ToolBar1, B_Exportar, false);
    setToolbarWidgetVisible(ToolBar1, B_Envia, false);
    // The virtual call is made when the button is clicked, not here, so an override of B_SairClick
    // in a derived form is the one that runs.
    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });

    m_clientArea = addClientArea(this, Panel_ToolBar);

    siLang_F_Print_Form5 = new platform::i18n::Translation(
        dispatcher ? dispatcher : module::data::languageDispatcher(), this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    // Has to come after the buttons are built: the registered setters copy the button pointers as
    // they are at this moment, and a button created later would leave a null pointer in them.
    addTranslations();

    // The key travels by reference through both lambdas, so a change FormKeyPress makes to it,
    // such as setting it to null, gets back to KeyPreview.
    m_keyPreview = new KeyPreview(this, [this](QChar &key) { guarded(this, [&] { FormKeyPress(this, key); }); });

    // Comes last because it connects buttons that must already exist.
    FormCreate(this);
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::addTranslations()
{
    platform::i18n::Translation &t = *siLang_F_Print_Form5;
    // Both helpers return a setter that holds the button pointer by value, since the setter is
    // kept and called after this function has returned.
    const auto caption = [](QToolButton *b) { return [b](const QString &s) { b->setText(s); }; };
    const auto hint = [](QToolButton *b) { return [b](const QString &s) { b->setToolTip(s); }; };
    // Each entry lists its texts as Portuguese, Spanish, English, and the order must be the same
    // throughout. The letters after & must also differ within one language: the English captions
    // use V, P, S, X and T, the Portuguese ones V, I, E, S and X.
    t.add(QStringLiteral("F_Print_Form5.Caption"), {"Relatorio", "Reporte", "Report"},
          [this](const QString &s) { setWindowTitle(s); });
    t.add(QStringLiteral("B_Visualiza.Caption"), {"&Visualiza", "&Ver", "&View"}, caption(B_Visualiza));
    t.add(QStringLiteral("B_Imprime.Caption"), {"&Imprime", "&Imprime", "&Print"}, caption(B_Imprime));
    t.add(QStringLiteral("B_Envia.Caption"), {"&Envia", "&Envia", "&Send"}, caption(B_Envia));
    t.add(QStringLiteral("B_Sair.Caption"), {"&Sair", "&Salir", "E&xit"}, caption(B_Sair));
    // English keeps Alt+X for leaving the window and Alt+P for printing.
    t.add(QStringLiteral("B_Exportar.Caption"), {"E&xportar", "E&xportar", "Expor&t"}, caption(B_Exportar));
    t.add(QStringLiteral("B_Visualiza.Hint"),
          {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"}, hint(B_Visualiza));
    t.add(QStringLiteral("B_Imprime.Hint"), {"Imprimir o relatório", "Imprimir el informe", "Print the report"},
          hint(B_Imprime));
    t.add(QStringLiteral("B_Envia.Hint"), {"Enviar E-mail", "Enviar correo", "Send E-mail"}, hint(B_Envia));
    t.add(QStringLiteral("B_Sair.Hint"), {"Fechar a janela", "Cierre la ventana", "Close the window"}, hint(B_Sair));
    t.add(QStringLiteral("B_Exportar.Hint"), {"Exportar", "Exportar", "Export"}, hint(B_Exportar));
    // Adds the message dialogs' texts to the same translation that MessageDlg passes to
    // showMessage.
    addDialogTexts(t);
}

void TF_Print_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    // The handlers bound now are the derived form's overrides (or the empty ones of this class);
    // the buttons run them only through the guard.
    EventoVisualizaFilho = [this](QObject *sender) { B_VisualizaClick(sender); };
    // The lambda looks up the override at click time. Calling the virtual method directly from
    // here would reach this class's empty version, because the derived part does not exist yet
    // while the base constructor runs.
    EventoImprimeFilho = [this](QObject *sender) { B_ImprimeClick(sender); };
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded(this, [this] { ExecutaImprime(B_Imprime); }); });
    BotaoClicado = false;
}

void TF_Print_Form5::ExecutaVisualiza(QObject *Sender)
{
    runGuarded(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject *Sender)
{
    runGuarded(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::runGuarded(const std::function<void(QObject *)> &handler, QObject *Sender)
{
    // The editor being typed in finishes its edit before the run reads the parameters: a date
    // that is none stops the run here, with the focus back in its editor.
    platform::widgets::finishEditing(this);
    // A click on a tool button does not take the focus, so the editor would otherwise keep it
    // during the run. Clearing it sends the focus-out event on which an editor can commit its
    // value.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // A handler that processes events, for instance by opening a modal window, lets a second click
    // arrive while the first run is still on the stack. That click is refused here, before
    // ClearFlag exists, so refusing it does not reset the flag of the run in progress.
    if (BotaoClicado)
        platform::app::abortSilently();
    BotaoClicado = true;
    // Resets the flag on every way out, exceptions included; otherwise one failed run would block
    // both buttons until the form is recreated. Being declared before the run scope, it is
    // destroyed after it, so a new run is accepted only once the old scope has ended.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{BotaoClicado};
    // From the first statement to the last page: a session lost meanwhile ends the run with the
    // server's reason instead of being silently opened again.
    platform::db::RunScope run;
    if (handler)
        handler(Sender);
}

QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    // The dialog is kept for the life of the form, which owns it as parent, so a page range or
    // printer chosen once is still there on the next call.
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    // The result is not looked at: whatever the user accepts stays in the dialog object for a
    // later print to read.
    PrintDialog1()->exec();
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    // focusNextChild is a protected member of QWidget, so the free helper gets it wrapped in a
    // lambda.
    enterAsTab(this, Key, false, [this] { focusNextChild(); });
}

void TF_Print_Form5::FormShow(QObject *)
{
}

void TF_Print_Form5::B_VisualizaClick(QObject *)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject *)
{
}

void TF_Print_Form5::Preview(QObject *, platform::report::Report &Report)
{
    // The main window is the parent, but the unique_ptr does the releasing: Execute returns when
    // the window closes, and the preview is destroyed on leaving this method, also when Execute
    // throws. F_Preview is a QPointer and becomes null by itself at that point. The caller must
    // have set the report's device to the screen.
    std::unique_ptr<TF_Preview> preview(new TF_Preview(platform::app::ModuleApplication::instance().mainWindow()));
    F_Preview = preview.get();
    preview->Execute(Report);
}

bool TF_Print_Form5::exportar_pdf(platform::report::Report &ppRelatorio, const QString &caminho)
{
    if (QFileInfo::exists(caminho)) {
        const auto answer = MessageDlg(
            QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
            MessageKind::Warning, QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    // These settings stay on the report after the export, so a caller that goes on to preview or
    // print the same object has to set the device again.
    ppRelatorio.setDevice(platform::report::Device::PDFFile);
    ppRelatorio.setOutputFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    // A print that returns false ends without a message, and the caller gets the same false as
    // when the user declined to overwrite.
    if (!ppRelatorio.print())
        return false;
    MessageDlg(QStringLiteral("Relatório exportado com sucesso\r\n") + exportedFileLine(caminho), MessageKind::Information,
               QMessageBox::Ok);
    return true;
}

bool TF_Print_Form5::exportar_excel2(const platform::db::Query &Q_Registro, const QString &caminho)
{
    // Capturing the query by reference is enough because exportarPlanilha calls the filler before
    // it returns.
    return exportarPlanilha(
        [&Q_Registro](platform::xlsx::Workbook &workbook) {
            writeTypedRows(Q_Registro, workbook.addSheet(QString::fromUtf8("Relatório")));
            workbook.addSheet();
        },
        caminho);
}

bool TF_Print_Form5::exportarPlanilha(const WorkbookFiller &fill, const QString &caminho)
{
    // The wait cursor and the workbook live inside the try block, so both are gone before either
    // message shows. An empty `fill` throws std::bad_function_call and ends in the error message
    // like any other failure. No check for an existing file is made here; a caller that wants the
    // overwrite question asks it first.
    try {
        WaitCursor espera;
        // A new workbook for every export: a file holds only what its own export wrote.
        platform::xlsx::Workbook workbook(caminho, {.constantMemory = true});
        fill(workbook);
        workbook.save();
    } catch (const std::exception &failure) {
        // The module writes the workbook itself: what went wrong is the place or the writing,
        // never a missing spreadsheet program.
        MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! ") + writeFailureText(caminho, failure),
                   MessageKind::Error);
        return false;
    }
    const auto answer = MessageDlg(QString::fromUtf8("Exportação concluída! \r\n") + exportedFileLine(caminho)
                                       + QStringLiteral("\r\nDeseja visualizar a planilha?"),
                                   MessageKind::Confirm, QMessageBox::Yes | QMessageBox::No, kTitleProcessoConcluido);
    // The answer affects just the opening: the file is already written, so the result is true
    // either way.
    if (answer == QMessageBox::Yes)
        AbrirPlanilha(caminho);
    return true;
}

void TF_Print_Form5::exportar_excel(const platform::db::Query &Q_Registro, const QString &caminho,
                                    qint32 NumeroTotalColunas)
{
    if (QFileInfo::exists(caminho)) {
        const auto answer = MessageDlg(
            QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
            MessageKind::Warning, QMessageBox::Yes | QMessageBox::No);
        // Nothing is returned, so the caller cannot tell a declined overwrite from a finished
        // export.
        if (answer != QMessageBox::Yes)
            return;
    }
    {
        // The inner block ends the wait cursor and closes the workbook before the success message.
        // An exception leaves the method from here and skips that message.
        WaitCursor espera;
        platform::xlsx::Workbook workbook(caminho, {.constantMemory = true});
        writeContentTypedRows(Q_Registro, workbook.addSheet(), NumeroTotalColunas, QLocale());
        workbook.save();
    }
    MessageDlg(QStringLiteral("Relatório exportado com sucesso\r\n") + exportedFileLine(caminho), MessageKind::Information,
               QMessageBox::Ok);
}

void TF_Print_Form5::exportar_relatorio(platform::db::Query *Q_Registro, platform::report::Report *ppRelatorio,
                                        qint32 NumeroTotalColunas)
{
    // Over the form it was opened from; released here when it closes.
    std::unique_ptr<TF_RelatorioExportar> dialog(new TF_RelatorioExportar(this));
    // The dialog has two owners on paper, this form as parent and the unique_ptr. The pointer
    // destroys it first, and a destroyed QObject removes itself from its parent, so it is freed
    // once.
    F_RelatorioExportar = dialog.get();
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->exec();
}

void TF_Print_Form5::exportar_relatorio(const WorkbookFiller &planilha, platform::report::Report *ppRelatorio)
{
    exportarPlanilhaOuRelatorio(this, planilha, ppRelatorio);
}

void TF_Print_Form5::setSpreadsheetLauncher(std::shared_ptr<SpreadsheetLauncher> launcher)
{
    // A null launcher is replaced by a default one, which keeps m_launcher non-null; the opening
    // methods and spreadsheetLauncher() dereference it without checking.
    m_launcher = launcher ? std::move(launcher) : std::make_shared<SpreadsheetLauncher>();
}

void TF_Print_Form5::AbrirPlanilhaExcel(const QString &file)
{
    // Turns the launcher's false into an exception, which AbrirPlanilha takes as the signal to try
    // the next program.
    if (!m_launcher->openWithDesktop(file))
        throw platform::app::Failure(QStringLiteral("Nenhum aplicativo padrão abriu %1.").arg(file));
}

void TF_Print_Form5::AbrirPlanilhaOpenOffice(const QString &file)
{
    if (!m_launcher->openWithOffice(file))
        throw platform::app::Failure(QStringLiteral("O LibreOffice Calc não abriu %1.").arg(file));
}

void TF_Print_Form5::AbrirPlanilha(const QString &file)
{
    // Stays empty until an attempt succeeds, so it serves both as the success mark and as the name
    // shown to the user. If the desktop fails and LibreOffice opens the file, the first catch
    // leaves it empty, the second attempt fills it, and the warning is skipped. The text of a
    // failed attempt is dropped.
    QString viewer;
    try {
        AbrirPlanilhaExcel(file);
        viewer = QStringLiteral("o aplicativo padrão do sistema");
    } catch (const std::exception &) {
    }
    if (viewer.isEmpty()) {
        try {
            AbrirPlanilhaOpenOffice(file);
            viewer = QStringLiteral("o LibreOffice Calc");
        } catch (const std::exception &) {
        }
    }
    if (viewer.isEmpty()) {
        MessageDlg(QString::fromUtf8("Não foi possível iniciar o programa de planilhas ou o pacote de "
                                     "escritório.\r\nVerifique se algum destes softwares estão instalado!\r\n")
                       + exportedFileLine(file),
                   MessageKind::Warning, QMessageBox::Ok, kTitleAdvertencia);
        return;
    }
    // A viewer that started may still die before its window shows (an office suite that gives
    // up after a while, an opener whose application fails): nothing the module can see tells,
    // so the user is told where the file is.
    MessageDlg(QStringLiteral("A planilha foi enviada para %1.\r\nSe ela não aparecer, abra o arquivo:\r\n")
                       .arg(viewer)
                   + exportedFileLine(file),
               MessageKind::Information);
}

QMessageBox::StandardButton TF_Print_Form5::MessageDlg(const QString &text, MessageKind kind,
                                                       QMessageBox::StandardButtons buttons, const QString &titleId)
{
    return showMessage(this, *siLang_F_Print_Form5, text, kind, buttons, titleId);
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc would reject the dialog and lose the companies and dates typed; the print form closes
    // only through Sair or the window's close button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the window where the user moved it and runs FormShow only when
    // the program itself shows the form.
    if (!event->spontaneous()) {
        centreOnOpener(this);
        guarded(this, [this] { FormShow(this); });
    }
}

} // namespace module::forms
