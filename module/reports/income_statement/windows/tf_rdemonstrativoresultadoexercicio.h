#pragma once

#include "module/forms/runprogress.h"
#include "module/forms/tf_print_form5.h"
#include "module/reports/income_statement/outputs/columnsreportlayout.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/windows/tf_composicao.h"
#include "platform/db/query.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace platform::widgets { class DateEdit; }

namespace module::reports::income_statement {

// The income statement form: the period, the companies (typed or picked), the cost-object
// choice; preview and print run the whole statement from the database.
class TF_RDemonstrativoResultadoExercicio : public module::forms::TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoExercicio(QWidget *parent = nullptr,
                                                 platform::i18n::LanguageDispatcher *dispatcher = nullptr);
    ~TF_RDemonstrativoResultadoExercicio() override;

    QLabel *Label7 = nullptr;
    platform::widgets::DateEdit *Edt_DataInicial = nullptr;
    platform::widgets::DateEdit *Edt_DataFinal = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *MemoEmpresa = nullptr;
    QToolButton *b_filial = nullptr;
    QCheckBox *ChkBxQuebrarObjetoCusto = nullptr;
    // The columns side by side (in the order of columnModes()) and the analyses beside them.
    QLabel *LblColunas = nullptr;
    QComboBox *CmbColunas = nullptr;
    QCheckBox *ChkBxAcumulado = nullptr;  // enabled with months or quarters only
    QCheckBox *ChkBxAnaliseVertical = nullptr;
    QCheckBox *ChkBxAnaliseHorizontal = nullptr;
    QCheckBox *ChkBxGrafico = nullptr;
    // The step of a run that takes a while, and its "Cancelar".
    module::forms::RunProgress *PnlAndamento = nullptr;

    // The companies the user may report on; open while the form is shown.
    platform::db::Query Q_Empresa;
    DreDatasets datasets;
    DreReportLayout layout;
    platform::report::Report &ppReport;
    // The report the latest run prints: `ppReport` for one period, the columns' layout's for several.
    platform::report::Report &relatorio() { return ppRelatorio ? *ppRelatorio : ppReport; }
    // The layout of a statement of several columns; null after a run of one period.
    ColumnsReportLayout *columnsLayout() const { return m_columnsLayout.get(); }

    void FormShow(QObject *Sender) override;
    void b_filialClick(QObject *Sender);
    // The run flow, bound to both run buttons; Sender is the button pressed.
    void B_VisualizaClick(QObject *Sender) override;
    void B_ImprimeClick(QObject *Sender) override;
    // Runs the statement and opens the export dialog with it: PDF writes the report, Excel the
    // statement's workbook.
    void B_ExportarClick(QObject *Sender);

    // What a figure of the preview sums; without it the preview's figures open nothing.
    CompositionReader leitorComposicao;

    // The statement of the latest run; empty before the first.
    const std::optional<IncomeStatement> &demonstrativo() const { return m_demonstrativo; }

    // "Empresa:" of the report: the chosen companies as the company list shows them.
    QString empresasEscolhidas() const;

private:
    void buildControls();
    void translateColumnChoice();
    // The run flow up to the layout switch; ends silently (after saying why) when there is
    // nothing to report.
    void executarDemonstrativo();

    // The parameters of the latest run, which its figures are read again with.
    std::optional<DreParametros> m_parametros;
    std::optional<IncomeStatement> m_demonstrativo;
    std::unique_ptr<ColumnsReportLayout> m_columnsLayout;
    // The company's logo, read once for the form's columns layouts as `layout` reads its own.
    std::optional<QImage> m_logotipo;
};

// The statement of the company list.
QStringList empresaStatement();

// The form created by the latest call of the module's export (component name
// F_RDemonstrativoResultadoExercicio).
extern QPointer<TF_RDemonstrativoResultadoExercicio> F_RDemonstrativoResultadoExercicio;

} // namespace module::reports::income_statement
