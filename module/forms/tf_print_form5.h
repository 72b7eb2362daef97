#pragma once

#include "module/forms/formlook.h"
#include "module/forms/messagedialogs.h"
#include "module/forms/spreadsheetexport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPrintDialog;
class QToolBar;
class QToolButton;

namespace platform::report { class Report; }
namespace platform::db { class Query; }
namespace platform::xlsx { class Workbook; }
namespace platform::i18n {
class LanguageDispatcher;
class Translation;
}

namespace module::forms {

class KeyPreview;

// The base of report forms: a small window whose toolbar runs the report to the screen or the
// printer, one run at a time, and the operations report forms share (preview, PDF export).
//
// Handlers are public virtual methods named as the form's definition names them; a derived form
// re-binds one by overriding it (calling the inherited one first where it should still run).
// The constructor is the creation handler: FormCreate takes the preview and print handlers
// aside and binds the guarded runs in their place, so an override of B_VisualizaClick or
// B_ImprimeClick always runs inside the guard.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    // Follows `dispatcher`, or the data module's when none is given.
    explicit TF_Print_Form5(QWidget *parent = nullptr, platform::i18n::LanguageDispatcher *dispatcher = nullptr);
    ~TF_Print_Form5() override;

    QWidget *clientArea() const { return m_clientArea; }

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;
    QToolButton *B_Envia = nullptr;
    QToolButton *B_Sair = nullptr;
    QWidget *ToolButton1 = nullptr;
    platform::i18n::Translation *siLang_F_Print_Form5 = nullptr;
    // The print dialog with the page range on; created on first use.
    QPrintDialog *PrintDialog1();

    // For derived forms; the base neither reads nor writes them.
    platform::db::Query *MainTable = nullptr;
    platform::report::Report *ppRelatorio = nullptr;
    qint32 QuantidadeColunas = 0;
    qint32 forma_exportar = 0;
    QString caminho;

    virtual void ToolButton6Click(QObject *Sender);
    virtual void B_ConfiguraClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    // Enter moves to the next control, except in a plain grid (next column) and a multi-line
    // editor; a null Key swallows the key.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormShow(QObject *Sender);
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    // Shows `Report` in a new preview window, released when the preview closes or fails.
    virtual void Preview(QObject *Sender, platform::report::Report &Report);

    // Writes the report into the PDF file `caminho` (used as given), asking first when the file
    // exists. Failures propagate; the success message, naming the file, shows only after the file
    // is written. True when it was written, false when the user kept the existing file.
    bool exportar_pdf(platform::report::Report &ppRelatorio, const QString &caminho);

    // Writes the query into a new workbook at `caminho` (used as given): a sheet "Relatório" with
    // the heading row and one row per record, cells typed by the field's kind, and an empty
    // second sheet. Names the file and asks whether to open it. Any failure ends in one message
    // saying why the file could not be written; nothing escapes. True when the file was written.
    bool exportar_excel2(const platform::db::Query &Q_Registro, const QString &caminho);
    // The same frame for any content: `fill` writes the workbook's sheets.
    using WorkbookFiller = std::function<void(platform::xlsx::Workbook &)>;
    bool exportarPlanilha(const WorkbookFiller &fill, const QString &caminho);
    // Writes the first `NumeroTotalColunas` fields (0: all) with cells typed by their text in the
    // user's locale and columns widened to their contents, asking first when the file exists.
    // Failures propagate to the caller.
    void exportar_excel(const platform::db::Query &Q_Registro, const QString &caminho, qint32 NumeroTotalColunas);
    // The export destination dialog over the query's rows (Excel) and the report (PDF).
    void exportar_relatorio(platform::db::Query *Q_Registro, platform::report::Report *ppRelatorio,
                            qint32 NumeroTotalColunas);
    // The same dialog where Excel writes the workbook `planilha` fills.
    void exportar_relatorio(const WorkbookFiller &planilha, platform::report::Report *ppRelatorio);

    // Opens a saved file for viewing: the desktop's default application, else LibreOffice
    // Calc, else a warning; an opener that fails within its first moments counts as not
    // started. Either way the user is told the file's path: a viewer that started may still
    // never show its window. Never raises.
    void AbrirPlanilha(const QString &file);
    SpreadsheetLauncher &spreadsheetLauncher() { return *m_launcher; }
    void setSpreadsheetLauncher(std::shared_ptr<SpreadsheetLauncher> launcher);

    // A message dialog with the title (the kind's, or the one `titleId` names) and captions of
    // the current language.
    QMessageBox::StandardButton MessageDlg(const QString &text, MessageKind kind,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           const QString &titleId = {});

    // Run by the constructor.
    void FormCreate(QObject *Sender);

    // True while a guarded run is in progress.
    bool isRunning() const { return BotaoClicado; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    void runGuarded(const std::function<void(QObject *)> &handler, QObject *Sender);
    void addTranslations();
    // The two attempts of AbrirPlanilha; they raise when they cannot open the file.
    void AbrirPlanilhaExcel(const QString &file);
    void AbrirPlanilhaOpenOffice(const QString &file);

    bool BotaoClicado = false;
    std::function<void(QObject *)> EventoVisualizaFilho;
    std::function<void(QObject *)> EventoImprimeFilho;
    QWidget *m_clientArea = nullptr;
    QPrintDialog *m_printDialog = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    std::shared_ptr<SpreadsheetLauncher> m_launcher = std::make_shared<SpreadsheetLauncher>();
};

} // namespace module::forms
