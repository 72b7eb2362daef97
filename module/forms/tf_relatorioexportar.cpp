#include "module/forms/tf_relatorioexportar.h"

#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace module::forms {

QPointer<TF_RelatorioExportar> F_RelatorioExportar;
QPointer<TF_Print_Form5> F_Print_Form5;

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

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    for (QToolButton *hidden : {b_detalhe, b_imprime, b_grafico})
        setToolbarWidgetVisible(ToolBar1, hidden, false);

    // The controls stand where the window's design puts them, measured from its top-left corner.
    Label1 = new QLabel(QStringLiteral("Formato"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(24, 78, 46, 13);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);

    Label11 = new QLabel(QStringLiteral("Caminho"), this);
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
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setGeometry(412, 103, 20, 22);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, cxComboFormaExportar, Label11, caminho, b_arquivo})
        w->raise();
    setTabOrder(cxComboFormaExportar, caminho);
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

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    caminho->setText(SaveDialog1->selectedFiles().constFirst());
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
    if (cxComboFormaExportar->currentIndex() != 0) {
        if (!ppRelatorio)
            throw platform::app::Failure(QString::fromUtf8("Não há relatório para exportar em PDF."));
        m_printForm->exportar_pdf(*ppRelatorio, exportPath(caminho->text(), ExportFormat::Pdf));
        return;
    }
    const QString path = exportPath(caminho->text(), ExportFormat::Excel);
    if (planilha) {
        m_printForm->exportarPlanilha(planilha, path);
        return;
    }
    if (!Q_Registro)
        throw platform::app::Failure(QString::fromUtf8("Não há dados para exportar em planilha."));
    m_printForm->exportar_excel2(*Q_Registro, path);
}

} // namespace module::forms
