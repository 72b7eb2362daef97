#pragma once

#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementchartpage.h"
#include "module/reports/income_statement/reportframe.h"
#include "module/reports/income_statement/tabledatasource.h"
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

    korva::report::Report &report() { return ppReport; }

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

    korva::report::Report ppReport;

    // The statement band's one row: each line's amount under its field. The lists' rows.
    TableDataSource statementLines;
    TableDataSource ppBDEPipeline;
    TableDataSource ppBDEPipeline_DespesaContabil;

    // Page header and footer.
    korva::report::Band *ppHeaderBand1 = nullptr;
    korva::report::Image *ppImage1 = nullptr;
    korva::report::Label *ppEmpresa = nullptr;
    korva::report::Label *ppDataBase = nullptr;
    korva::report::CheckBox *myCheckBoxQuebrarObjetoCusto = nullptr;
    korva::report::Band *ppFooterBand1 = nullptr;
    korva::report::Label *ppNomeUsuario = nullptr;

    // Main group and statement band.
    korva::report::Group *ppGroup2 = nullptr;
    korva::report::Band *ppGroupHeaderBand2 = nullptr;
    korva::report::Band *ppDetailBand1 = nullptr;
    korva::report::Band *ppGroupFooterBand2 = nullptr;

    // Family and group list.
    korva::report::SubReport *ppSubReport2 = nullptr;
    korva::report::Group *ppGroup4 = nullptr;
    korva::report::Band *ppGroupHeaderBand4 = nullptr;
    korva::report::Band *ppSummaryBand3 = nullptr;

    // Expense list.
    korva::report::SubReport *ppSubReport1 = nullptr;
    korva::report::Group *ppGroup1 = nullptr;
    korva::report::Band *ppGroupHeaderBand1 = nullptr;
    korva::report::Band *ppGroupFooterBand1 = nullptr;
    korva::report::Group *ppGroup3 = nullptr;
    korva::report::Band *ppGroupFooterBand3 = nullptr;
    korva::report::Band *ppSummaryBand1 = nullptr;
    korva::report::Label *pplblCodigoObjetoCusto = nullptr;
    korva::report::Label *pplblDescricaoObjetoCusto = nullptr;
    korva::report::Label *ppLblCodigoConta = nullptr;
    korva::report::Label *ppLblDescricaoConta = nullptr;
    korva::report::Label *ppLblValorDespesa = nullptr;
    korva::report::Label *ppLblPercentualDespesa = nullptr;
    korva::report::DataField *ppDBTextCodigoObjetoCusto = nullptr;
    korva::report::DataField *ppDBTextDescricaoObjetoCusto = nullptr;
    korva::report::DataField *ppDBTextCodigoConta = nullptr;
    korva::report::DataField *ppDBTextDescricaoConta = nullptr;
    korva::report::Calc *ppDBCalcCreditoObjetoCusto = nullptr;
    korva::report::Calc *ppDBCalcDebitoObjetoCusto = nullptr;
    korva::report::Calc *ppDBCalcValorObjetoCusto = nullptr;
    korva::report::Calc *ppDBCalcPercentualObjetoCusto = nullptr;
    korva::report::Line *ppLineCredito = nullptr;
    korva::report::Line *ppLineDebito = nullptr;
    korva::report::Line *ppLineValor = nullptr;
    korva::report::Line *ppLinePercentual = nullptr;

private:
    void showCostObjects(bool costObjects);
    void montarPagina();
    void montarMoldura();
    void montarDemonstrativo();
    void montarListaFamiliaGrupo();
    void montarListaDespesas();

    std::optional<IncomeStatement> m_statement;
    // After both lists (declared after the report it draws into).
    ChartPages m_chartPages{ppReport};
    DatasetTable m_statementLines;
    std::function<QImage()> m_fonteLogotipo;
    ReportFrame m_frame;
};

} // namespace module::reports::income_statement
