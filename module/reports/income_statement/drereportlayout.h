#pragma once

#include "platform/dbreport/resultdatasource.h"
#include "platform/report/report.h"

#include <QImage>
#include <QString>

#include <functional>

namespace module::reports::income_statement {

class DreDatasets;
class IncomeStatement;

// What the page header shows that only the caller knows: the company caption and the period
// as its date editors display it. Kept as callbacks so the layout needs no widget; an empty
// callback leaves its part blank.
struct DreCabecalho
{
    std::function<QString()> empresa;          // "Empresa:" value
    std::function<QString()> dataInicialTexto; // period start, dd/mm/yyyy as shown
    std::function<QString()> dataFinalTexto;   // period end, dd/mm/yyyy as shown
};

// The income statement report ("ppReport"): built whole by the constructor, bound to the four
// datasets by setDatasets(), switched to the cost-object choice by ajustarLayout() before each
// output. The named elements are members, so the form reaches them as it would its components;
// every element also carries its name for ppReport.find<T>(name).
class DreReportLayout
{
public:
    DreReportLayout();
    DreReportLayout(const DreReportLayout &) = delete;
    DreReportLayout &operator=(const DreReportLayout &) = delete;

    korva::report::Report &report() { return ppReport; }

    // Points the four pipelines at the datasets; the datasets stay owned (and opened) by the caller.
    void setDatasets(DreDatasets &datasets);
    void setCabecalho(DreCabecalho cabecalho) { m_cabecalho = std::move(cabecalho); }
    // Where the logo comes from; the session's current company by default.
    void setFonteLogotipo(std::function<QImage()> fonte) { m_fonteLogotipo = std::move(fonte); }

    // The run flow's layout switch: cost-object columns and subtotals shown exactly when
    // `quebrarObjetoCusto`, account columns moved into or out of their place, the header's check
    // box, and the main group's rule made visible.
    void ajustarLayout(bool quebrarObjetoCusto);
    // Heads the report with the statement's company and period and switches the layout to its
    // cost-object choice: what every front end does before an output.
    void bindStatement(const IncomeStatement &statement);

    // Print handlers. The constructor hooks both into the report; a form that wants its own
    // handler replaces the hook and calls these from it.
    void ppReportBeforePrint();
    void ppGroupFooterBand1BeforePrint();
    // Shows a cost object's subtotal figures when it has more than one row.
    void ppGroupFooterBand3BeforePrint();
    int linhasDoObjetoCusto() const;

    // True once the logo has been asked for (whether or not one was found).
    bool logotipoCarregado() const { return m_logotipoCarregado; }

    korva::report::Report ppReport;

    platform::dbreport::ResultDataSource ppBDEPipeline_LucroBrutoAtualizado;
    platform::dbreport::ResultDataSource ppBDEPipeline_LucroLiquido;
    platform::dbreport::ResultDataSource ppBDEPipeline;
    platform::dbreport::ResultDataSource ppBDEPipeline_DespesaContabil;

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
    void montarPagina();
    void montarCabecalho();
    void montarRodape();
    void montarDemonstrativo();
    void montarListaFamiliaGrupo();
    void montarListaDespesas();

    DreCabecalho m_cabecalho;
    std::function<QImage()> m_fonteLogotipo;
    bool m_logotipoCarregado = false;
};

// The company as the form's company list names it: "(" + the code in the server's "00" number
// format + ") " + the legal name, e.g. "( 01) Comercial Um". Empty when there is no such company.
QString descricaoEmpresa(double codigoEmpresa);

} // namespace module::reports::income_statement
