#include "module/reports/income_statement/windows/tf_rdemonstrativoresultadoexercicio.h"

#include "module/data/sessionhelpers.h"
#include "module/forms/formlook.h"
#include "module/forms/tf_preview.h"
#include "module/forms/waitcursor.h"
#include "module/reports/income_statement/statement/compositionreader.h"
#include "module/reports/income_statement/statement/periodcheck.h"
#include "module/reports/income_statement/outputs/statementworkbook.h"
#include "module/search/tf_pesquisaglobal5.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/databaseerror.h"
#include "platform/db/runscope.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/report.h"
#include "platform/widgets/dateedit.h"
#include "platform/xlsx/workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace module::reports::income_statement {

QPointer<TF_RDemonstrativoResultadoExercicio> F_RDemonstrativoResultadoExercicio;

namespace {
// The height of the row of the columns' choice and the analysis ticks.
constexpr int kColumnsRow = 30;

// The steps the run names as it enters them, in Portuguese, and in the form's other languages;
// "%1" stands for a number the step carries.
struct RunStep
{
    const char *id;
    QStringList texts;
};
const QList<RunStep> &runSteps()
{
    static const QList<RunStep> steps{
        {"step.Conferindo",
         {"Conferindo as empresas e os almoxarifados", "Verificando las empresas y los almacenes",
          "Checking the companies and the stock locations"}},
        {"step.Lendo",
         {"Lendo estoque, compras, vendas e despesas", "Leyendo existencias, compras, ventas y gastos",
          "Reading stock, purchases, sales and expenses"}},
        {"step.LendoColunas",
         {"Lendo estoque, compras, vendas e despesas de %1 colunas",
          "Leyendo existencias, compras, ventas y gastos de %1 columnas",
          "Reading stock, purchases, sales and expenses for %1 columns"}},
        {"step.Apurando",
         {"Apurando o lucro bruto e o lucro líquido", "Calculando el beneficio bruto y el beneficio neto",
          "Working out the gross profit and the net profit"}},
    };
    return steps;
}

// A step as the run names it, in the translation's language; a step of no table as it came.
QString translatedStep(const platform::i18n::Translation &translation, const QString &step)
{
    for (const RunStep &known : runSteps()) {
        const QString id = QString::fromLatin1(known.id);
        const QString &portuguese = known.texts.constFirst();
        const qsizetype number = portuguese.indexOf(QStringLiteral("%1"));
        if (number < 0) {
            if (step == portuguese)
                return translation.text(id);
            continue;
        }
        const QString before = portuguese.left(number), after = portuguese.mid(number + 2);
        if (step.size() > before.size() + after.size() && step.startsWith(before) && step.endsWith(after)) {
            const QString value = step.mid(before.size(), step.size() - before.size() - after.size());
            bool whole = false;
            value.toLongLong(&whole);
            if (whole)
                return translation.text(id).arg(value);
        }
    }
    return step;
}
} // namespace

QStringList empresaStatement()
{
    // to_char(n, '00') keeps a sign position: " 05" for codes up to 99, "###" beyond.
    return {
        QStringLiteral("select codigo_empresa,"),
        QStringLiteral("       razao_social descricao,"),
        QStringLiteral("       '(' || to_char(codigo_empresa, '00') || ') ' || razao_social razao_social"),
        QStringLiteral("  from korva_fis.empresa"),
        QStringLiteral(" where korva.permissao_empresa(codigo_empresa) = 1"),
        QStringLiteral(" order by codigo_empresa"),
    };
}

