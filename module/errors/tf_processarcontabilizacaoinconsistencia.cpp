/*
 * Shows the recorded accounting inconsistencies in a grid with a row count beneath and prints them
 * as a report. Grid model and report source both read the single query Q_Inconsistencia, so they
 * list the same rows. The constructor builds the widgets, lays out the report, opens the query and
 * then prepares the report's header texts; the failure handler afterwards calls
 * reabreInconsistencias() and shows the window if there are rows. A reopening has to go through
 * the model's refresh pair, and the footer is recomputed after it.
 */
#include "module/errors/tf_processarcontabilizacaoinconsistencia.h"

#include "module/data/sessionhelpers.h"
#include "module/errors/relatorioinconsistencias.h"
#include "module/errors/textototal.h"
#include "module/forms/formlook.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/resultmodel.h"
#include "platform/report/elements.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace module::errors {

// A QPointer turns null by itself once the window is destroyed, which happens later than the
// failure handler's deleteLater() call.
QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

using platform::app::guarded;

namespace {

// The module-wide short date format.
const QString kDataCurta = QStringLiteral("dd/MM/yyyy");

// The order counts: the constructor assigns widths by position and placeFooter() puts the count
// under column 0. DESCRICAO is the shortened alias made by the query.
QList<platform::db::ResultModel::Column> colunas()
{
    return {
        {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), Qt::AlignRight},
        {QStringLiteral("DATA"), QStringLiteral("Data"), Qt::AlignLeft},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave"), Qt::AlignRight},
        {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), Qt::AlignLeft},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), Qt::AlignLeft},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Qt::AlignLeft},
    };
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton1 = module::forms::addToolbarDivider(ToolBar1, QStringLiteral("ToolButton1"));
    B_Imprime = module::forms::addToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                                QStringLiteral("Imprimir o relatório"), module::forms::kToolbarButtonSize);
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded(this, [this] { B_ImprimeClick(B_Imprime); }); });

    // i.* brings the full descricao_erro for the report, and the substr alias gives the grid at
    // most 250 characters of it.
    Q_Inconsistencia.setSql(QStringList{
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });

    cxGrid1 = new QWidget(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *area = new QVBoxLayout(clientArea());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(cxGrid1);
    auto *grid = new QVBoxLayout(cxGrid1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    DS_Inconsistencia = new platform::db::ResultModel(Q_Inconsistencia, this);
    DS_Inconsistencia->setColumns(colunas());
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Five widths for six columns: the last one, Descrição, stretches over what remains.
    const int widths[] = {76, 74, 69, 126, 146};
    for (int column = 0; column < int(std::size(widths)); ++column)
        cxGrid1DBTableView1->setColumnWidth(column, widths[column]);
    grid->addWidget(cxGrid1DBTableView1, 1);

    auto *footer = new QFrame(cxGrid1);
    footer->setObjectName(QStringLiteral("cxGrid1DBTableView1FooterPanel"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setFixedHeight(cxGrid1DBTableView1->fontMetrics().height() + 8);
    // The label is in no layout; placeFooter() sets its geometry to follow the first column.
    cxGrid1DBTableView1Footer = new QLabel(footer);
    cxGrid1DBTableView1Footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    cxGrid1DBTableView1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(footer);
    // Connected only now because placeFooter() uses the label made above; the setColumnWidth()
    // calls would otherwise have reached it while it was still null.
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { placeFooter(); });

    montaRelatorioInconsistencias(Relatorio, &Q_Relatorio);
    Relatorio.setDialogParent(this);
    // Runs at print time, since the header texts are not computed until FormCreate() below.
    Relatorio.setBeforePrint([this] { RelatorioBeforePrint(this); });

    // The query is part of the window: without it there is no window.
    Q_Inconsistencia.open();
    // The model was created over a query that was still closed, so it has to be told about the
    // rows.
    DS_Inconsistencia->refresh();
    placeFooter();

    guarded(this, [this] { FormCreate(this); });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // Hiding the children on the way out resizes the header; this part of the window is gone by then.
    cxGrid1DBTableView1->horizontalHeader()->disconnect(this);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *)
{
    sEmpresaContabil = module::data::GetNomeEmpresa(module::data::GetEmpresa().toDouble());
    // Both ends take the date of GetDataHoraServidor(), so 5 March 2024 gives "05/03/2024 a
    // 05/03/2024".
    const QString de = module::data::GetDataHoraServidor().toString(kDataCurta);
    const QString ate = module::data::GetDataHoraServidor().toString(kDataCurta);
    sPeriodoContabil = de + QStringLiteral(" a ") + ate;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    if (auto *label = Relatorio.find<platform::report::Label>(QStringLiteral("pplbEmpresa")))
        label->setText(sEmpresaContabil);
    if (auto *label = Relatorio.find<platform::report::Label>(QStringLiteral("pplbPeriodo")))
        label->setText(sPeriodoContabil);
    Relatorio.setDocumentSubject(sEmpresaContabil + QStringLiteral("; ") + sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    Relatorio.setDevice(platform::report::Device::Printer);
    Relatorio.setShowPrintDialog(true);
    Relatorio.print();
}

void TF_ProcessarContabilizacaoInconsistencia::reabreInconsistencias()
{
    // The reset must begin before the close, or the view could ask for rows the query no longer
    // has.
    DS_Inconsistencia->beginRefresh();
    Q_Inconsistencia.close();
    try {
        Q_Inconsistencia.open();
    } catch (...) {
        // A begun reset must be ended on failure too, or the view would be left in the middle of
        // it; the error then goes on to the caller.
        DS_Inconsistencia->endRefresh();
        placeFooter();
        throw;
    }
    DS_Inconsistencia->endRefresh();
    placeFooter();
}

QString TF_ProcessarContabilizacaoInconsistencia::textoRodape() const
{
    // A header signal can lead here before the constructor has opened the query; the text is then
    // "Total:0".
    return textoTotal(Q_Inconsistencia.isOpen() ? Q_Inconsistencia.rowCount() : 0);
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    // The count stands under the company column, as wide as it is.
    const QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    const int left = cxGrid1DBTableView1->frameWidth() + header->sectionViewportPosition(0);
    // The 4 pixels keep the right-aligned count off the column's edge: a 76-pixel column gives a
    // 72-pixel label.
    cxGrid1DBTableView1Footer->setGeometry(left, 0, header->sectionSize(0) - 4,
                                           cxGrid1DBTableView1Footer->parentWidget()->height());
    cxGrid1DBTableView1Footer->setText(textoRodape());
}

} // namespace module::errors
