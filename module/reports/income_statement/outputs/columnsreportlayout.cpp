#include "module/reports/income_statement/outputs/columnsreportlayout.h"

#include "module/reports/income_statement/outputs/figuretargets.h"

#include "module/data/sessionhelpers.h"
#include "module/reports/income_statement/statement/columnheadings.h"
#include "module/reports/income_statement/statement/statementanalysis.h"

#include <algorithm>
#include <cmath>

namespace module::reports::income_statement {

using namespace platform::report;

namespace {

const QString kValor = amountFormat();
const QColor kCinzaTexto(128, 128, 128);
// Light enough for the figures to stay black on it: it only guides the eye along a long row.
const QColor kFaixa(232, 232, 232);

// The statement's own size, and the least the figures may print in before the columns are
// split into blocks.
constexpr double kPontos = 7.0;
constexpr double kPontosMinimos = 5.5;
// Space between a figure and the next, and between two columns' groups of figures.
constexpr double kFolga = 1.5;
constexpr double kEntreColunas = 2.5;
// The accounts a block's TOTAL keeps on its page.
constexpr int kLinhasComTotal = 3;

// How a line prints.
enum Estilo { Normal = 0, Negrito = 1, Nota = 2 };

QString campo(const char *name, int slot)
{
    return QString::fromLatin1(name) + u'_' + QString::number(slot);
}

template <class T> T *nomear(T *element, const QString &name)
{
    element->setName(name);
    return element;
}

} // namespace

struct ColumnsReportLayout::Geometry
{
    double scale = 1;        // of every size measured at kPontos
    double caption = 0;      // the lines' captions (or the accounts' codes and names)
    double sign = 0;
    double amount = 0;
    double share = 0;        // an analysis beside an amount
    int analyses = 0;

