#pragma once

#include "module/forms/tf_consult_form5.h"
#include "module/forms/tf_print_form5.h"

#include <QPointer>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace module::forms {

enum class ExportFormat { Excel, Pdf };

// The file a save writes: a PDF gets ".pdf" appended (a path ending in ".xlsx", as the browse
// dialog gives it, has that extension replaced; one already ending in ".pdf" is kept); an Excel
// export writes the path as typed, except that a ".pdf" ending becomes ".xlsx".
QString exportPath(const QString &caminho, ExportFormat format);

// The export destination dialog: a format (Excel or PDF) and a path, saved through a hidden
// print form of its own. It opens with the focus in the path, offering the file saved last in
// this session; Enter in the path saves (Alt+L too), F2 browses, Alt+S or Esc closes.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox *cxComboFormaExportar = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label1 = nullptr;

    // Set by the caller.
    platform::db::Query *Q_Registro = nullptr;
    platform::report::Report *ppRelatorio = nullptr;
    qint32 NumeroTotalColunas = 0;
    // When set, an Excel save writes this workbook instead of Q_Registro's rows.
    TF_Print_Form5::WorkbookFiller planilha;

    // The print form that runs the exports; never shown.
    TF_Print_Form5 *printForm() const { return m_printForm; }

    void FormShow(QObject *Sender) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    void B_LocalizaClick(QObject *Sender) override;
    void b_arquivoClick(QObject *Sender);

private:
    TF_Print_Form5 *m_printForm = nullptr;
};

// Opens the export destination dialog over `parent` and releases it when it closes: Excel writes
// the workbook `planilha` fills; PDF, offered only when there is a report, writes `ppRelatorio`.
void exportarPlanilhaOuRelatorio(QWidget *parent, const TF_Print_Form5::WorkbookFiller &planilha,
                                 platform::report::Report *ppRelatorio);

// The dialog opened by the latest exportar_relatorio, and its hidden print form.
extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;
extern QPointer<TF_Print_Form5> F_Print_Form5;

} // namespace module::forms