TF_RDemonstrativoResultadoExercicio::TF_RDemonstrativoResultadoExercicio(
    QWidget *parent, platform::i18n::LanguageDispatcher *dispatcher)
    : TF_Print_Form5(parent, dispatcher)
    , ppReport(layout.report())
{
    setObjectName(QStringLiteral("F_RDemonstrativoResultadoExercicio"));
    Q_Empresa.setSql(empresaStatement());
    buildControls();
    // The print form's translations rename the window "Relatorio"/"Reporte"/"Report" on every
    // language switch; this window keeps its own caption, which has no translations.
    const QString titulo = QString::fromUtf8("Demonstrativo do Resultado do Exercício");
    siLang_F_Print_Form5->add(QStringLiteral("F_RDemonstrativoResultadoExercicio.Caption"), {titulo, titulo, titulo},
                              [this](const QString &text) { setWindowTitle(text); });
    translateColumnChoice();

    ppRelatorio = &ppReport;

    PnlAndamento = new module::forms::RunProgress(this);
    siLang_F_Print_Form5->add(QStringLiteral("BtnCancelar.Caption"), {"Cancelar", "Cancelar", "Cancel"},
                              [this](const QString &text) { PnlAndamento->BtnCancelar->setText(text); });
    siLang_F_Print_Form5->add(QStringLiteral("PnlAndamento.Cancelando"), {"Cancelando...", "Cancelando...", "Cancelling..."},
                              [this](const QString &text) { PnlAndamento->setCancellingText(text); });
    for (const RunStep &step : runSteps())
        siLang_F_Print_Form5->add(QString::fromLatin1(step.id), step.texts, {});
    datasets.setStepHandler(
        [this](const QString &step) { PnlAndamento->setStep(translatedStep(*siLang_F_Print_Form5, step)); });

    // A figure of the preview lists what it sums, read as the statement was, for the parameters
    // of the run that printed it; the list is checked against the figure before it is shown.
    leitorComposicao = [this](const ExplainTarget &target) -> std::optional<Composition> {
        if (!m_demonstrativo || !m_parametros)
            return std::nullopt;
        platform::db::RunScope run;
        return readComposition(datasets, *m_parametros, *m_demonstrativo, target);
    };

    module::forms::setToolbarWidgetVisible(ToolBar1, B_Exportar, true);
    connect(B_Exportar, &QToolButton::clicked, this,
            [this] { platform::app::guarded(this, [this] { B_ExportarClick(B_Exportar); }); });
}

TF_RDemonstrativoResultadoExercicio::~TF_RDemonstrativoResultadoExercicio() = default;

