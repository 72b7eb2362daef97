#include "module/forms/tf_relatorioexportar.h"

#include "module/forms/formlook.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace module::forms {

QPointer<TF_RelatorioExportar> F_RelatorioExportar;
QPointer<TF_Print_Form5> F_Print_Form5;

namespace {
// The file the latest save of this session wrote; the next dialog offers it again.
QString &ultimoCaminho()
{
    static QString caminho;
    return caminho;
}
} // namespace

QString exportPath(const QString &caminho, ExportFormat format)
{
    const auto swapped = [&caminho](qsizetype suffix, const QString &to) -> QString { return caminho.left(caminho.size() - suffix) + to; };
    if (format == ExportFormat::Pdf) {
        if (caminho.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            return caminho;
        if (caminho.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            return swapped(5, QStringLiteral(".pdf"));
        return caminho + QStringLiteral(".pdf");
    }
    if (caminho.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return swapped(4, QStringLiteral(".xlsx"));
    return caminho;
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(489, 168);

    // Alt+S is the close button's, as in every window of the module.
    B_Localiza->setText(QStringLiteral("Sa&lvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(actionIcon(QStringLiteral("B_Salvar")));
    for (QToolButton *hidden : {b_detalhe, b_imprime, b_grafico})
        setToolbarWidgetVisible(ToolBar1, hidden, false);

    // The controls stand where the window's design puts them, measured from its top-left corner.
    Label1 = new QLabel(QStringLiteral("&Formato"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(24, 78, 46, 13);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);

    Label11 = new QLabel(QStringLiteral("&Caminho"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(23, 108, 47, 13);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);
    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setToolTip(QStringLiteral("Escolher o arquivo (F2)"));
    b_arquivo->setShortcut(QKeySequence(Qt::Key_F2));
    b_arquivo->setFocusPolicy(Qt::TabFocus);
    b_arquivo->setGeometry(412, 103, 20, 22);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, cxComboFormaExportar, Label11, caminho, b_arquivo})
        w->raise();
    Label1->setBuddy(cxComboFormaExportar);
    Label11->setBuddy(caminho);
    setTabOrder(cxComboFormaExportar, caminho);
    setTabOrder(caminho, b_arquivo);
    connect(b_arquivo, &QToolButton::clicked, this,
            [this] { platform::app::guarded(this, [this] { b_arquivoClick(b_arquivo); }); });

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));

    // FormCreate: the print form whose exports the saves run, never shown.
    m_printForm = new TF_Print_Form5(platform::app::ModuleApplication::instance().mainWindow());
    m_printForm->setObjectName(QStringLiteral("F_Print_Form5"));
    F_Print_Form5 = m_printForm;
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // FormDestroy: the hidden print form goes with the dialog.
    delete m_printForm;
}

void exportarPlanilhaOuRelatorio(QWidget *parent, const TF_Print_Form5::WorkbookFiller &planilha,
                                 platform::report::Report *ppRelatorio)
{
    std::unique_ptr<TF_RelatorioExportar> dialog(new TF_RelatorioExportar(parent));
    F_RelatorioExportar = dialog.get();
    dialog->planilha = planilha;
    dialog->ppRelatorio = ppRelatorio;
    dialog->exec();
}

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
    // A list without a report behind it (a figure's composition) has no PDF to offer.
    if (auto *formats = qobject_cast<QStandardItemModel *>(cxComboFormaExportar->model()))
        if (QStandardItem *pdf = formats->item(1))
            pdf->setEnabled(ppRelatorio != nullptr || (!planilha && Q_Registro == nullptr));
    // The path is what the user comes to give: typing goes there at once, over the file saved
    // last, which is offered again.
    if (caminho->text().isEmpty())
        caminho->setText(ultimoCaminho());
    caminho->setFocus();
    caminho->selectAll();
}

void TF_RelatorioExportar::FormKeyPress(QObject *Sender, QChar &Key)
{
    // Enter in the path, the dialog's last field, saves.
    if (Key == QChar(u'\r') && focusWidget() == caminho) {
        Key = QChar();
        B_Localiza->click();
        return;
    }
    TF_Consult_Form5::FormKeyPress(Sender, Key);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // The browsed name gets the extension of the format chosen.
    SaveDialog1->setDefaultSuffix(cxComboFormaExportar->currentIndex() == 1 ? QStringLiteral("pdf")
                                                                            : QStringLiteral("xlsx"));
    if (!caminho->text().isEmpty())
        SaveDialog1->selectFile(caminho->text());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    caminho->setText(SaveDialog1->selectedFiles().constFirst());
    caminho->setFocus();
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        m_printForm->MessageDlg(
            QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            MessageKind::Information);
        caminho->setFocus();
        return;
    }
    const bool pdf = cxComboFormaExportar->currentIndex() != 0;
    const QString typed = caminho->text();
    const QString path = exportPath(typed, pdf ? ExportFormat::Pdf : ExportFormat::Excel);
    bool written = false;
    // The path shows the file being written (with the extension the format gives it) while the
    // save's questions and messages are up; what was typed comes back when nothing was written.
    caminho->setText(path);
    const auto shown = qScopeGuard([&] {
        if (written)
            ultimoCaminho() = path;
        else
            caminho->setText(typed);
        caminho->setFocus();
    });
    if (pdf) {
        if (!ppRelatorio)
            throw platform::app::Failure(QString::fromUtf8("Não há relatório para exportar em PDF."));
        written = m_printForm->exportar_pdf(*ppRelatorio, path);
    } else if (planilha) {
        written = m_printForm->exportarPlanilha(planilha, path);
    } else {
        if (!Q_Registro)
            throw platform::app::Failure(QString::fromUtf8("Não há dados para exportar em planilha."));
        written = m_printForm->exportar_excel2(*Q_Registro, path);
    }
}

} // namespace module::forms
