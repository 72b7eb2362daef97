#include "module/reports/income_statement/outputs/drereportlayout.h"

#include "module/reports/income_statement/outputs/statementchartpage.h"

#include "module/data/sessionhelpers.h"
#include "module/reports/income_statement/outputs/figuretargets.h"
#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/statementlists.h"

#include <initializer_list>

namespace module::reports::income_statement {

using namespace platform::report;

namespace {

// Printable width of Letter landscape with 6.35 mm margins.
constexpr double kLargura = kListWidth;

const QString kValor = amountFormat();

const QColor kCinzaTexto(128, 128, 128);
const QColor kPrata(192, 192, 192);

// A long name ends at its box's right edge with an ellipsis instead of running over the next
// column.
void cortarNaLargura(TextElement *element)
{
    element->setOverflow(TextElement::Overflow::Elide);
}

template <class T> T *nomear(T *element, const QString &name)
{
    element->setName(name);
    return element;
}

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
// With the vertical analysis: the headings over each half, and the height of a row of two
// sections (their lines, the result and the line under it).
constexpr double kCabecalhoAnalise = 3.5;
constexpr double kAlturaComAnalise = kCabecalhoAnalise + kLinhaResultado + kPasso + kAlturaLinha + 1.5;
// Each line's share of the sales, under its field's name with this prefix.
const QString kCampoAnalise = QStringLiteral("AV_");

constexpr double kGrupos = kFamilyGroupsWidth;

// The expense list's elements the form and the print handlers reach by name, by column.
struct ExpenseElements
{
    const char *field;
    const char *label;
    Label *DreReportLayout::*labelMember;
    const char *figure;
    DataField *DreReportLayout::*figureMember;
    const char *subtotal;
    Calc *DreReportLayout::*subtotalMember;
    const char *rule;
    Line *DreReportLayout::*ruleMember;
};
const ExpenseElements *expenseElements(const QString &field)
{
    using L = DreReportLayout;
    static const ExpenseElements table[] = {
        {"CODIGO_OBJETO_CUSTO", "pplblCodigoObjetoCusto", &L::pplblCodigoObjetoCusto, "ppDBTextCodigoObjetoCusto",
         &L::ppDBTextCodigoObjetoCusto, nullptr, nullptr, nullptr, nullptr},
        {"DESCRICAO_OBJETO_CUSTO", "pplblDescricaoObjetoCusto", &L::pplblDescricaoObjetoCusto,
         "ppDBTextDescricaoObjetoCusto", &L::ppDBTextDescricaoObjetoCusto, nullptr, nullptr, nullptr, nullptr},
        {"CODIGO_EMPENHO", "ppLblCodigoConta", &L::ppLblCodigoConta, "ppDBTextCodigoConta", &L::ppDBTextCodigoConta,
         nullptr, nullptr, nullptr, nullptr},
        {"CONTA_CONTABIL", "ppLblDescricaoConta", &L::ppLblDescricaoConta, "ppDBTextDescricaoConta",
         &L::ppDBTextDescricaoConta, nullptr, nullptr, nullptr, nullptr},
        {"CREDITO", "ppLblCreditoDespesa", nullptr, "ppDBTextCREDITO", nullptr, "ppDBCalcCreditoObjetoCusto",
         &L::ppDBCalcCreditoObjetoCusto, "ppLineCredito", &L::ppLineCredito},
        {"DEBITO", "ppLblDebitoDespesa", nullptr, "ppDBTextDEBITO", nullptr, "ppDBCalcDebitoObjetoCusto",
         &L::ppDBCalcDebitoObjetoCusto, "ppLineDebito", &L::ppLineDebito},
        {"SALDO", "ppLblValorDespesa", &L::ppLblValorDespesa, "ppDBTextSALDO", nullptr, "ppDBCalcValorObjetoCusto",
         &L::ppDBCalcValorObjetoCusto, "ppLineValor", &L::ppLineValor},
        {"PERCENTUAL", "ppLblPercentualDespesa", &L::ppLblPercentualDespesa, "ppDBTextPERCENTUAL", nullptr,
         "ppDBCalcPercentualObjetoCusto", &L::ppDBCalcPercentualObjetoCusto, "ppLinePercentual", &L::ppLinePercentual},
    };
    for (const ExpenseElements &e : table)
        if (field == QLatin1String(e.field))
            return &e;
    return nullptr;
}

constexpr double kFiletePequeno = 13.2;

Qt::Alignment alignmentOf(const ListColumnSpec &column)
{
    return column.value == ListValue::Text ? Qt::AlignLeft : Qt::AlignRight;
}

} // namespace

DreReportLayout::DreReportLayout() : m_fonteLogotipo(&data::GetLogotipoEmpresa)
{
    // The printed pages name each field's source: a figure of the preview leads back to its row.
    statementLines.setName(kStatementLinesSource);
    ppBDEPipeline.setName(kFamilyGroupsSource);
    ppBDEPipeline_DespesaContabil.setName(kExpensesSource);
    montarPagina();
    montarMoldura();
    montarDemonstrativo();
    montarListaFamiliaGrupo();
    montarListaDespesas();

    ppReport.setBeforePrint([this] { ppReportBeforePrint(); });
    ppGroupFooterBand1->setBeforePrint([this] { ppGroupFooterBand1BeforePrint(); });
    ppGroupFooterBand3->setBeforePrint([this] { ppGroupFooterBand3BeforePrint(); });
}

void DreReportLayout::montarPagina()
{
    PageSetup &page = ppReport.pageSetup();
    page.setPaper(QPageSize::Letter);
    page.setOrientation(QPageLayout::Landscape);
    page.setMargins(inch(0.25));
    // The title a PDF viewer shows for the file.
    ppReport.setDocumentName(QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
    ppReport.setAllowPrintToFile(true);
    ppReport.setDataSource(&statementLines);
}

void DreReportLayout::montarMoldura()
{
    m_frame = buildReportFrame(ppReport, kLargura);
    ppHeaderBand1 = ppReport.pageHeader();
    ppImage1 = m_frame.logo;
    ppEmpresa = m_frame.company;
    ppDataBase = m_frame.period;
    myCheckBoxQuebrarObjetoCusto = m_frame.costObjects;
    ppFooterBand1 = ppReport.pageFooter();
    ppNomeUsuario = m_frame.user;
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
    ppGroupHeaderBand2->setVisible(false);
    nomear(ppGroupHeaderBand2->addLine({0, 0.4, kLargura, 0.3}), QStringLiteral("ppLineGrupo2"));

    ppDetailBand1 = nomear(ppReport.detail(), QStringLiteral("ppDetailBand1"));
    Band *b = ppDetailBand1;
    b->setHeight(mm(50.006));

    const Font normal = Font::arial(7);
    const Font negrito = Font::arial(7, true);
    auto linha = [&](int coluna, double top, const QString &legenda, const QString &campo, const QString &sinal,
                     bool bold) {
        const double x = coluna * kColuna;
        const Font f = bold ? negrito : normal;
        b->addLabel(legenda, {x + 1.0, top, 38.5, kAlturaLinha}, f);
        if (!campo.isEmpty())
            nomear(b->addField(campo, {x + 39.5, top, 20.3, kAlturaLinha}, f, Qt::AlignRight, kValor),
                   QStringLiteral("ppDBText") + campo);
        if (!sinal.isEmpty())
            b->addLabel(sinal, {x + 60.5, top, 4.6, kAlturaLinha}, f);
    };
    auto item = [](int n) { return kTopoLinhas + n * kPasso; };
    // The statement's lines, captions, signs and amounts are the statement model's; the band
    // draws them in its four columns, each column's result on the result line.
    for (const StatementLineSpec &spec : statementLineSpecs()) {
        const double top = spec.position == StatementLineSpec::kResult        ? kLinhaResultado
                           : spec.position == StatementLineSpec::kUnderResult ? kLinhaResultado + kPasso
                                                                              : item(spec.position);
        if (spec.note) {
            b->addLabel(spec.caption, {spec.section * kColuna + 1.0, top, 60, kAlturaLinha},
                        Font::arial(7, false, true).withColor(kCinzaTexto));
            continue;
        }
        linha(spec.section, top, spec.caption, spec.field, signMarker(spec.sign), spec.bold);
    }

    for (int c = 1; c <= 3; ++c)
        nomear(b->addLine({c * kColuna, kTopoLinhas, 0.3, 37.6}, Qt::Vertical, 0.75, Qt::DotLine),
               QStringLiteral("ppLineColuna%1").arg(c));
    for (const auto &e : b->elements())
        m_semAnalise << e.get();
    montarDemonstrativoComAnalise();

    ppGroupFooterBand2 = nomear(ppGroup2->footer(), QStringLiteral("ppGroupFooterBand2"));
    ppGroupFooterBand2->setGrowing(true);
}

// With each line's share of the sales beside its amount a section needs about twice its width:
// the four sections then print two by two, the first two above the last two, each across half
// the page, under headings that say which figure is which. Hidden until a statement with the
// vertical analysis is bound.
void DreReportLayout::montarDemonstrativoComAnalise()
{
    Band *b = ppDetailBand1;
    const size_t antes = b->elements().size();
    const Font normal = Font::arial(7);
    const Font negrito = Font::arial(7, true);
    const Font cabecalho = Font::arial(7, true).withColor(kCinzaTexto);
    const double meia = kLargura / 2;
    auto origem = [&](int secao) { return QPointF((secao % 2) * meia, (secao / 2) * kAlturaComAnalise); };
    for (int secao = 0; secao < 4; secao += 2) {
        const double y = origem(secao).y();
        for (int lado = 0; lado < 2; ++lado) {
            const double x = lado * meia;
            b->addLabel(QStringLiteral("Valor"), {x + 80.0, y + 0.5, 28.0, kAlturaLinha}, cabecalho, Qt::AlignRight);
            b->addLabel(verticalHeading(), {x + 109.0, y + 0.5, 14.0, kAlturaLinha}, cabecalho, Qt::AlignRight);
        }
    }
    for (const StatementLineSpec &spec : statementLineSpecs()) {
        const double linha = spec.position == StatementLineSpec::kResult        ? kLinhaResultado
                             : spec.position == StatementLineSpec::kUnderResult ? kLinhaResultado + kPasso
                                                                                : kTopoLinhas + spec.position * kPasso;
        const QPointF o = origem(spec.section);
        const double x = o.x(), top = o.y() + kCabecalhoAnalise + linha;
        if (spec.note) {
            b->addLabel(spec.caption, {x + 1.0, top, 78.0, kAlturaLinha}, Font::arial(7, false, true).withColor(kCinzaTexto));
            continue;
        }
        const Font f = spec.bold ? negrito : normal;
        b->addLabel(spec.caption, {x + 1.0, top, 78.0, kAlturaLinha}, f);
        if (!spec.field.isEmpty()) {
            nomear(b->addField(spec.field, {x + 80.0, top, 28.0, kAlturaLinha}, f, Qt::AlignRight, kValor),
                   QStringLiteral("ppDBTextAnalise") + spec.field);
            nomear(b->addField(kCampoAnalise + spec.field, {x + 109.0, top, 14.0, kAlturaLinha}, f, Qt::AlignRight,
                               kValor),
                   QStringLiteral("ppDBTextAV") + spec.field);
        }
        const QString sinal = signMarker(spec.sign);
        if (!sinal.isEmpty())
            b->addLabel(sinal, {x + 125.0, top, 5.0, kAlturaLinha}, f);
    }
    b->addLine({meia, kTopoLinhas, 0.3, 2 * kAlturaComAnalise - 2 * kTopoLinhas}, Qt::Vertical, 0.75, Qt::DotLine);
    b->addLine({0, kAlturaComAnalise - 0.5, kLargura, 0.3}, Qt::Horizontal, 0.75, Qt::DotLine);
    for (size_t i = antes; i < b->elements().size(); ++i) {
        Element *e = b->elements()[i].get();
        e->setVisible(false);
        m_comAnalise << e;
    }
}

void DreReportLayout::montarListaFamiliaGrupo()
{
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
    const double caixaTopo = 4.8, caixaBase = 16.2, divisao = 9.4;
    h->addRect({0, caixaTopo, kLargura, caixaBase - caixaTopo}, Qt::transparent, true);
    h->addLine({0, divisao, kLargura, 0.3});
    const Font titulo = Font::arial(8, true);
    const Font sub = Font::arial(7, true).withColor(kCinzaTexto);
    const double subTopo = divisao + 2.2;
    h->addLabel(QStringLiteral("Grupos"), {0, caixaTopo + 0.7, kGrupos, 3.6}, titulo, Qt::AlignHCenter);

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBand3"));
    d->setHeight(mm(3.969));
    d->setAlternateRowColor(kPrata);
    const Font f = Font::arial(7);
    const double y = 0.4, alt = 3.2;

    ppSummaryBand3 = nomear(body.summary(), QStringLiteral("ppSummaryBand3"));
    Band *s = ppSummaryBand3;
    s->setHeight(mm(7.938));
    const Font fb = Font::arial(7, true);
    s->addLine({0, 0.8, kLargura, 0.3});
    s->addLabel(QStringLiteral("TOTAL"), {19.5, 2.4, 30, alt}, fb);
    s->addLine({0, 6.6, kLargura, 0.3});

    QString bloco;
    int blocos = 0;
    for (const ListColumnSpec &column : familyGroupColumns()) {
        if (column.block != bloco) {
            // Each block opens with its rule and its title across the block.
            bloco = column.block;
            const double x = kGrupos + blocos++ * kFamilyBlockWidth;
            h->addLine({x, caixaTopo, 0.3, caixaBase - caixaTopo}, Qt::Vertical);
            h->addLabel(bloco, {x, caixaTopo + 0.7, kFamilyBlockWidth, 3.6}, titulo, Qt::AlignHCenter);
        }
        if (!column.caption.isEmpty())
            h->addLabel(column.caption, {column.heading.left, subTopo, column.heading.width, 3.2}, sub, alignmentOf(column));
        DataField *field = d->addField(column.field, {column.figure.left, y, column.figure.width, alt}, f,
                                       alignmentOf(column), column.format);
        if (column.value == ListValue::Text)
            cortarNaLargura(field);
        if (column.value == ListValue::Quantity)
            field->setNumeric(true);
        if (column.isFigure()) {
            // Zero and null measures leave their cell blank.
            field->setBlankWhenZero(true);
            field->setName(QStringLiteral("ppDBText") + column.field);
        }
        if (column.totalled())
            s->addSum(column.field, {column.figure.left, 2.4, column.figure.width, alt}, fb, Qt::AlignRight,
                      column.totalFormat);
    }
}

void DreReportLayout::showCharts(bool shown)
{
    m_chartPages.show(shown && m_statement ? &*m_statement : nullptr, kLargura);
}

void DreReportLayout::montarListaDespesas()
{
    ppSubReport1 = nomear(ppGroupFooterBand2->addSubReport(mm(1.058 + 5.0 + 1.588), mm(5.0)),
                          QStringLiteral("ppSubReport1"));
    // However long the family list grows, the expense list starts 1.588 mm below its end.
    ppSubReport1->setShiftRelativeTo(ppSubReport2);
    ReportBody &body = ppSubReport1->body();
    body.setDataSource(&ppBDEPipeline_DespesaContabil);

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

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBand2"));
    d->setHeight(mm(3.175));
    const double y = 0.1;

    ppGroupFooterBand3 = nomear(ppGroup3->footer(), QStringLiteral("ppGroupFooterBand3"));
    Band *g = ppGroupFooterBand3;
    g->setHeight(mm(4.233));

    ppGroupFooterBand1 = nomear(ppGroup1->footer(), QStringLiteral("ppGroupFooterBand1"));
    ppGroupFooterBand1->setHeight(inch(0.1979));

    ppSummaryBand1 = nomear(body.summary(), QStringLiteral("ppSummaryBand1"));
    Band *s = ppSummaryBand1;
    s->setHeight(mm(4.233));
    s->addLine({0, 0.1, kLargura, 0.3});
    s->addLabel(QStringLiteral("TOTAL"), {expenseColumns().first().figure.left, 0.6, 30, alt}, fb);

    for (const ListColumnSpec &column : expenseColumns()) {
        const ExpenseElements *names = expenseElements(column.field);
        Label *label = h->addLabel(column.caption, {column.heading.left, ty, column.heading.width, alt}, fb,
                                   alignmentOf(column));
        DataField *field = d->addField(column.field, {column.figure.left, y, column.figure.width, alt}, f,
                                       alignmentOf(column), column.format);
        if (names) {
            nomear(label, QString::fromLatin1(names->label));
            nomear(field, QString::fromLatin1(names->figure));
            if (names->labelMember)
                this->*names->labelMember = label;
            if (names->figureMember)
                this->*names->figureMember = field;
        }
        // The cost object prints on its first row only.
        if (column.costObject)
            field->setSuppressRepeatedValues(true);
        if (column.value == ListValue::Text)
            cortarNaLargura(field);
        if (!column.totalled())
            continue;
        // Each cost object's subtotal under a short rule, and the list's total.
        Line *rule = g->addLine({column.figure.left + column.figure.width - kFiletePequeno, 0.4, kFiletePequeno, 0.3});
        Calc *subtotal = g->addSum(column.field, {column.figure.left, 0.8, column.figure.width, alt}, fb, Qt::AlignRight,
                                   column.totalFormat, ppGroup3);
        Calc *total = s->addSum(column.field, {column.figure.left, 0.6, column.figure.width, alt}, fb, Qt::AlignRight,
                                column.totalFormat);
        nomear(total, QStringLiteral("ppDBCalcTotal") + column.field);
        if (names && names->subtotalMember) {
            this->*names->subtotalMember = nomear(subtotal, QString::fromLatin1(names->subtotal));
            this->*names->ruleMember = nomear(rule, QString::fromLatin1(names->rule));
        }
    }
    h->addLine({0, 9.5, kLargura, 0.3});
    s->addLine({0, 3.9, kLargura, 0.3});
}

void DreReportLayout::bind(const IncomeStatement &statement)
{
    m_statement = statement;
    // The statement band's one row: every line's amount under its field.
    m_statementLines = {};
    QList<QVariant> amounts;
    for (const StatementLine &line : m_statement->lines()) {
        if (line.spec.field.isEmpty())
            continue;
        m_statementLines.columns << line.spec.field;
        m_statementLines.types << QMetaType(QMetaType::QString);
        amounts << line.amount;
    }
    // One period with the vertical analysis: each line's share beside its amount.
    const bool analise = shownAnalysis(*m_statement).vertical;
    if (analise)
        for (const StatementLine &line : m_statement->lines()) {
            if (line.spec.field.isEmpty())
                continue;
            m_statementLines.columns << kCampoAnalise + line.spec.field;
            m_statementLines.types << QMetaType(QMetaType::QString);
            amounts << line.vertical.value(0);
        }
    m_statementLines.rows << amounts;
    for (Element *e : m_semAnalise)
        e->setVisible(!analise);
    for (Element *e : m_comAnalise)
        e->setVisible(analise);
    ppDetailBand1->setHeight(mm(analise ? 2 * kAlturaComAnalise : 50.006));
    statementLines.setTable(&m_statementLines);
    ppBDEPipeline.setTable(&m_statement->familiesAndGroups());
    ppBDEPipeline_DespesaContabil.setTable(&m_statement->expenses());
    showCostObjects(m_statement->heading().costObjects);
}

void DreReportLayout::showCostObjects(bool costObjects)
{
    const bool c = costObjects;
    for (Element *e : std::initializer_list<Element *>{pplblCodigoObjetoCusto, pplblDescricaoObjetoCusto,
                                                       ppDBTextCodigoObjetoCusto, ppDBTextDescricaoObjetoCusto})
        e->setVisible(c);
    ppGroupFooterBand3->setVisible(c);
    // Without the break the account columns take the place of the hidden cost-object columns.
    ppLblCodigoConta->setLeft(inch(c ? 3.5158 : 0.0937));
    ppLblDescricaoConta->setLeft(inch(c ? 3.9446 : 0.5226));
    ppDBTextCodigoConta->setLeft(ppLblCodigoConta->left());
    ppDBTextDescricaoConta->setLeft(ppLblDescricaoConta->left());
    myCheckBoxQuebrarObjetoCusto->setChecked(c);
    ppGroupHeaderBand2->setVisible(true);
}

void DreReportLayout::ppReportBeforePrint()
{
    fillReportFrame(m_frame, ppReport, m_statement ? m_statement->heading() : StatementHeading(), m_fonteLogotipo);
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
    const bool mostrar = linha > 1;
    for (Element *e : std::initializer_list<Element *>{ppDBCalcValorObjetoCusto, ppLineValor, ppDBCalcPercentualObjetoCusto,
                                                       ppLinePercentual, ppLineCredito, ppLineDebito,
                                                       ppDBCalcCreditoObjetoCusto, ppDBCalcDebitoObjetoCusto})
        e->setVisible(mostrar);
    ppGroupFooterBand1->setHeight(linha == 1 ? inch(0.065967) : inch(0.1979));
}

int DreReportLayout::linhasDoObjetoCusto() const
{
    const DatasetTable *table = ppBDEPipeline_DespesaContabil.table();
    const int coluna = table ? table->column(QStringLiteral("CODIGO_OBJETO_CUSTO")) : -1;
    if (coluna < 0)
        return 0;
    const QVariant atual = ppBDEPipeline_DespesaContabil.value(coluna);
    const bool atualNulo = atual.isNull() || !atual.isValid();
    int linhas = 0;
    for (const QList<QVariant> &row : table->rows) {
        const QVariant v = row.value(coluna);
        const bool nulo = v.isNull() || !v.isValid();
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
    for (Element *e : std::initializer_list<Element *>{ppDBCalcValorObjetoCusto, ppLineValor, ppDBCalcPercentualObjetoCusto,
                                                       ppLinePercentual, ppLineCredito, ppLineDebito,
                                                       ppDBCalcCreditoObjetoCusto, ppDBCalcDebitoObjetoCusto})
        e->setVisible(mostrar);
}

} // namespace module::reports::income_statement