void TF_RDemonstrativoResultadoExercicio::buildControls()
{
    // The base fixes its own window size; this form's window is larger, with a row for the columns.
    setFixedSize(622, 224 + kColumnsRow + module::forms::kGlyphRowExtra);
    QWidget *area = clientArea();
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);

    Label7 = new QLabel(QString::fromUtf8("Período"), area);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edt_DataInicial = new platform::widgets::DateEdit(area);
    Edt_DataInicial->setObjectName(QStringLiteral("Edt_DataInicial"));
    Edt_DataFinal = new platform::widgets::DateEdit(area);
    Edt_DataFinal->setObjectName(QStringLiteral("Edt_DataFinal"));
    // Wide enough for dd/mm/yyyy and no wider, so the two dates read as one period.
    for (platform::widgets::DateEdit *edit : {Edt_DataInicial, Edt_DataFinal})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    auto *dates = new QHBoxLayout;
    dates->addWidget(Edt_DataInicial);
    dates->addWidget(new QLabel(QStringLiteral("a"), area));
    dates->addWidget(Edt_DataFinal);
    dates->addStretch();

    Label1 = new QLabel(QStringLiteral("Empresa"), area);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    MemoEmpresa = new QPlainTextEdit(area);
    MemoEmpresa->setObjectName(QStringLiteral("MemoEmpresa"));
    MemoEmpresa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoEmpresa->setTabChangesFocus(true);
    b_filial = new QToolButton(area);
    b_filial->setObjectName(QStringLiteral("b_filial"));
    b_filial->setAutoRaise(true);
    b_filial->setFixedSize(21, 21);
    // Reached by Tab after the company list, and by F2 from anywhere in the form.
    b_filial->setFocusPolicy(Qt::TabFocus);
    b_filial->setText(QStringLiteral("..."));
    b_filial->setShortcut(QKeySequence(Qt::Key_F2));
    b_filial->setToolTip(QStringLiteral("Pesquisar empresas (F2)"));
    connect(b_filial, &QToolButton::clicked, this,
            [this] { platform::app::guarded(this, [this] { b_filialClick(b_filial); }); });

    ChkBxQuebrarObjetoCusto = new QCheckBox(QStringLiteral("Quebrar por Objeto de Custo"), area);
    ChkBxQuebrarObjetoCusto->setObjectName(QStringLiteral("ChkBxQuebrarObjetoCusto"));

    grid->addWidget(Label7, 0, 0);
    grid->addLayout(dates, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(MemoEmpresa, 1, 1);
    grid->addWidget(b_filial, 1, 2, Qt::AlignTop);
    grid->addWidget(ChkBxQuebrarObjetoCusto, 2, 1, 1, 2);

    LblColunas = new QLabel(QStringLiteral("Colunas"), area);
    LblColunas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CmbColunas = new QComboBox(area);
    CmbColunas->setObjectName(QStringLiteral("CmbColunas"));
    // The captions come from the translations; the items stand in the order of the modes.
    for (int i = 0; i < int(columnModes().size()); ++i)
        CmbColunas->addItem(QString());
    // Accumulating makes sense only for columns that follow each other through the period.
    ChkBxAcumulado = new QCheckBox(QStringLiteral("&Acumulado"), area);
    ChkBxAcumulado->setObjectName(QStringLiteral("ChkBxAcumulado"));
    ChkBxAcumulado->setEnabled(false);
    connect(CmbColunas, &QComboBox::currentIndexChanged, this, [this](int index) {
        ChkBxAcumulado->setEnabled(accumulates(columnModes().value(index, ColumnMode::Period)));
    });
    ChkBxAnaliseVertical = new QCheckBox(QString::fromUtf8("Análise vertical"), area);
    ChkBxAnaliseVertical->setObjectName(QStringLiteral("ChkBxAnaliseVertical"));
    ChkBxAnaliseHorizontal = new QCheckBox(QString::fromUtf8("Análise horizontal"), area);
    ChkBxAnaliseHorizontal->setObjectName(QStringLiteral("ChkBxAnaliseHorizontal"));
    ChkBxGrafico = new QCheckBox(QString::fromUtf8("Gráfico"), area);
    ChkBxGrafico->setObjectName(QStringLiteral("ChkBxGrafico"));
    auto *columns = new QHBoxLayout;
    columns->addWidget(CmbColunas);
    columns->addWidget(ChkBxAcumulado);
    columns->addWidget(ChkBxAnaliseVertical);
    columns->addWidget(ChkBxAnaliseHorizontal);
    columns->addWidget(ChkBxGrafico);
    columns->addStretch();
    grid->addWidget(LblColunas, 3, 0);
    grid->addLayout(columns, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    setTabOrder(Edt_DataInicial, Edt_DataFinal);
    setTabOrder(Edt_DataFinal, MemoEmpresa);
    setTabOrder(MemoEmpresa, b_filial);
    setTabOrder(b_filial, ChkBxQuebrarObjetoCusto);
    setTabOrder(ChkBxQuebrarObjetoCusto, CmbColunas);
    setTabOrder(CmbColunas, ChkBxAcumulado);
    setTabOrder(ChkBxAcumulado, ChkBxAnaliseVertical);
    setTabOrder(ChkBxAnaliseVertical, ChkBxAnaliseHorizontal);
    setTabOrder(ChkBxAnaliseHorizontal, ChkBxGrafico);
}

void TF_RDemonstrativoResultadoExercicio::translateColumnChoice()
{
    platform::i18n::Translation &t = *siLang_F_Print_Form5;
    auto item = [this](int index) { return [this, index](const QString &text) { CmbColunas->setItemText(index, text); }; };
    auto caption = [](auto *widget) { return [widget](const QString &text) { widget->setText(text); }; };
    t.add(QStringLiteral("LblColunas.Caption"), {"Colunas", "Columnas", "Columns"}, caption(LblColunas));
    t.add(QStringLiteral("CmbColunas.Items.Periodo"), {QString::fromUtf8("Período"), QString::fromUtf8("Período"), "Period"},
          item(0));
    t.add(QStringLiteral("CmbColunas.Items.MesAMes"), {QString::fromUtf8("Mês a mês"), "Mes a mes", "Month by month"}, item(1));
    t.add(QStringLiteral("CmbColunas.Items.AnoAnterior"),
          {"Comparar com o ano anterior", QString::fromUtf8("Comparar con el año anterior"), "Compare with the previous year"},
          item(2));
    t.add(QStringLiteral("CmbColunas.Items.PeriodoAnterior"),
          {QString::fromUtf8("Comparar com o período anterior"), QString::fromUtf8("Comparar con el período anterior"),
           "Compare with the previous period"},
          item(3));
    t.add(QStringLiteral("CmbColunas.Items.EmpresaAEmpresa"), {"Empresa a empresa", "Empresa por empresa", "Company by company"},
          item(4));
    t.add(QStringLiteral("CmbColunas.Items.TrimestreATrimestre"),
          {"Trimestre a trimestre", "Trimestre a trimestre", "Quarter by quarter"}, item(5));
    t.add(QStringLiteral("ChkBxAcumulado.Caption"), {"&Acumulado", "&Acumulado", "&Accumulated"}, caption(ChkBxAcumulado));
    t.add(QStringLiteral("ChkBxAnaliseVertical.Caption"),
          {QString::fromUtf8("Análise vertical"), QString::fromUtf8("Análisis vertical"), "Vertical analysis"},
          caption(ChkBxAnaliseVertical));
    t.add(QStringLiteral("ChkBxAnaliseHorizontal.Caption"),
          {QString::fromUtf8("Análise horizontal"), QString::fromUtf8("Análisis horizontal"), "Horizontal analysis"},
          caption(ChkBxAnaliseHorizontal));
    t.add(QStringLiteral("ChkBxGrafico.Caption"), {QString::fromUtf8("Gráfico"), QString::fromUtf8("Gráfico"), "Chart"},
          caption(ChkBxGrafico));
}

void TF_RDemonstrativoResultadoExercicio::FormShow(QObject *Sender)
{
    TF_Print_Form5::FormShow(Sender);
    Q_Empresa.open();
}

void TF_RDemonstrativoResultadoExercicio::b_filialClick(QObject *)
{
    // A half-typed date is settled here, in this window, before the search dialog takes over.
    platform::widgets::finishEditing(this);
    MemoEmpresa->setFocus();
    if (!module::search::F_PesquisaGlobal5)
        throw platform::app::Failure(QStringLiteral("A pesquisa de empresas não está disponível."));
    const QVariant chosen = module::search::F_PesquisaGlobal5->Open(
        Q_Empresa.text(), 1, 2, 3, module::search::pgWordSearch, QString());
    if (!chosen.isValid() || chosen.isNull())
        return;
    MemoEmpresa->appendPlainText(chosen.toString());
}

QString TF_RDemonstrativoResultadoExercicio::empresasEscolhidas() const
{
    // The company list holds the companies the user may see, by code; the caption names the
    // chosen ones, in the order typed, each once.
    QStringList names;
    QList<double> seen;
    for (const QString &line : MemoEmpresa->toPlainText().split(u'\n')) {
        std::optional<double> code;
        try {
            code = companyCode(line);
        } catch (const std::exception &) {
            continue;
        }
        if (!code || seen.contains(*code))
            continue;
        seen << *code;
        for (int row = 0; row < Q_Empresa.rowCount(); ++row) {
            if (Q_Empresa.value(row, 0).toDouble() == *code) {
                names << Q_Empresa.value(row, 2).toString();
                break;
            }
        }
    }
    return names.join(QStringLiteral(", "));
}

void TF_RDemonstrativoResultadoExercicio::B_ImprimeClick(QObject *Sender)
{
    B_VisualizaClick(Sender);
}

void TF_RDemonstrativoResultadoExercicio::executarDemonstrativo()
{
    platform::widgets::finishEditing(this);
    // An empty date editor supplies no date: the run would otherwise report on a period the
    // user never chose.
    if (Edt_DataInicial->isEmpty() || Edt_DataFinal->isEmpty()) {
        MessageDlg(QString::fromUtf8("Informe a data inicial e a data final do período."), module::forms::MessageKind::Warning);
        (Edt_DataInicial->isEmpty() ? Edt_DataInicial : Edt_DataFinal)->setFocus();
        platform::app::abortSilently();
    }
    if (const QString problem = periodError(Edt_DataInicial->date(), Edt_DataFinal->date()); !problem.isEmpty()) {
        MessageDlg(problem, module::forms::MessageKind::Warning);
        Edt_DataInicial->setFocus();
        platform::app::abortSilently();
    }
    const DreParametros parametros{MemoEmpresa->toPlainText().split(u'\n'),
                                   Edt_DataInicial->date(),
                                   Edt_DataFinal->date(),
                                   ChkBxQuebrarObjetoCusto->isChecked(),
                                   columnModes().value(CmbColunas->currentIndex(), ColumnMode::Period),
                                   {ChkBxAnaliseVertical->isChecked(), ChkBxAnaliseHorizontal->isChecked()},
                                   ChkBxAcumulado->isEnabled() && ChkBxAcumulado->isChecked()};
    StatementHeading cabecalho;
    cabecalho.company = empresasEscolhidas();
    cabecalho.periodStart = Edt_DataInicial->displayText();
    cabecalho.periodEnd = Edt_DataFinal->displayText();
    // Steps 1 to 6: staging and the four datasets, each fed from the ones before. A year of a
    // large company takes seconds: the hourglass says the program is working.
    std::optional<IncomeStatement> lido;
    {
        module::forms::WaitCursor espera;
        module::forms::RunProgress::Scope andamento(*PnlAndamento);
        try {
            lido = runIncomeStatement(datasets, parametros, cabecalho);
        } catch (const platform::db::DatabaseError &e) {
            // The user's cancel stopped the statements: the form stays as it was, without a word.
            if (PnlAndamento->cancelled() && e.interrupted())
                platform::app::abortSilently();
            throw;
        }
        // A cancel that came as the last statement ended still cancels.
        if (PnlAndamento->cancelled())
            platform::app::abortSilently();
    }
    if (!lido) {
        MessageDlg(QString::fromUtf8("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."),
                   module::forms::MessageKind::Information);
        platform::app::abortSilently();
    }
    m_demonstrativo = std::move(lido);
    m_parametros = parametros;

    // Step 7: the report prints this statement: its figures, this run's companies and period,
    // and its cost-object choice. Several columns print on a layout of their own, made for them.
    layout.bind(*m_demonstrativo);
    layout.showCharts(ChkBxGrafico->isChecked());
    if (printsInColumns(*m_demonstrativo)) {
        m_columnsLayout = std::make_unique<ColumnsReportLayout>(*m_demonstrativo);
        m_columnsLayout->setFonteLogotipo([this] {
            if (!m_logotipo)
                m_logotipo = data::GetLogotipoEmpresa();
            return *m_logotipo;
        });
        m_columnsLayout->showCharts(ChkBxGrafico->isChecked());
        ppRelatorio = &m_columnsLayout->report();
    } else {
        ppRelatorio = &ppReport;
        m_columnsLayout.reset();
    }
}

void TF_RDemonstrativoResultadoExercicio::B_ExportarClick(QObject *)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    platform::db::RunScope run;
    executarDemonstrativo();
    const IncomeStatement demonstrativo = *m_demonstrativo;
    const StatementOutputOptions opcoes{.charts = ChkBxGrafico->isChecked()};
    exportar_relatorio([demonstrativo, opcoes](platform::xlsx::Workbook &workbook) {
        fillStatementWorkbook(demonstrativo, workbook, opcoes);
    }, &relatorio());
}

void TF_RDemonstrativoResultadoExercicio::B_VisualizaClick(QObject *Sender)
{
    executarDemonstrativo();

    // Step 8: printer or preview.
    platform::report::Report &report = relatorio();
    if (Sender == B_Imprime) {
        report.setAllowPrintToFile(true);
        report.setDevice(platform::report::Device::Printer);
        report.setShowPrintDialog(true);
        report.setDialogParent(this);
        report.print();
        return;
    }
    report.setDevice(platform::report::Device::Screen);
    std::unique_ptr<module::forms::TF_Preview> preview(new module::forms::TF_Preview(this));
    // Each figure opens what it sums, read for this run's statement.
    openFiguresIn(*preview, *m_demonstrativo, leitorComposicao, m_columnsLayout ? m_columnsLayout->columnsPerBlock() : 0);
    preview->Execute(report);
}

} // namespace module::reports::income_statement