    double slot() const { return amount + analyses * share + kEntreColunas * scale; }
    double slotLeft(int slot) const { return caption + sign + slot * this->slot(); }
    double pt(double points = kPontos) const { return points * scale; }
    double rowHeight() const { return 3.5 * scale; }
};

ColumnsReportLayout::ColumnsReportLayout(const IncomeStatement &statement)
    : m_statement(statement), m_fonteLogotipo(&data::GetLogotipoEmpresa)
{
    PageSetup &page = m_report.pageSetup();
    page.setPaper(QPageSize::A4);
    page.setOrientation(QPageLayout::Landscape);
    page.setMargins(inch(0.25));
    m_report.setDocumentName(QString::fromUtf8("Demonstrativo do Resultado do Exercício"));
    m_report.setAllowPrintToFile(true);
    m_frame = buildReportFrame(m_report, page.printableWidth().mm());
    m_frame.costObjects->setChecked(m_statement.heading().costObjects);
    m_report.setBeforePrint(
        [this] { fillReportFrame(m_frame, m_report, m_statement.heading(), m_fonteLogotipo); });

    const Geometry g = measure();
    fillTables(g);
    Band *detail = nomear(m_report.detail(), QStringLiteral("ppDetailBand1"));
    detail->setGrowing(true);
    detail->setHeight(mm(12));
    buildStatementList(g);
    if (!m_statement.expenseBalances().isEmpty())
        buildBalanceList(g);
}

ColumnsReportLayout::Geometry ColumnsReportLayout::measure()
{
    Geometry g;
    const StatementAnalysis analysis = shownAnalysis(m_statement);
    g.analyses = int(analysis.vertical) + int(analysis.horizontal);
    const QLocale locale = m_report.locale();
    Label probe;
    auto width = [&](const QString &text, bool bold) {
        probe.setFont(Font::arial(kPontos, bold));
        return dotsToMm(probe.textWidth(text));
    };
    for (const StatementLine &line : m_statement.lines()) {
        g.caption = std::max(g.caption, width(line.spec.caption, true));
        g.sign = std::max(g.sign, width(signMarker(line.spec.sign), true));
        for (const QVariant &amount : line.amounts)
            g.amount = std::max(g.amount, width(formatValue(kValor, amount, locale), true));
        for (const QList<QVariant> *shares : {&line.vertical, &line.horizontal})
            for (const QVariant &share : *shares)
                g.share = std::max(g.share, width(formatValue(kValor, share, locale), true));
    }
    for (const ExpenseBalance &b : m_statement.expenseBalances())
        for (const QVariant &saldo : b.saldos)
            g.amount = std::max(g.amount, width(formatValue(kValor, saldo, locale), true));
    g.caption = std::max(g.caption, 40.0) + kFolga;
    g.sign += kFolga;
    // Text a size smaller is not quite as much narrower: a few per cent of room keep the
    // figures from having to shrink.
    g.amount = std::max(g.amount, width(QStringLiteral("Valor"), true)) * 1.05 + kFolga;
    g.share = std::max({g.share, width(verticalHeading(), true), width(horizontalHeading(), true)}) * 1.05 + kFolga;
    // A column's heading prints in the figures' size: its title and its dates on one line when
    // they fit over its figures, else the dates on two ("01/01/2026 a" over "31/01/2026"), and
    // the column widened for those when even they would not fit.
    double oneLine = 0, twoLines = 0;
    for (const StatementColumn &column : m_statement.columns()) {
        const QStringList lines = columnDateLines(column);
        oneLine = std::max(oneLine, width(columnDates(column), false));
        for (const QString &line : lines)
            twoLines = std::max(twoLines, width(line, false));
        twoLines = std::max(twoLines, width(columnTitle(column), true));
    }
    const double heading = g.amount + g.analyses * g.share - kFolga;
    g.amount += std::max(0.0, twoLines - heading);
    m_dateLines = oneLine <= g.amount + g.analyses * g.share - kFolga ? 1 : 2;

    // The largest size, up to the statement's own, at which a block's columns fit the page;
    // blocks of fewer columns when that size is too small to read.
    const double available = m_report.pageSetup().printableWidth().mm();
    const int columns = int(m_statement.columns().size());
    for (int blocks = 1; blocks <= columns; ++blocks) {
        const int perBlock = (columns + blocks - 1) / blocks;
        g.scale = 1;
        const double needed = g.caption + g.sign + perBlock * g.slot();
        g.scale = std::min(1.0, available / needed);
        // In steps of a quarter point, so that the size printed is the size measured.
        g.scale = std::floor(g.scale * kPontos * 4) / (kPontos * 4);
        m_blocks = (columns + perBlock - 1) / perBlock;
        m_perBlock = perBlock;
        if (g.pt() >= kPontosMinimos)
            break;
    }
    m_pointSize = g.pt();
    g.caption *= g.scale;
    g.sign *= g.scale;
    g.amount *= g.scale;
    g.share *= g.scale;
    return g;
}

void ColumnsReportLayout::fillTables(const Geometry &)
{
    const QList<StatementColumn> &columns = m_statement.columns();
    const StatementLine *totalDespesas = m_statement.line(QStringLiteral("VALOR_TOTAL"));
    auto header = [&](DatasetTable &t, const QStringList &own) {
        t.columns = QStringList{QStringLiteral("BLOCO")} + own;
        for (int j = 0; j < m_perBlock; ++j)
            t.columns << campo("TITULO", j) << campo("DATAS", j) << campo("DATAS_FIM", j) << campo("CABECALHO", j)
                      << campo("VALOR", j) << campo("AV", j) << campo("AH", j) << campo("TOTAL", j);
        t.types = QList<QMetaType>(t.columns.size(), QMetaType(QMetaType::QString));
    };
    // Each row carries its block's columns: the column's heading, its figures and its expense total.
    auto daColuna = [&](int block, const QList<QVariant> &amounts, const QList<QVariant> &vertical,
                     const QList<QVariant> &horizontal) {
        QList<QVariant> out;
        for (int j = 0; j < m_perBlock; ++j) {
            const qsizetype k = qsizetype(block) * m_perBlock + j;
            // A block with fewer columns than the others leaves its last places empty, headings too.
            if (k >= columns.size()) {
                for (int n = 0; n < 8; ++n)
                    out << QVariant();
                continue;
            }
            const QStringList dates = m_dateLines == 1 ? QStringList{columnDates(columns[k])} : columnDateLines(columns[k]);
            out << columnTitle(columns[k]) << dates.value(0) << dates.value(1) << QStringLiteral("Valor") << amounts.value(k)
                << vertical.value(k) << horizontal.value(k) << (totalDespesas ? totalDespesas->amounts.value(k) : QVariant());
        }
        return out;
    };

    header(m_lineRows, {QStringLiteral("SECAO"), QStringLiteral("LEGENDA"), QStringLiteral("SINAL"), QStringLiteral("ESTILO")});
    header(m_balanceRows, {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"),
                           QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("CONTA_CONTABIL")});
    for (int block = 0; block < m_blocks; ++block) {
        for (const StatementLine &line : m_statement.lines()) {
            const int estilo = line.spec.note ? Nota : line.spec.bold ? Negrito : Normal;
            m_lineRows.rows << (QList<QVariant>{block, line.spec.section, line.spec.caption, signMarker(line.spec.sign), estilo}
                                + daColuna(block, line.amounts, line.vertical, line.horizontal));
        }
        for (const ExpenseBalance &b : m_statement.expenseBalances())
            m_balanceRows.rows << (QList<QVariant>{block, b.codigoObjetoCusto, b.descricaoObjetoCusto, b.codigoEmpenho,
                                                   b.contaContabil}
                                   + daColuna(block, b.saldos, {}, {}));
    }
    m_lineSource.setTable(&m_lineRows);
    m_balanceSource.setTable(&m_balanceRows);
    // The printed pages name each value's source by these, so a figure can say what it is.
    m_lineSource.setName(kColumnLinesSource);
    m_balanceSource.setName(kColumnBalancesSource);
}

void ColumnsReportLayout::buildStatementList(const Geometry &g)
{
    SubReport *list = nomear(m_report.detail()->addSubReport(mm(0), mm(5)), QStringLiteral("ppSubReportColunas"));
    ReportBody &body = list->body();
    body.setDataSource(&m_lineSource);
    const double width = m_report.pageSetup().printableWidth().mm();
    const double alt = g.rowHeight() - 0.3 * g.scale;
    const Font normal = Font::arial(g.pt());
    const Font negrito = Font::arial(g.pt(), true);

    // Each block of columns starts a page of its own, headed by its columns' titles and dates.
    Group *block = body.addGroup(QStringLiteral("BLOCO"));
    block->setNewPage(true);
    block->setReprintHeaderOnNewPage(true);
    block->setKeepTogether(true);
    Band *h = nomear(block->header(), QStringLiteral("ppGroupHeaderBandColunas"));
    const int linhas = (g.analyses ? 2 : 1) + m_dateLines;
    const double topo = 1.0;
    h->setHeight(mm(topo + linhas * g.rowHeight() + 1.6));
    h->addLine({0, 0.3, width, 0.3});
    for (int j = 0; j < m_perBlock; ++j) {
        const double x = g.slotLeft(j);
        // Over the amount alone, or centred over the amount and its analyses.
        const double w = g.slot() - kEntreColunas * g.scale - kFolga * g.scale;
        const Qt::Alignment over = g.analyses ? Qt::AlignHCenter : Qt::AlignRight;
        h->addField(campo("TITULO", j), {x, topo, w, alt}, negrito, over)->setOverflow(TextElement::Overflow::Shrink);
        for (int d = 0; d < m_dateLines; ++d)
            h->addField(campo(d == 0 ? "DATAS" : "DATAS_FIM", j), {x, topo + (1 + d) * g.rowHeight(), w, alt}, normal, over)
                ->setOverflow(TextElement::Overflow::Shrink);
        if (g.analyses) {
            const double y = topo + (1 + m_dateLines) * g.rowHeight();
            double cx = x;
            // "Valor", then the analyses' headings, over a column that is there.
            h->addField(campo("CABECALHO", j), {cx, y, g.amount - kFolga * g.scale, alt}, negrito, Qt::AlignRight);
            cx += g.amount;
            const StatementAnalysis a = shownAnalysis(m_statement);
            for (const auto &[shown, heading] : {std::pair{a.vertical, verticalHeading()}, std::pair{a.horizontal, horizontalHeading()}})
                if (shown) {
                    DataField *f = h->addField(campo("CABECALHO", j), {cx, y, g.share - kFolga * g.scale, alt}, negrito,
                                               Qt::AlignRight);
                    f->setOnGetText([heading](QString &text) {
                        if (!text.isEmpty())
                            text = heading;
                    });
                    cx += g.share;
                }
        }
    }
    h->addLine({0, topo + linhas * g.rowHeight() + 0.6, width, 0.3});

    // A little air between the statement's sections.
    Group *section = body.addGroup(QStringLiteral("SECAO"));
    nomear(section->header(), QStringLiteral("ppGroupHeaderBandSecao"))->setHeight(mm(1.2 * g.scale));

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBandColunas"));
    d->setHeight(mm(g.rowHeight()));
    d->setAlternateRowColor(kFaixa);
    const double y = 0.15 * g.scale;
    DataField *legenda = d->addField(QStringLiteral("LEGENDA"), {0.5, y, g.caption - 0.5, alt}, normal);
    legenda->setOverflow(TextElement::Overflow::Elide);
    QList<DataField *> figuras{d->addField(QStringLiteral("SINAL"), {g.caption, y, g.sign, alt}, normal)};
    for (int j = 0; j < m_perBlock; ++j) {
        double x = g.slotLeft(j);
        QList<QPair<QString, double>> cells{{campo("VALOR", j), g.amount}};
        if (shownAnalysis(m_statement).vertical)
            cells.append({campo("AV", j), g.share});
        if (shownAnalysis(m_statement).horizontal)
            cells.append({campo("AH", j), g.share});
        for (const auto &[name, w] : cells) {
            DataField *f = d->addField(name, {x, y, w - kFolga * g.scale, alt}, normal, Qt::AlignRight, kValor);
            // Measured to fit; should a figure still be wider, it prints smaller, never cut.
            f->setOverflow(TextElement::Overflow::Shrink);
            figuras << f;
            x += w;
        }
    }
    // Results in bold, the note under the expense total in grey italics, as in the statement band.
    d->setBeforePrint([this, legenda, figuras, normal, negrito] {
        const int estilo = m_lineSource.value(QStringLiteral("ESTILO")).toInt();
        legenda->setFont(estilo == Nota ? normal.withItalic().withColor(kCinzaTexto) : estilo == Negrito ? negrito : normal);
        for (DataField *f : figuras)
            f->setFont(estilo == Negrito ? negrito : normal);
    });
}

void ColumnsReportLayout::buildBalanceList(const Geometry &g)
{
    SubReport *statementList = m_report.find<SubReport>(QStringLiteral("ppSubReportColunas"));
    SubReport *list = nomear(m_report.detail()->addSubReport(mm(9), mm(5)), QStringLiteral("ppSubReportSaldos"));
    // However long the statement runs, the balances start 4 mm below its end.
    list->setShiftRelativeTo(statementList);
    ReportBody &body = list->body();
    body.setDataSource(&m_balanceSource);
    // Each block's TOTAL under at least a few of its accounts, never on a page of its own.
    body.setRowsWithTotal(kLinhasComTotal);
    const double width = m_report.pageSetup().printableWidth().mm();
    const double alt = g.rowHeight() - 0.3 * g.scale;
    const Font normal = Font::arial(g.pt());
    const Font negrito = Font::arial(g.pt(), true);
    const bool costObjects = m_statement.heading().costObjects;

    // The account (and its cost object) where the statement has its captions and signs.
    const double codigo = 12 * g.scale;
    const double esquerda = g.caption + g.sign;
    struct Text { const char *field; QString heading; double left, width; bool code; };
    QList<Text> texts;
    if (costObjects) {
        const double nome = (esquerda - 2 * codigo) / 2;
        texts = {{"CODIGO_OBJETO_CUSTO", QString::fromUtf8("Código"), 0, codigo - 1, true},
                 {"DESCRICAO_OBJETO_CUSTO", QStringLiteral("Objeto de Custo"), codigo, nome - 1, false},
                 {"CODIGO_EMPENHO", QString::fromUtf8("Código"), codigo + nome, codigo - 1, true},
                 {"CONTA_CONTABIL", QString::fromUtf8("Conta Contábil"), 2 * codigo + nome, nome - 1, false}};
    } else {
        texts = {{"CODIGO_EMPENHO", QString::fromUtf8("Código"), 0, codigo - 1, true},
                 {"CONTA_CONTABIL", QString::fromUtf8("Conta Contábil"), codigo, esquerda - codigo - 1, false}};
    }

    Group *block = body.addGroup(QStringLiteral("BLOCO"));
    block->setNewPage(true);
    block->setReprintHeaderOnNewPage(true);
    block->setKeepTogether(true);
    Band *h = nomear(block->header(), QStringLiteral("ppGroupHeaderBandSaldos"));
    const double topo = 4.2 * g.scale;
    const int linhas = 1 + m_dateLines;
    h->setHeight(mm(topo + linhas * g.rowHeight() + 1.6));
    h->addLabel(QStringLiteral("DEMONSTRATIVO DE DESPESAS POR COLUNA"), {0, 0.6, 120, alt}, negrito);
    h->addLine({0, topo - 0.5, width, 0.3});
    for (const Text &t : texts)
        h->addLabel(t.heading, {t.left, topo + (linhas - 1) * g.rowHeight(), t.width, alt}, negrito,
                    t.code ? Qt::AlignRight : Qt::AlignLeft);
    // The balances have no analyses: each takes its column's whole place, its figure at the right.
    const double saldo = g.slot() - (kEntreColunas + kFolga) * g.scale;
    for (int j = 0; j < m_perBlock; ++j) {
        const double x = g.slotLeft(j);
        h->addField(campo("TITULO", j), {x, topo, saldo, alt}, negrito, Qt::AlignRight)->setOverflow(TextElement::Overflow::Shrink);
        for (int d = 0; d < m_dateLines; ++d)
            h->addField(campo(d == 0 ? "DATAS" : "DATAS_FIM", j), {x, topo + (1 + d) * g.rowHeight(), saldo, alt}, normal,
                        Qt::AlignRight)
                ->setOverflow(TextElement::Overflow::Shrink);
    }
    h->addLine({0, topo + linhas * g.rowHeight() + 0.6, width, 0.3});

    Band *d = nomear(body.detail(), QStringLiteral("ppDetailBandSaldos"));
    d->setHeight(mm(g.rowHeight()));
    d->setAlternateRowColor(kFaixa);
    const double y = 0.15 * g.scale;
    for (const Text &t : texts) {
        DataField *f = d->addField(QString::fromLatin1(t.field), {t.left, y, t.width, alt}, normal,
                                   t.code ? Qt::AlignRight : Qt::AlignLeft);
        f->setOverflow(t.code ? TextElement::Overflow::Shrink : TextElement::Overflow::Elide);
        // A cost object's code and name print on its first account only.
        if (QByteArray(t.field).contains("OBJETO"))
            f->setSuppressRepeatedValues(true);
    }
    for (int j = 0; j < m_perBlock; ++j)
        d->addField(campo("VALOR", j), {g.slotLeft(j), y, saldo, alt}, normal, Qt::AlignRight, kValor)
            ->setOverflow(TextElement::Overflow::Shrink);

    // Each block ends with the statement's expense total of each column: the sum of its balances
    // as the server made it.
    Band *f = nomear(block->footer(), QStringLiteral("ppGroupFooterBandSaldos"));
    f->setHeight(mm(g.rowHeight() + 1.2));
    f->addLine({0, 0.2, width, 0.3});
    f->addLabel(QStringLiteral("TOTAL"), {texts.last().left, 0.6, 30, alt}, negrito);
    for (int j = 0; j < m_perBlock; ++j)
        f->addField(campo("TOTAL", j), {g.slotLeft(j), 0.6, saldo, alt}, negrito, Qt::AlignRight, kValor)
            ->setOverflow(TextElement::Overflow::Shrink);
}

void ColumnsReportLayout::showCharts(bool shown)
{
    m_chartPages.show(shown ? &m_statement : nullptr, m_report.pageSetup().printableWidth().mm());
}

} // namespace module::reports::income_statement
