#pragma once

#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/statementchartpage.h"
#include "module/reports/income_statement/outputs/reportframe.h"
#include "module/reports/income_statement/outputs/tabledatasource.h"
#include "platform/report/report.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace module::reports::income_statement {

// The income statement report ("ppReport"): built whole by the constructor, bound to a
// statement by bind() before each output. The named elements are members, so the form reaches
// them as it would its components; every element also carries its name for
// ppReport.find<T>(name).
class DreReportLayout
{
public:
    DreReportLayout();
    DreReportLayout(const DreReportLayout &) = delete;
    DreReportLayout &operator=(const DreReportLayout &) = delete;

    platform::report::Report &report() { return ppReport; }

    // Prints `statement` from now on: its lines in the statement band, its two lists, its
    // heading (company, period, user), and the layout switched to its cost-object choice (the
    // cost-object columns and subtotals shown exactly when it breaks by cost object, the account
    // columns moved into or out of their place, the header's check box, the main group's rule
    // made visible). The layout keeps its own copy.
    void bind(const IncomeStatement &statement);
    const std::optional<IncomeStatement> &statement() const { return m_statement; }
    // A page of charts after the bound statement (the waterfall from sales to net profit and the
    // groups' margins), and for several columns a page of each column's results; none by
    // default. Drawn from the statement bound last: call after bind().
    void showCharts(bool shown);
    // Where the logo comes from; the session's current company by default.
    void setFonteLogotipo(std::function<QImage()> fonte) { m_fonteLogotipo = std::move(fonte); }

    // Print handlers. The constructor hooks both into the report; a form that wants its own
    // handler replaces the hook and calls these from it. They read the bound statement only.
    void ppReportBeforePrint();
    void ppGroupFooterBand1BeforePrint();
    // Shows a cost object's subtotal figures when it has more than one row.
    void ppGroupFooterBand3BeforePrint();
    int linhasDoObjetoCusto() const;

    // True once the logo has been asked for (whether or not one was found).
    bool logotipoCarregado() const { return m_frame.logoLoaded; }

    platform::report::Report ppReport;

    // The statement band's one row: each line's amount under its field. The lists' rows.
    TableDataSource statementLines;
    TableDataSource ppBDEPipeline;
    TableDataSource ppBDEPipeline_DespesaContabil;

    // Page header and footer.
    platform::report::Band *ppHeaderBand1 = nullptr;
    platform::report::Image *ppImage1 = nullptr;
    platform::report::Label *ppEmpresa = nullptr;
    platform::report::Label *ppDataBase = nullptr;
    platform::report::CheckBox *myCheckBoxQuebrarObjetoCusto = nullptr;
    platform::report::Band *ppFooterBand1 = nullptr;
    platform::report::Label *ppNomeUsuario = nullptr;

    // Main group and statement band.
    platform::report::Group *ppGroup2 = nullptr;
    platform::report::Band *ppGroupHeaderBand2 = nullptr;
    platform::report::Band *ppDetailBand1 = nullptr;
    platform::report::Band *ppGroupFooterBand2 = nullptr;

    // Family and group list.
    platform::report::SubReport *ppSubReport2 = nullptr;
    platform::report::Group *ppGroup4 = nullptr;
    platform::report::Band *ppGroupHeaderBand4 = nullptr;
    platform::report::Band *ppSummaryBand3 = nullptr;

    // Expense list.
    platform::report::SubReport *ppSubReport1 = nullptr;
    platform::report::Group *ppGroup1 = nullptr;
    platform::report::Band *ppGroupHeaderBand1 = nullptr;
    platform::report::Band *ppGroupFooterBand1 = nullptr;
    platform::report::Group *ppGroup3 = nullptr;
    platform::report::Band *ppGroupFooterBand3 = nullptr;
    platform::report::Band *ppSummaryBand1 = nullptr;
    platform::report::Label *pplblCodigoObjetoCusto = nullptr;
    platform::report::Label *pplblDescricaoObjetoCusto = nullptr;
    platform::report::Label *ppLblCodigoConta = nullptr;
    platform::report::Label *ppLblDescricaoConta = nullptr;
    platform::report::Label *ppLblValorDespesa = nullptr;
    platform::report::Label *ppLblPercentualDespesa = nullptr;
    platform::report::DataField *ppDBTextCodigoObjetoCusto = nullptr;
    platform::report::DataField *ppDBTextDescricaoObjetoCusto = nullptr;
    platform::report::DataField *ppDBTextCodigoConta = nullptr;
    platform::report::DataField *ppDBTextDescricaoConta = nullptr;
    platform::report::Calc *ppDBCalcCreditoObjetoCusto = nullptr;
    platform::report::Calc *ppDBCalcDebitoObjetoCusto = nullptr;
    platform::report::Calc *ppDBCalcValorObjetoCusto = nullptr;
    platform::report::Calc *ppDBCalcPercentualObjetoCusto = nullptr;
    platform::report::Line *ppLineCredito = nullptr;
    platform::report::Line *ppLineDebito = nullptr;
    platform::report::Line *ppLineValor = nullptr;
    platform::report::Line *ppLinePercentual = nullptr;

private:
    void showCostObjects(bool costObjects);
    void montarPagina();
    void montarMoldura();
    void montarDemonstrativo();
    void montarDemonstrativoComAnalise();
    void montarListaFamiliaGrupo();
    void montarListaDespesas();

    std::optional<IncomeStatement> m_statement;
    // After both lists (declared after the report it draws into).
    ChartPages m_chartPages{ppReport};
    DatasetTable m_statementLines;
    // The statement band's elements without an analysis and with the vertical one beside the
    // amounts: one set shows, as the bound statement asks.
    QList<platform::report::Element *> m_semAnalise;
    QList<platform::report::Element *> m_comAnalise;
    std::function<QImage()> m_fonteLogotipo;
    ReportFrame m_frame;
};

} // namespace module::reports::income_statement
