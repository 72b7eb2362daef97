/*
 * Builds the printed income statement as bands and elements, and ties its parts to four query
 * pipelines. The constructor lays everything out once, in an order that matters because later
 * steps attach their parts to bands and subreports made by earlier ones. Afterwards setDatasets
 * supplies the queries, bindStatement supplies the heading and the column arrangement, and the
 * before-print handlers fill, hide or resize elements while the report is produced. The element
 * pointers kept as members are what the building steps and those handlers share.
 */
#include "module/reports/income_statement/drereportlayout.h"

#include "module/data/sessionhelpers.h"
#include "module/reports/income_statement/dredatasets.h"
#include "module/reports/income_statement/incomestatement.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"

#include <initializer_list>

namespace module::reports::income_statement {

using namespace korva::report;

namespace {

// Printable width of Letter landscape with 6.35 mm margins.
constexpr double kLargura = 266.7;

const QString kValor = QStringLiteral("##,#0.00");
// Also formats the percentage column of the expense list, so a change here shows in both lists.
const QString kPeso = QStringLiteral("##,#0.000");
const QString kQuantidade = QStringLiteral("##,#0");
const QString kQuantidadeTotal = QStringLiteral("#,0;-#,0");

const QColor kCinzaCodigo(201, 201, 201);
const QColor kCinzaTexto(128, 128, 128);
const QColor kPrata(192, 192, 192);

// A long name ends at its box's right edge with an ellipsis instead of running over the next
// column.
void cortarNaLargura(TextElement *element)
{
    element->setOverflow(TextElement::Overflow::Elide);
}

// A header caption shrinks until it fits its box (down to a size still read on paper), so that
// no name of a long company list is lost; only beyond that is it cut.
void reduzirAteCaber(Label *element, double pontosMinimos)
{
    // The font goes down in half-point steps: from 8 points with a minimum of 5 it takes at most
    // six. The text must already be set, because the loop measures what the label holds at that
    // moment.
    Font fonte = element->font();
    while (fonte.pointSize > pontosMinimos && element->textWidth(element->text()) > element->width().dots()) {
        fonte.pointSize -= 0.5;
        element->setFont(fonte);
    }
}

// Hands back its argument with its own type, so a create call can be wrapped in it and still be
// assigned to a typed member.
template <class T> T *nomear(T *element, const QString &name)
{
    element->setName(name);
    return element;
}

// For a Band pointer the compiler prefers this plain function to the template above, since both
// match exactly.
Band *nomear(Band *band, const QString &name)
{
    band->setName(name);
    return band;
}

// Statement band: four columns of caption, amount and sign marker.
constexpr double kColuna = kLargura / 4;
constexpr double kTopoLinhas = 1.5;
constexpr double kPasso = 3.6;
constexpr double kAlturaLinha = 3.2;
constexpr double kLinhaResultado = 41.5;

// Column positions of the family and group list: the "Grupos" block, then four blocks of
// quantity, stock-unit quantity and value.
constexpr double kGrupos = 58.0;
// (266.7 - 58) / 4 gives 52.175 mm for each block.
constexpr double kBloco = (kLargura - kGrupos) / 4;
// A column's left edge and width in millimetres, the edge counted from the start of its block
// rather than from the page margin.
struct Medida { double left, width; };
// Each column keeps its left edge; the value column stops short of the next block's rule so
// that its figures never touch it.
constexpr Medida kQtd{0.2, 12.6};
constexpr Medida kPesoCol{13.3, 18.2};
// Ends 50.9 mm into a block of 52.175 mm, which leaves about 1.3 mm before the next rule.
constexpr Medida kValorCol{32.0, 18.9};

// Column positions of the expense list.
constexpr double kCodigoObjetoLbl = 3.44, kCodigoObjetoFld = 3.57, kCodigoLargura = 9.0;
constexpr double kDescricaoObjetoLbl = 14.29, kDescricaoObjetoFld = 14.42, kDescricaoObjetoLargura = 73.0;
// The two left edges here are only starting positions: ajustarLayout moves the account columns to
// 89.3 and 100.2 mm, or to the left margin when there is no break by cost object.
constexpr double kCodigoContaDesenho = 89.17, kDescricaoContaDesenho = 100.01, kDescricaoContaLargura = 64.0;
// With a width of 22 mm the last column ends at 266.2 mm, just inside the printable 266.7;
// widening any of the four means moving its neighbours.
constexpr double kCreditoX = 166.7, kDebitoX = 192.4, kSaldoX = 218.3, kPercentualX = 244.2;
constexpr double kValoresLargura = 22.0;
constexpr double kFiletePequeno = 13.2;

} // namespace

// Gives the company's code and name as one text, or an empty string when no company has that code.
QString descricaoEmpresa(double codigoEmpresa)
{
    platform::db::Query query;
    // to_char keeps a place for the sign, so company 5 reads "( 05) " followed by its name.
    query.setSql(QStringList{
        QStringLiteral("select '(' || to_char(codigo_empresa, '00') || ') ' || razao_social as razao_social"),
        QStringLiteral("  from korva_fis.empresa"),
        QStringLiteral(" where codigo_empresa = :codigo_empresa")});
    query.bind(QStringLiteral("codigo_empresa"), codigoEmpresa);
    query.open();
    return query.isEmpty() ? QString() : query.field(QStringLiteral("RAZAO_SOCIAL")).asText();
}

// The logo source starts out as GetLogotipoEmpresa; it is only stored here and gets called from
// ppReportBeforePrint.
DreReportLayout::DreReportLayout() : m_fonteLogotipo(&data::GetLogotipoEmpresa)
{
    montarPagina();
    montarCabecalho();
    montarRodape();
    // From here the order is fixed: this step creates ppGroupFooterBand2, which holds both lists,
    // and the expense list positions itself relative to the family list's subreport.
    montarDemonstrativo();
    montarListaFamiliaGrupo();
    montarListaDespesas();

    // The handlers capture this object's address, so the layout must stay where it is for as long
    // as its report can print.
    ppReport.setBeforePrint([this] { ppReportBeforePrint(); });
    ppGroupFooterBand1->setBeforePrint([this] { ppGroupFooterBand1BeforePrint(); });
    ppGroupFooterBand3->setBeforePrint([this] { ppGroupFooterBand3BeforePrint(); });
}

// The pipelines are given the addresses of queries that live inside the datasets object, so that
// object must outlive every use of the report.
void DreReportLayout::setDatasets(DreDatasets &datasets)
{
    ppBDEPipeline_LucroBrutoAtualizado.setQuery(&datasets.Qr_LucroBrutoAtualizado);
    ppBDEPipeline_LucroLiquido.setQuery(&datasets.Qr_LucroLiquido);
    ppBDEPipeline.setQuery(&datasets.Qr_Relatorio);
    ppBDEPipeline_DespesaContabil.setQuery(&datasets.Qr_DespesaContabil);
}

void DreReportLayout::montarPagina()
{
    PageSetup &page = ppReport.pageSetup();
    page.setPaper(QPageSize::Letter);
    page.setOrientation(QPageLayout::Landscape);
    // Letter landscape is 279.4 mm wide; two margins of 6.35 mm leave the 266.7 mm of kLargura. A
    // change of paper, orientation or margins needs that constant changed too.
    page.setMargins(inch(0.25));
    // The title a PDF viewer shows for the file.
    ppReport.setDocumentName(QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
    ppReport.setAllowPrintToFile(true);
    // The report itself runs over the gross profit query. The two lists set their own source on
    // their subreports, and some statement lines name another one in montarDemonstrativo.
    ppReport.setDataSource(&ppBDEPipeline_LucroBrutoAtualizado);
}

void DreReportLayout::montarCabecalho()
{
    ppHeaderBand1 = nomear(ppReport.pageHeader(), QStringLiteral("ppHeaderBand1"));
    Band *b = ppHeaderBand1;
    b->setHeight(mm(35.719));

    ppImage1 = nomear(b->addImage({0, 0, 51.9, 20.4}), QStringLiteral("ppImage1"));
    ppImage1->setStretch(true);
    // The logo fills its 51.9 by 20.4 mm box whatever its own proportions.
    ppImage1->setMaintainAspectRatio(false);
    ppImage1->setCenter(true);

    nomear(b->addLabel(QString::fromUtf8("Demonstrativo do Resultado do Exercício"), {60, 14.6, kLargura - 60, 6.0},
                       Font::arial(14, true), Qt::AlignRight),
           QStringLiteral("ppLblTitulo"));
    nomear(b->addLine({0, 20.6, kLargura, 0.3}), QStringLiteral("ppLineCabecalho"));

    const Font italico = Font::arial(8, false, true);
    nomear(b->addLabel(QStringLiteral("Empresa:"), {0, 21.8, 17, 3.6}, italico, Qt::AlignRight),
           QStringLiteral("ppLblEmpresa"));
    // As wide as the header leaves free at its height: a list of companies is long.
    ppEmpresa = nomear(b->addLabel(QString(), {18, 21.8, kLargura - 18, 3.6}, italico), QStringLiteral("ppEmpresa"));
    // This covers what shrinking cannot: ppReportBeforePrint first reduces the font to as little
    // as 5 points, and only text still too wide is cut.
    cortarNaLargura(ppEmpresa);
    nomear(b->addLabel(QStringLiteral("Data Base:"), {0, 25.6, 17, 3.6}, italico, Qt::AlignRight),
           QStringLiteral("ppLblDataBase"));
    ppDataBase = nomear(b->addLabel(QString(), {18, 25.6, 170, 3.6}, italico), QStringLiteral("ppDataBase"));
    // Shows on paper how the report was run; ajustarLayout ticks or clears it.
    myCheckBoxQuebrarObjetoCusto =
        nomear(b->addCheckBox({18, 29.75, 3.0, 3.0}), QStringLiteral("myCheckBoxQuebrarObjetoCusto"));
    nomear(b->addLabel(QStringLiteral("Quebrar por Objeto de Custo"), {22, 29.4, 80, 3.6}, italico),
           QStringLiteral("ppLblQuebrarObjetoCusto"));

    nomear(b->addRect({kLargura - 20, 29.8, 20, 5.6}, kCinzaCodigo), QStringLiteral("ppShapeCodigoRelatorio"));
    nomear(b->addLabel(QStringLiteral("CTB003"), {kLargura - 20, 30.5, 20, 4.4}, Font::arial(10, true), Qt::AlignHCenter),
           QStringLiteral("ppLblCodigoRelatorio"));
}

void DreReportLayout::montarRodape()
{
    ppFooterBand1 = nomear(ppReport.pageFooter(), QStringLiteral("ppFooterBand1"));
    Band *b = ppFooterBand1;
    // The footer's texts start at 0.9 mm and are 3.4 mm high, so they end at 4.3 mm, inside this
    // height.
    b->setHeight(mm(4.498));
    const Font f = Font::arial(8);
    nomear(b->addLine({0, 0.3, kLargura, 0.3}), QStringLiteral("ppLineRodape"));
    nomear(b->addLabel(QStringLiteral("TELMARIS Software"), {0, 0.9, 40, 3.4}, f), QStringLiteral("ppLblSoftware"));
    // Left empty here, like the company and period labels, and filled in ppReportBeforePrint.
    ppNomeUsuario = nomear(b->addLabel(QString(), {60, 0.9, 70, 3.4}, f), QStringLiteral("ppNomeUsuario"));
    nomear(b->addLabel(QString::fromUtf8("Emissão:"), {150, 0.9, 16, 3.4}, f, Qt::AlignRight),
           QStringLiteral("ppLblEmissao"));
    SystemVariable *emissao = b->addSystemVariable(SystemVariable::Variable::PrintDateTime, {167, 0.9, 30, 3.4}, f);
    // In this format "nn" is the minutes, since "mm" already stands for the month.
    emissao->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    nomear(emissao, QStringLiteral("ppSystemVariableEmissao"));
    nomear(b->addLabel(QString::fromUtf8("Página:"), {235, 0.9, 20, 3.4}, f, Qt::AlignRight),
           QStringLiteral("ppLblPagina"));
    nomear(b->addSystemVariable(SystemVariable::Variable::PageNumber, {256, 0.9, kLargura - 256, 3.4}, f,
                                Qt::AlignRight),
           QStringLiteral("ppSystemVariablePagina"));
}

void DreReportLayout::montarDemonstrativo()
{
    // The main data has no DATA_SAIDA, so this group never breaks: it wraps the whole report
    // and its footer carries the two lists after the statement.
    ppGroup2 = ppReport.addGroup(QStringLiteral("DATA_SAIDA"));
    ppGroup2->setName(QStringLiteral("ppGroup2"));
    ppGroup2->setKeepTogether(true);
    ppGroupHeaderBand2 = nomear(ppGroup2->header(), QStringLiteral("ppGroupHeaderBand2"));
    ppGroupHeaderBand2->setHeight(mm(1.588));
    // Stays hidden until ajustarLayout turns it on, so the rule below prints only after that call.
    ppGroupHeaderBand2->setVisible(false);
    nomear(ppGroupHeaderBand2->addLine({0, 0.4, kLargura, 0.3}), QStringLiteral("ppLineGrupo2"));

    ppDetailBand1 = nomear(ppReport.detail(), QStringLiteral("ppDetailBand1"));
    Band *b = ppDetailBand1;
    b->setHeight(mm(50.006));

    const Font normal = Font::arial(7);
    const Font negrito = Font::arial(7, true);
    // Draws one statement line within its column: caption from 1.0 mm, amount from 39.5 to 59.8,
    // sign marker from 60.5 to 65.1, all inside the column's 66.675 mm. An empty field gives a
    // line without an amount, and an empty sign gives no marker.
    auto linha = [&](int coluna, double top, const QString &legenda, const QString &campo, const QString &sinal,
                     bool bold, DataSource *fonte = nullptr) {
        const double x = coluna * kColuna;
        const Font f = bold ? negrito : normal;
        b->addLabel(legenda, {x + 1.0, top, 38.5, kAlturaLinha}, f);
        if (!campo.isEmpty()) {
            DataField *field = nomear(b->addField(campo, {x + 39.5, top, 20.3, kAlturaLinha}, f, Qt::AlignRight, kValor),
                                      QStringLiteral("ppDBText") + campo);
            field->setDataSource(fonte);
        }
        if (!sinal.isEmpty())
            b->addLabel(sinal, {x + 60.5, top, 4.6, kAlturaLinha}, f);
    };
    auto item = [](int n) { return kTopoLinhas + n * kPasso; };
    // The statement's lines, captions and signs are the statement model's; the band draws them
    // in its four columns, each column's result on the result line.
    for (const StatementLineSpec &spec : statementLineSpecs()) {
        // A result goes to 41.5 mm whatever number of lines stands above it, and the line under it
        // to 45.1. Any other position counts down from the top, so position 3 lands at 12.3 mm.
        const double top = spec.position == StatementLineSpec::kResult        ? kLinhaResultado
                           : spec.position == StatementLineSpec::kUnderResult ? kLinhaResultado + kPasso
                                                                              : item(spec.position);
        // A note is only a grey italic text and may use 60 mm, because no amount or sign follows
        // it.
        if (spec.note) {
            b->addLabel(spec.caption, {spec.section * kColuna + 1.0, top, 60, kAlturaLinha},
                        Font::arial(7, false, true).withColor(kCinzaTexto));
            continue;
        }
        // Only expense and net profit lines name a source of their own; the others pass null and
        // draw on the report's main one, the gross profit query.
        DataSource *fonte = spec.source == StatementSource::Expenses    ? &ppBDEPipeline_DespesaContabil
                            : spec.source == StatementSource::NetProfit ? &ppBDEPipeline_LucroLiquido
                                                                         : nullptr;
        linha(spec.section, top, spec.caption, spec.field, signMarker(spec.sign), spec.bold, fonte);
    }

    // Counting starts at 1 because rules stand only between columns, at 66.675, 133.35 and 200.025
    // mm. They end at 39.1 mm, so the result line stays free of them.
    for (int c = 1; c <= 3; ++c)
        nomear(b->addLine({c * kColuna, kTopoLinhas, 0.3, 37.6}, Qt::Vertical, 0.75, Qt::DotLine),
               QStringLiteral("ppLineColuna%1").arg(c));

    ppGroupFooterBand2 = nomear(ppGroup2->footer(), QStringLiteral("ppGroupFooterBand2"));
    // The two subreports placed here are declared 5 mm high but print as many rows as their
    // queries return, so the band has to grow with them.
    ppGroupFooterBand2->setGrowing(true);
}

void DreReportLayout::montarListaFamiliaGrupo()
{
    // Kept in a member because montarListaDespesas positions its own subreport relative to this
    // one.
    ppSubReport2 = nomear(ppGroupFooterBand2->addSubReport(mm(1.058), mm(5.0)), QStringLiteral("ppSubReport2"));
    ReportBody &body = ppSubReport2->body();
    body.setDataSource(&ppBDEPipeline);

    // A group without break field: its header is the list's heading, repeated on every page.
    ppGroup4 = body.addGroup();
    ppGroup4->setName(QStringLiteral("ppGroup4"));
    ppGroup4->setReprintHeaderOnNewPage(true);
    ppGroupHeaderBand4 = nomear(ppGroup4->header(), QStringLiteral("ppGroupHeaderBand4"));
    Band *h = ppGroupHeaderBand4;
    h->setHeight(mm(16.933));

    h->addLabel(QStringLiteral("DEMONSTRATIVO POR FAMILIA E GRUPO"), {0, 0.8, 120, 3.2}, Font::arial(7, true));
    // The heading box runs from 4.8 to 16.2 mm inside a band of 16.933. The divider at 9.4 leaves
    // the block titles above it and the column captions, which start at 11.6, below.
    const double caixaTopo = 4.8, caixaBase = 16.2, divisao = 9.4;
    h->addRect({0, caixaTopo, kLargura, caixaBase - caixaTopo}, Qt::transparent, true);
    h->addLine({0, divisao, kLargura, 0.3});
    const Font titulo = Font::arial(8, true);
    const Font sub = Font::arial(7, true).withColor(kCinzaTexto);
    const double subTopo = divisao + 2.2;
    h->addLabel(QStringLiteral("Grupos"), {0, caixaTopo + 0.7, kGrupos, 3.6}, titulo, Qt::AlignHCenter);
    h->addLabel(QStringLiteral("Fam"), {0.5, subTopo, 7, 3.2}, sub, Qt::AlignRight);
    h->addLabel(QStringLiteral("Grupo"), {9.0, subTopo, 9, 3.2}, sub, Qt::AlignRight);
    // The order must match the rows of medidas further down: the same index places a block's title
    // here and its figures there.
    const char *blocos[] = {"Estoque Inicial", "Compras", "Vendas", "Estoque Final"};
    for (int i = 0; i < 4; ++i) {
        // Block 1, for example, starts at 58 + 52.175 = 110.175 mm. The detail and total columns
        // below use the same sum, which keeps them under their headings.
        const double x = kGrupos + i * kBloco;
        h->addLine({x, caixaTopo, 0.3, caixaBase - caixaTopo}, Qt::Vertical);
        h->addLabel(QString::fromLatin1(blocos[i]), {x, caixaTopo + 0.7, kBloco, 3.6}, titulo, Qt::AlignHCenter);
        h->addLabel(QStringLiteral("Qtd"), {x + kQtd.left, subTopo, kQtd.width, 3.2}, sub, Qt::AlignRight);
        h->addLabel(QStringLiteral("Peso"), {x + kPesoCol.left, subTopo, kPesoCol.width, 3.2}, sub, Qt::AlignRight);
        h->addLabel(QStringLiteral("Valor"), {x + kValorCol.left, subTopo, kValorCol.width, 3.2}, sub, Qt::AlignRight);
    }

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBand3"));
    d->setHeight(mm(3.969));
    d->setAlternateRowColor(kPrata);
    const Font f = Font::arial(7);
    const double y = 0.4, alt = 3.2;
    d->addField(QStringLiteral("CODIGO_FAMILIA"), {0.5, y, 7, alt}, f, Qt::AlignRight);
    d->addField(QStringLiteral("CODIGO_GRUPO"), {9.0, y, 9, alt}, f, Qt::AlignRight);
    // The name runs from 19.5 to 57.5 mm, half a millimetre short of the first block's rule.
    cortarNaLargura(d->addField(QStringLiteral("NOME_GRUPO"), {19.5, y, kGrupos - 20.0, alt}, f));

    const struct { const char *qtd, *peso, *valor; } medidas[] = {
        {"QUANTIDADE_ESTOQUE_INICIAL", "PESO_ESTOQUE_INICIAL", "VALOR_ESTOQUE_INICIAL"},
        {"COMPRA_QUANTIDADE", "COMPRA_PESO", "COMPRA_VALOR"},
        {"VENDA_QUANTIDADE", "VENDA_PESO", "VENDA_VALOR"},
        {"QUANTIDADE_ESTOQUE_FINAL", "PESO_ESTOQUE_FINAL", "VALOR_ESTOQUE_FINAL"},
    };

    ppSummaryBand3 = nomear(body.summary(), QStringLiteral("ppSummaryBand3"));
    Band *s = ppSummaryBand3;
    s->setHeight(mm(7.938));
    const Font fb = Font::arial(7, true);
    s->addLine({0, 0.8, kLargura, 0.3});
    s->addLabel(QStringLiteral("TOTAL"), {19.5, 2.4, 30, alt}, fb);
    s->addLine({0, 6.6, kLargura, 0.3});

    // Rows and totals are placed in one pass from the same offsets, so a column's total stands
    // under its figures.
    for (int i = 0; i < 4; ++i) {
        const double x = kGrupos + i * kBloco;
        const QString qtd = QString::fromLatin1(medidas[i].qtd);
        const QString peso = QString::fromLatin1(medidas[i].peso);
        const QString valor = QString::fromLatin1(medidas[i].valor);
        // The closing quantity has no display format in the layout: it prints the plain number.
        DataField *q = d->addField(qtd, {x + kQtd.left, y, kQtd.width, alt}, f, Qt::AlignRight,
                                   i == 3 ? QString() : kQuantidade);
        q->setNumeric(true);
        d->addField(peso, {x + kPesoCol.left, y, kPesoCol.width, alt}, f, Qt::AlignRight, kPeso);
        d->addField(valor, {x + kValorCol.left, y, kValorCol.width, alt}, f, Qt::AlignRight, kValor);

        // The totals use a display format in all four blocks, including the closing stock, whose
        // rows have none.
        s->addSum(qtd, {x + kQtd.left, 2.4, kQtd.width, alt}, fb, Qt::AlignRight, kQuantidadeTotal);
        s->addSum(peso, {x + kPesoCol.left, 2.4, kPesoCol.width, alt}, fb, Qt::AlignRight, kPeso);
        s->addSum(valor, {x + kValorCol.left, 2.4, kValorCol.width, alt}, fb, Qt::AlignRight, kValor);
    }
    // Picks the figures by position: the first starts at 58.2 mm, while family, group and name lie
    // left of kGrupos and keep showing a zero. A figure added left of that edge would be passed
    // over. The totals are in another band and are not touched.
    for (const auto &e : d->elements())
        if (e->kind() == ElementKind::DataField && e->left().mm() >= kGrupos) {
            // The kind was checked just above, which is what makes this unchecked cast valid.
            auto *field = static_cast<DataField *>(e.get());
            field->setBlankWhenZero(true);
            field->setName(QStringLiteral("ppDBText") + field->field());
        }
}

void DreReportLayout::montarListaDespesas()
{
    // Starts at 7.646 mm: the family list's top, its declared 5 mm, and the gap of 1.588 mm.
    ppSubReport1 = nomear(ppGroupFooterBand2->addSubReport(mm(1.058 + 5.0 + 1.588), mm(5.0)),
                          QStringLiteral("ppSubReport1"));
    // However long the family list grows, the expense list starts 1.588 mm below its end.
    ppSubReport1->setShiftRelativeTo(ppSubReport2);
    ReportBody &body = ppSubReport1->body();
    body.setDataSource(&ppBDEPipeline_DespesaContabil);

    // This group has no break field, so its header serves as the list's heading and its footer
    // comes once, after the last row. ppGroup3 breaks inside it for each cost object.
    ppGroup1 = body.addGroup();
    ppGroup1->setName(QStringLiteral("ppGroup1"));
    ppGroup1->setReprintHeaderOnNewPage(true);
    ppGroup3 = body.addGroup(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    ppGroup3->setName(QStringLiteral("ppGroup3"));
    nomear(ppGroup3->header(), QStringLiteral("ppGroupHeaderBand3"));

    const Font f = Font::arial(7);
    const Font fb = Font::arial(7, true);
    const double alt = 3.0;

    ppGroupHeaderBand1 = nomear(ppGroup1->header(), QStringLiteral("ppGroupHeaderBand1"));
    Band *h = ppGroupHeaderBand1;
    h->setHeight(mm(10.319));
    h->addLabel(QStringLiteral("DEMONSTRATIVO DE DESPESAS"), {0, 0.8, 120, 3.2}, fb);
    h->addLine({0, 4.6, kLargura, 0.3});
    const double ty = 5.6;
    // These four headings are kept in members because ajustarLayout hides the first two and moves
    // the other two.
    pplblCodigoObjetoCusto = nomear(h->addLabel(QString::fromUtf8("Código"), {kCodigoObjetoLbl, ty, kCodigoLargura, alt},
                                                fb, Qt::AlignRight),
                                    QStringLiteral("pplblCodigoObjetoCusto"));
    pplblDescricaoObjetoCusto = nomear(h->addLabel(QStringLiteral("Objeto de Custo"),
                                                   {kDescricaoObjetoLbl, ty, kDescricaoObjetoLargura, alt}, fb),
                                       QStringLiteral("pplblDescricaoObjetoCusto"));
    ppLblCodigoConta = nomear(h->addLabel(QString::fromUtf8("Código"), {kCodigoContaDesenho, ty, kCodigoLargura, alt}, fb,
                                          Qt::AlignRight),
                              QStringLiteral("ppLblCodigoConta"));
    ppLblDescricaoConta = nomear(h->addLabel(QString::fromUtf8("Conta Contábil"),
                                             {kDescricaoContaDesenho, ty, kDescricaoContaLargura, alt}, fb),
                                 QStringLiteral("ppLblDescricaoConta"));
    nomear(h->addLabel(QString::fromUtf8("Créditos"), {kCreditoX, ty, kValoresLargura, alt}, fb, Qt::AlignRight),
           QStringLiteral("ppLblCreditoDespesa"));
    nomear(h->addLabel(QString::fromUtf8("Débitos"), {kDebitoX, ty, kValoresLargura, alt}, fb, Qt::AlignRight),
           QStringLiteral("ppLblDebitoDespesa"));
    // "Sado" is the heading's own text.
    ppLblValorDespesa = nomear(h->addLabel(QStringLiteral("Sado"), {kSaldoX, ty, kValoresLargura, alt}, fb, Qt::AlignRight),
                               QStringLiteral("ppLblValorDespesa"));
    ppLblPercentualDespesa = nomear(h->addLabel(QString::fromUtf8("Proporção (%)"), {kPercentualX, ty, kValoresLargura, alt},
                                                fb, Qt::AlignRight),
                                    QStringLiteral("ppLblPercentualDespesa"));
    h->addLine({0, 9.5, kLargura, 0.3});

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBand2"));
    d->setHeight(mm(3.175));
    const double y = 0.1;
    ppDBTextCodigoObjetoCusto = nomear(d->addField(QStringLiteral("CODIGO_OBJETO_CUSTO"),
                                                   {kCodigoObjetoFld, y, kCodigoLargura, alt}, f, Qt::AlignRight),
                                       QStringLiteral("ppDBTextCodigoObjetoCusto"));
    // A cost object's code, and its description below, stand on the first of its rows and are left
    // blank on the ones that repeat them.
    ppDBTextCodigoObjetoCusto->setSuppressRepeatedValues(true);
    ppDBTextDescricaoObjetoCusto = nomear(d->addField(QStringLiteral("DESCRICAO_OBJETO_CUSTO"),
                                                      {kDescricaoObjetoFld, y, kDescricaoObjetoLargura, alt}, f),
                                          QStringLiteral("ppDBTextDescricaoObjetoCusto"));
    ppDBTextDescricaoObjetoCusto->setSuppressRepeatedValues(true);
    cortarNaLargura(ppDBTextDescricaoObjetoCusto);
    ppDBTextCodigoConta = nomear(d->addField(QStringLiteral("CODIGO_EMPENHO"),
                                             {kCodigoContaDesenho, y, kCodigoLargura, alt}, f, Qt::AlignRight),
                                 QStringLiteral("ppDBTextCodigoConta"));
    ppDBTextDescricaoConta = nomear(d->addField(QStringLiteral("CONTA_CONTABIL"),
                                                {kDescricaoContaDesenho, y, kDescricaoContaLargura, alt}, f),
                                    QStringLiteral("ppDBTextDescricaoConta"));
    cortarNaLargura(ppDBTextDescricaoConta);
    // The array drives both the rows and the grand totals, so a column added here appears in both;
    // its heading and subtotal have to be added separately. formato refers to the constants at the
    // top instead of copying them.
    const struct { const char *campo; double x; const QString &formato; } valores[] = {
        {"CREDITO", kCreditoX, kValor},
        {"DEBITO", kDebitoX, kValor},
        {"SALDO", kSaldoX, kValor},
        {"PERCENTUAL", kPercentualX, kPeso},
    };
    for (const auto &v : valores)
        nomear(d->addField(QString::fromLatin1(v.campo), {v.x, y, kValoresLargura, alt}, f, Qt::AlignRight, v.formato),
               QStringLiteral("ppDBText") + QString::fromLatin1(v.campo));

    ppGroupFooterBand3 = nomear(ppGroup3->footer(), QStringLiteral("ppGroupFooterBand3"));
    Band *g = ppGroupFooterBand3;
    g->setHeight(mm(4.233));
    // Adds one short rule and the sum beneath it to the cost object's footer. Both pointers are
    // passed by reference so that they end up in members, through which the before-print handlers
    // show or hide them.
    auto subtotal = [&](const char *campo, double x, const QString &formato, const QString &calc, const QString &filete,
                        Calc *&calcOut, Line *&lineOut) {
        // The rule is aligned to the column's right edge: for credits it runs from 166.7 + 22 -
        // 13.2 = 175.5 to 188.7 mm.
        lineOut = nomear(g->addLine({x + kValoresLargura - kFiletePequeno, 0.4, kFiletePequeno, 0.3}), filete);
        // Passing ppGroup3 limits the sum to one cost object.
        calcOut = nomear(g->addSum(QString::fromLatin1(campo), {x, 0.8, kValoresLargura, alt}, fb, Qt::AlignRight, formato,
                                   ppGroup3),
                         calc);
    };
    subtotal("CREDITO", kCreditoX, kValor, QStringLiteral("ppDBCalcCreditoObjetoCusto"), QStringLiteral("ppLineCredito"),
             ppDBCalcCreditoObjetoCusto, ppLineCredito);
    subtotal("DEBITO", kDebitoX, kValor, QStringLiteral("ppDBCalcDebitoObjetoCusto"), QStringLiteral("ppLineDebito"),
             ppDBCalcDebitoObjetoCusto, ppLineDebito);
    subtotal("SALDO", kSaldoX, kValor, QStringLiteral("ppDBCalcValorObjetoCusto"), QStringLiteral("ppLineValor"),
             ppDBCalcValorObjetoCusto, ppLineValor);
    subtotal("PERCENTUAL", kPercentualX, kPeso, QStringLiteral("ppDBCalcPercentualObjetoCusto"),
             QStringLiteral("ppLinePercentual"), ppDBCalcPercentualObjetoCusto, ppLinePercentual);

    ppGroupFooterBand1 = nomear(ppGroup1->footer(), QStringLiteral("ppGroupFooterBand1"));
    // Only a starting value: ppGroupFooterBand1BeforePrint sets the height again whenever the band
    // is about to print.
    ppGroupFooterBand1->setHeight(inch(0.1979));

    ppSummaryBand1 = nomear(body.summary(), QStringLiteral("ppSummaryBand1"));
    Band *s = ppSummaryBand1;
    s->setHeight(mm(4.233));
    s->addLine({0, 0.1, kLargura, 0.3});
    s->addLabel(QStringLiteral("TOTAL"), {kCodigoObjetoFld, 0.6, 30, alt}, fb);
    // No group is passed to these sums, so they run over the whole list.
    for (const auto &v : valores)
        nomear(s->addSum(QString::fromLatin1(v.campo), {v.x, 0.6, kValoresLargura, alt}, fb, Qt::AlignRight, v.formato),
               QStringLiteral("ppDBCalcTotal") + QString::fromLatin1(v.campo));
    s->addLine({0, 3.9, kLargura, 0.3});
}

// Sets each property for both cases, so the same layout can be switched back and forth between
// runs with and without the break by cost object.
void DreReportLayout::ajustarLayout(bool quebrarObjetoCusto)
{
    const bool c = quebrarObjetoCusto;
    for (Element *e : std::initializer_list<Element *>{pplblCodigoObjetoCusto, pplblDescricaoObjetoCusto,
                                                       ppDBTextCodigoObjetoCusto, ppDBTextDescricaoObjetoCusto})
        e->setVisible(c);
    // Without the break no subtotal band prints at all. With it, ppGroupFooterBand3BeforePrint
    // still decides for each cost object whether the figures show.
    ppGroupFooterBand3->setVisible(c);
    // Without the break the account columns take the place of the hidden cost-object columns.
    ppLblCodigoConta->setLeft(inch(c ? 3.5158 : 0.0937));
    // Code and description both move by about 3.422 inches, so the distance between them stays the
    // same; the amount columns do not move.
    ppLblDescricaoConta->setLeft(inch(c ? 3.9446 : 0.5226));
    // The fields copy their position from the headings, so they must be set after them.
    ppDBTextCodigoConta->setLeft(ppLblCodigoConta->left());
    ppDBTextDescricaoConta->setLeft(ppLblDescricaoConta->left());
    myCheckBoxQuebrarObjetoCusto->setChecked(c);
    ppGroupHeaderBand2->setVisible(true);
}

void DreReportLayout::bindStatement(const IncomeStatement &statement)
{
    const StatementHeading heading = statement.heading();
    // Each function carries its own copy of the heading, so printing does not go back to the
    // statement object.
    setCabecalho({[heading] { return heading.company; }, [heading] { return heading.periodStart; },
                  [heading] { return heading.periodEnd; }});
    ajustarLayout(heading.costObjects);
}

void DreReportLayout::ppReportBeforePrint()
{
    if (ppImage1->isVisible() && !m_logotipoCarregado) {
        // Asked once per layout: a company without a logo, or one that cannot be read, is not
        // asked again and leaves the area empty, without a message.
        m_logotipoCarregado = true;
        try {
            // Without a logo source the image is set to an empty one.
            ppImage1->setImage(m_fonteLogotipo ? m_fonteLogotipo() : QImage());
        } catch (const std::exception &e) {
            // Not for a session lost or a statement stopped: the report ends with that reason.
            if (platform::db::endsRun(e))
                throw;
            ppImage1->clear();
        }
    }
    // Back to the full 8 points before each output, because reduzirAteCaber may have shrunk the
    // font last time and never enlarges it. Without this, one long company list would leave later
    // short ones small.
    ppEmpresa->setFont(Font::arial(8, false, true));
    ppEmpresa->setText(m_cabecalho.empresa ? m_cabecalho.empresa() : QString());
    // Has to follow setText, as it measures the new text.
    reduzirAteCaber(ppEmpresa, 5.0);
    // A getter that was not set counts as empty text, here as for the company and the end date.
    const QString inicio = m_cabecalho.dataInicialTexto ? m_cabecalho.dataInicialTexto() : QString();
    const QString fim = m_cabecalho.dataFinalTexto ? m_cabecalho.dataFinalTexto() : QString();
    ppDataBase->setText(inicio + QStringLiteral(" a ") + fim);
    // A PDF's subject: the companies and the period.
    ppReport.setDocumentSubject(ppEmpresa->text() + QStringLiteral("; ") + ppDataBase->text());
    // The user is read at each output, not when the layout is built.
    ppNomeUsuario->setText(data::GetUsuario());
}

// This band closes the expense list once, after the last cost object's subtotal. The visibility
// it sets on the subtotal elements would only reach the next output of the same report, and then
// for every cost object alike, by the row count of whichever cost object happened to come last;
// each subtotal band therefore decides for itself just before it prints (below), with the same
// rule. The height applies to this band at once: the gap before the list's "TOTAL" line is
// 5.027 mm, or 1.676 mm when the last row is the first of its cost object.
void DreReportLayout::ppGroupFooterBand1BeforePrint()
{
    double linha = 0;
    toNumber(ppBDEPipeline_DespesaContabil.value(QStringLiteral("LINHA_OBJETO_CUSTO")), &linha);
    // The two tests on this number differ at 0: the subtotal elements are hidden, as for 1, but
    // the band keeps its taller height.
    const bool mostrar = linha > 1;
    for (Element *e : std::initializer_list<Element *>{ppDBCalcValorObjetoCusto, ppLineValor, ppDBCalcPercentualObjetoCusto,
                                                       ppLinePercentual, ppLineCredito, ppLineDebito,
                                                       ppDBCalcCreditoObjetoCusto, ppDBCalcDebitoObjetoCusto})
        e->setVisible(mostrar);
    ppGroupFooterBand1->setHeight(linha == 1 ? inch(0.065967) : inch(0.1979));
}

// Counts the rows of the whole expense result that share the current row's cost object, wherever
// they stand. It gives 0 when there is no open query or no such column, which the caller treats
// like a single row.
int DreReportLayout::linhasDoObjetoCusto() const
{
    const platform::db::Query *q = ppBDEPipeline_DespesaContabil.query();
    if (!q || !q->isOpen())
        return 0;
    const int coluna = q->fieldIndex(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    if (coluna < 0)
        return 0;
    // The pipeline's current row tells which cost object is being closed. Its column index is
    // looked up on the pipeline, while the loop below uses the query's own.
    const QVariant atual = ppBDEPipeline_DespesaContabil.value(ppBDEPipeline_DespesaContabil.columnIndex(QStringLiteral("CODIGO_OBJETO_CUSTO")));
    int linhas = 0;
    // Rows are read by number instead of stepping through the query, so counting does not move the
    // report's place in the data.
    for (int row = 0; row < q->rowCount(); ++row) {
        const QVariant v = q->value(row, coluna);
        const bool nulo = v.isNull() || !v.isValid();
        const bool atualNulo = atual.isNull() || !atual.isValid();
        // Null matches only null, so rows without a cost object count as one group; other values
        // are compared as text. With 10, 10 and null, the count is 2 for 10 and 1 for null.
        if (nulo == atualNulo && (nulo || v.toString() == atual.toString()))
            ++linhas;
    }
    return linhas;
}

// A cost object with more than one row shows its sums under short rules; a single row is its
// own subtotal, so its band shows no figures.
void DreReportLayout::ppGroupFooterBand3BeforePrint()
{
    const bool mostrar = linhasDoObjetoCusto() > 1;
    // The same elements serve every cost object, so visibility is set both ways each time;
    // otherwise a single-row cost object would blank the ones after it. Only the figures are
    // hidden: the band keeps its height and leaves a gap.
    for (Element *e : std::initializer_list<Element *>{ppDBCalcValorObjetoCusto, ppLineValor, ppDBCalcPercentualObjetoCusto,
                                                       ppLinePercentual, ppLineCredito, ppLineDebito,
                                                       ppDBCalcCreditoObjetoCusto, ppDBCalcDebitoObjetoCusto})
        e->setVisible(mostrar);
}

} // namespace module::reports::income_statement
