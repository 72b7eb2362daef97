/*
 * Builds the fixed layout of a printed listing: page setup first, then the page header, detail and
 * page footer bands. Detail fields name columns of the row source, which must supply them, while
 * the header's company and period labels only hold "-" and are found by name and filled in just
 * before printing. Nothing is printed here; the caller keeps the report and the row source and
 * starts the print itself.
 */
#include "module/errors/relatorioinconsistencias.h"

#include "platform/report/report.h"

namespace module::errors {

using namespace platform::report;

namespace {
// Equals the right edge of the page number box in the footer, 194.998 + 7.144, so the rules end
// where that box ends.
constexpr double kRuleWidth = 202.142;
}

void montaRelatorioInconsistencias(Report &report, DataSource *rows)
{
    report.setDocumentName(QStringLiteral("Relação Inconsistências Contabilização"));
    report.pageSetup().setPaper(QPageSize::A4);
    report.pageSetup().setOrientation(QPageLayout::Portrait);
    report.pageSetup().setMargins(mm(6.35), mm(6.35), mm(6.35), mm(19.05));
    report.setAllowPrintToFile(true);
    report.setDataSource(rows);

    const Font italic9 = Font::arial(9, false, true);
    const Font arial8 = Font::arial(8);
    const Font arial9 = Font::arial(9);

    Band *header = report.pageHeader();
    header->setName(QStringLiteral("ppHeaderBand1"));
    header->setHeight(mm(38.1));
    // Nothing printed runs into its neighbour: a text wider than its box is cut with "…", a
    // number or key that does not fit prints smaller.
    const auto elided = [](TextElement *text) { text->setOverflow(TextElement::Overflow::Elide); };
    const auto shrunk = [](TextElement *text) { text->setOverflow(TextElement::Overflow::Shrink); };

    shrunk(header->addLabel(QStringLiteral("Relação Inconsistências Contabilização"), {99.748, 11.377, 97.102, 5.821},
                            Font::arial(14, true), Qt::AlignRight));
    header->addLine({0, 18.256, kRuleWidth, 0});
    header->addLabel(QStringLiteral("Empresa:"), {0.794, 20.638, 14.0, 3.969}, italic9);
    Label *empresa = header->addLabel(QStringLiteral("-"), {15.61, 20.638, 113.242, 3.969}, italic9);
    // RelatorioBeforePrint() looks the label up under this exact name; after a rename it would go
    // on printing "-". The same holds for pplbPeriodo below.
    empresa->setName(QStringLiteral("pplbEmpresa"));
    elided(empresa);
    header->addLabel(QStringLiteral("Período:"), {2.117, 25.4, 13.0, 3.969}, italic9);
    Label *periodo = header->addLabel(QStringLiteral("-"), {15.61, 25.4, 67.733, 3.969}, italic9);
    periodo->setName(QStringLiteral("pplbPeriodo"));
    elided(periodo);
    header->addLine({0, 32.808, kRuleWidth, 0});
    header->addLine({0, 37.306, kRuleWidth, 0});
    // A heading has to be moved together with its detail field. The Chave heading sits at the
    // right of its column because the keys are right-aligned: it ends at 40.217 + 9.0 = 49.217,
    // the field at 30.956 + 17.463 = 48.419.
    const struct { const char16_t *text; double left; double width; } headings[] = {
        {u"Empresa", 0.794, 12.0},   {u"Data", 13.229, 17.0},     {u"Chave", 40.217, 9.0},
        {u"Espécie", 49.477, 36.0},  {u"Documento", 86.519, 21.0}, {u"Descrição", 107.95, 85.461},
    };
    for (const auto &h : headings)
        header->addLabel(QString::fromUtf16(h.text), {h.left, 33.338, h.width, 3.44}, arial8);

    Band *detail = report.detail();
    detail->setName(QStringLiteral("ppDetailBand1"));
    detail->setHeight(mm(3.704));
    // Lets a row become taller than 3.704 when the wrapped description needs more lines.
    detail->setGrowing(true);
    DataField *empresaField = detail->addField(QStringLiteral("CODIGO_EMPRESA"), {0.529, 0, 11.113, 3.704}, arial8,
                                               Qt::AlignRight);
    empresaField->setNumeric(true);
    shrunk(empresaField);
    // The field holds a date and no more: a time of day would run into the key column.
    DataField *data = detail->addField(QStringLiteral("DATA"), {13.229, 0, 16.933, 3.704}, arial8);
    data->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    shrunk(data);
    DataField *chave = detail->addField(QStringLiteral("CHAVE"), {30.956, 0, 17.463, 3.704}, arial8, Qt::AlignRight);
    chave->setNumeric(true);
    shrunk(chave);
    elided(detail->addField(QStringLiteral("ESPECIE"), {49.213, 0, 35.983, 3.704}, arial8));
    elided(detail->addField(QStringLiteral("DOCUMENTO"), {86.519, 0, 20.638, 3.704}, arial8));
    // DESCRICAO_ERRO is the whole text, not the DESCRICAO column cut to 250 characters that the
    // grid shows. It is the one detail field that wraps, so it gets neither elided() nor shrunk().
    DataField *descricao = detail->addField(QStringLiteral("DESCRICAO_ERRO"), {107.95, 0, 85.461, 3.704}, arial8);
    descricao->setName(QStringLiteral("ppDBMemo1"));
    descricao->setWordWrap(true);

    Band *footer = report.pageFooter();
    footer->setName(QStringLiteral("ppFooterBand1"));
    footer->setHeight(mm(5.027));
    footer->addLine({0, 0, kRuleWidth, 0});
    footer->addLabel(QStringLiteral("Korva - Sistemas Corporativos - RB"), {0, 0.794, 80.0, 3.969}, arial9);
    footer->addLabel(QStringLiteral("Emissão:"), {138.377, 0.794, 15.0, 3.969}, arial9);
    footer->addSystemVariable(SystemVariable::Variable::PrintDate, {153.723, 0.794, 22.0, 3.969}, arial9);
    footer->addLabel(QStringLiteral("Pag.:"), {178.859, 0.794, 9.0, 3.969}, arial9);
    footer->addSystemVariable(SystemVariable::Variable::PageNumber, {194.998, 0.794, 7.144, 3.969}, arial9,
                              Qt::AlignRight);
}

} // namespace module::errors
