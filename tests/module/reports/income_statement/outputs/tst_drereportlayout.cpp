// The income statement report as it comes out in PDF: the statement band, the two lists across
// pages, the cost-object switch, the print handlers and the batch command's --pdf.
#include "module/reports/income_statement/outputs/columnsreportlayout.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/db/connection.h"
#include "tests/module/reports/income_statement/handstatement.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace module::reports::income_statement;
namespace report = platform::report;
using tests::statement::baseFixture;
using tests::statement::movement;
using tests::statement::smallFixture;

namespace {

const QString kDre = QStringLiteral(KORVA_DRE_PATH);
constexpr double kMargem = 6.35;           // mm, all four sides
constexpr double kColuna = 266.7 / 4;      // statement band columns
constexpr double kGrupos = 58.0;           // family list: end of the "Grupos" block
constexpr double kBloco = (266.7 - kGrupos) / 4;

double pt(double mmFromBandLeft) { return (kMargem + mmFromBandLeft) * 72.0 / 25.4; }

// ---- PDF text with positions (pdftotext -bbox) ----------------------------------------------

struct Word {
    QString text;
    double x0, y0, x1, y1;
};
using Line = QList<Word>;
struct Page {
    QList<Line> lines; // top to bottom, words left to right

    QStringList texts() const
    {
        QStringList out;
        for (const Line &l : lines) {
            QStringList w;
            for (const Word &word : l)
                w << word.text;
            out << w.join(u' ');
        }
        return out;
    }
    int count(const QString &word) const
    {
        int n = 0;
        for (const Line &l : lines)
            for (const Word &w : l)
                n += w.text == word;
        return n;
    }
    const Word *find(const QString &word) const
    {
        for (const Line &l : lines)
            for (const Word &w : l)
                if (w.text == word)
                    return &w;
        return nullptr;
    }
    bool contains(const QString &phrase) const
    {
        for (const QString &t : texts())
            if (t.contains(phrase))
                return true;
        return false;
    }
};

QList<Page> readPdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*?)</word>"));
    QList<Page> pages;
    for (auto pm = pageRe.globalMatch(html); pm.hasNext();) {
        QList<Word> words;
        const QString body = pm.next().captured(1);
        for (auto wm = wordRe.globalMatch(body); wm.hasNext();) {
            const auto m = wm.next();
            QString text = m.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble()});
        }
        // Words of one printed line share their baseline; texts of other sizes on the same line
        // (never in the places checked here) would start lines of their own.
        std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.y1 < b.y1; });
        Page page;
        for (const Word &w : words) {
            if (page.lines.isEmpty() || std::abs(page.lines.last().first().y1 - w.y1) > 0.8)
                page.lines.append(Line{});
            page.lines.last().append(w);
        }
        for (Line &l : page.lines)
            std::sort(l.begin(), l.end(), [](const Word &a, const Word &b) { return a.x0 < b.x0; });
        pages.append(page);
    }
    return pages;
}

// The first word printed below the 5.5 pt the figures keep ("page 2: "01/01/2026" in 3.5 pt"),
// empty when there is none. A word's box is as tall as its size times the font's height, read
// off the report's 14 pt title.
QString smallestWord(const QList<Page> &pages)
{
    const Word *title = pages.isEmpty() ? nullptr : pages.at(0).find(QStringLiteral("Demonstrativo"));
    if (!title)
        return QStringLiteral("no title on the first page");
    const double perPoint = (title->y1 - title->y0) / 14.0;
    for (int p = 0; p < pages.size(); ++p)
        for (const Line &line : pages.at(p).lines)
            for (const Word &w : line)
                if ((w.y1 - w.y0) / perPoint < 5.5 - 0.05)
                    return QStringLiteral("page %1: \"%2\" in %3 pt").arg(p + 1).arg(w.text).arg((w.y1 - w.y0) / perPoint, 0, 'f', 2);
    return QString();
}

bool isAmount(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^-?[\\d.]+(,\\d+)?$"));
    return re.match(t).hasMatch();
}

// The statement band's lines, by column: caption -> (amount, sign marker).
struct StatementLine { QString amount, marker; };
std::map<std::pair<int, QString>, StatementLine> statementLines(const Page &page)
{
    std::map<std::pair<int, QString>, StatementLine> out;
    for (const Line &line : page.lines) {
        for (int c = 0; c < 4; ++c) {
            QStringList caption;
            StatementLine s;
            for (const Word &w : line) {
                if (w.x0 < pt(c * kColuna) || w.x0 >= pt((c + 1) * kColuna))
                    continue;
                const double within = w.x0 - pt(c * kColuna);
                if (within >= pt(60.0) - pt(0) && QRegularExpression(QStringLiteral("^\\(.\\)$")).match(w.text).hasMatch())
                    s.marker = w.text;
                else if (within >= pt(39.0) - pt(0) && isAmount(w.text))
                    s.amount += w.text;
                else
                    caption << w.text;
            }
            if (!caption.isEmpty())
                out[{c, caption.join(u' ')}] = s;
        }
    }
    return out;
}

// The family and group list's cells of one line, by the right edge of their column.
QMap<QString, QString> familyCells(const Line &line)
{
    QMap<QString, double> edges{{"fam", 7.5}, {"grupo", 18.0}};
    const char *blocks[] = {"ei", "c", "v", "ef"};
    for (int i = 0; i < 4; ++i) {
        const double x = kGrupos + i * kBloco;
        edges[QString::fromLatin1(blocks[i]) + "_q"] = x + 12.8;
        edges[QString::fromLatin1(blocks[i]) + "_p"] = x + 31.5;
        edges[QString::fromLatin1(blocks[i]) + "_v"] = x + 50.9; // clear of the next block's rule
    }
    QMap<QString, QString> cells;
    for (const Word &w : line) {
        if (!isAmount(w.text))
            continue;
        for (auto it = edges.begin(); it != edges.end(); ++it)
            if (std::abs(w.x1 - pt(it.value())) < 1.5)
                cells[it.key()] = w.text;
    }
    return cells;
}

const Line *lineWith(const Page &page, const QString &word)
{
    for (const Line &l : page.lines)
        for (const Word &w : l)
            if (w.text == word)
                return &l;
    return nullptr;
}

const QDate kInicio(2026, 3, 1), kFim(2026, 3, 31);

// The form's run flow for company 1 in March 2026: the statement read, the layout bound to it.
void bindRun(DreDatasets &datasets, DreReportLayout &layout, bool quebrar, const QString &empresa)
{
    const std::optional<IncomeStatement> statement = runIncomeStatement(
        datasets, {{QStringLiteral("1")}, kInicio, kFim, quebrar},
        {empresa, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026")});
    QVERIFY(statement);
    layout.bind(*statement);
}

// The run, then the report into `pdf`.
void runReport(DreDatasets &datasets, DreReportLayout &layout, bool quebrar, const QString &pdf)
{
    bindRun(datasets, layout, quebrar, descricaoEmpresa(1));
    report::Report &r = layout.report();
    r.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(14, 5)));
    r.setDevice(report::Device::PDFFile);
    r.setOutputFileName(pdf);
    r.setShowPrintDialog(false);
    QVERIFY(r.print());
}

int imageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(60000);
    // Two heading lines, then one line per image.
    return int(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size()) - 2;
}

} // namespace

class tst_DreReportLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<Page> m_small;       // small fixture, no cost-object break
    QList<Page> m_smallQuebra; // small fixture, broken down by cost object
    // What the PDF text cannot show, read from the laid-out first pages: the header's check
    // box drawn ticked, and the main group's rule printed.
    bool m_ticked[2] = {false, false};
    bool m_ruleAboveStatement[2] = {false, false};

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        smallFixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        for (bool quebrar : {false, true}) {
            DreDatasets datasets;
            DreReportLayout layout;
            const QString pdf = m_dir.filePath(quebrar ? "small_c.pdf" : "small.pdf");
            runReport(datasets, layout, quebrar, pdf);
            (quebrar ? m_smallQuebra : m_small) = readPdf(pdf);
            const report::Page &first = layout.report().document()->page(0);
            for (const report::Primitive &p : first.primitives())
                if (p.kind == report::PrimitiveKind::CheckBox)
                    m_ticked[quebrar] = p.flags & 1;
            for (const report::BandPlacement &b : first.bands())
                m_ruleAboveStatement[quebrar] = m_ruleAboveStatement[quebrar] || b.name == u"ppGroupHeaderBand2";
        }
        QCOMPARE(m_small.size(), 1);
        QCOMPARE(m_smallQuebra.size(), 1);
    }

    void statement_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("marker");
        auto row = [](int c, const char *caption, const char *amount, const char *marker) {
            QTest::newRow(caption) << c << QString::fromUtf8(caption) << QString::fromUtf8(amount) << QString::fromUtf8(marker);
        };
        row(0, "Receitas de Vendas", "1.000,00", "(+)");
        row(0, "Devoluções", "", "(-)"); // null: no returns
        row(0, "RECEITA LIQUIDA", "1.000,00", "");
        row(1, "(+) Estoque Inicial", "20,00", "(+)");
        row(1, "(+) Compras", "0,00", "(+)");
        row(1, "(-) Devoluções Compras", "", "(-)");
        row(1, "(-) Estoque Final", "20,00", "(-)");
        row(1, "CMV", "0,00", "(=)");
        row(1, "LUCRO BRUTO", "1.000,00", "");
        row(2, "Descontos Concedidos a Clientes", "0,00", "(-)");
        row(2, "Juros Cobrados de Clientes", "0,00", "(+)");
        row(2, "Abatimentos Concedidos", "0,00", "(-)");
        row(2, "Baixas de Títulos (Pagar)", "0,00", "(+)");
        row(2, "Ajustes C/C", "0,00", "(+)");
        row(2, "LUCRO BRUTO ATUALIZADO", "1.000,00", "");
        row(3, "TOTAL DESPESAS", "-250,00", "");
        row(3, "(Conforme demonstrativo de despesas)", "", "");
        row(3, "LUCRO LIQUIDO", "750,00", "");
        row(3, "% sobre Faturamento", "75,00", "");
    }
    void statement()
    {
        QFETCH(int, column);
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QFETCH(QString, marker);
        const auto lines = statementLines(m_small.at(0));
        const auto it = lines.find({column, caption});
        QVERIFY2(it != lines.end(), qPrintable(QStringLiteral("no line \"%1\" in column %2").arg(caption).arg(column + 1)));
        QCOMPARE(it->second.amount, amount);
        QCOMPARE(it->second.marker, marker);
    }

    void pageHeaderAndFooter()
    {
        const QStringList texts = m_small.at(0).texts();
        for (const char *expected : {"Demonstrativo do Resultado do Exercício", "Empresa: ( 01) Empresa Um Ltda",
                                     "Data Base: 01/03/2026 a 31/03/2026", "Quebrar por Objeto de Custo", "CTB003"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(texts.contains(QString::fromUtf8("TELMARIS Software korva Emissão: 15/03/2026 14:05 Página: 1")),
                 qPrintable(texts.filter("TELMARIS").join(u'|')));
    }

    // Zero measures blank, null measures blank, the closing quantity unformatted, and the
    // totals in their own formats.
    void familyList()
    {
        const Page &page = m_small.at(0);
        const Line *grupo = lineWith(page, QStringLiteral("lata"));
        QVERIFY(grupo);
        const QMap<QString, QString> expected{{"fam", "1"}, {"grupo", "1"},
                                              {"ei_q", "1.235"}, {"ei_p", "10,000"}, {"ei_v", "20,00"},
                                              {"ef_q", "1234,5"}, {"ef_p", "10,000"}, {"ef_v", "20,00"}};
        QCOMPARE(familyCells(*grupo), expected);

        const Line *avulsos = lineWith(page, QStringLiteral("AVULSOS"));
        QVERIFY(avulsos);
        QCOMPARE(familyCells(*avulsos), (QMap<QString, QString>{{"v_v", "1.000,00"}}));

        const Line *total = nullptr;
        for (const Line &l : page.lines)
            if (l.first().text == u"TOTAL" && l.size() > 1 && isAmount(l.at(1).text) && l.first().x0 < pt(kGrupos))
                total = total ? total : &l;
        QVERIFY(total);
        const QMap<QString, QString> totals{{"ei_q", "1.235"}, {"ei_p", "10,000"}, {"ei_v", "20,00"},
                                            {"c_q", "0"}, {"c_p", "0,000"}, {"c_v", "0,00"},
                                            {"v_q", "0"}, {"v_p", "0,000"}, {"v_v", "1.000,00"},
                                            {"ef_q", "1.235"}, {"ef_p", "10,000"}, {"ef_v", "20,00"}};
        QCOMPARE(familyCells(*total), totals);
    }

    // The figures of the family list keep a visible gap to the rule of the next block (and to
    // the box's right edge).
    void familyFiguresClearTheRules()
    {
        const Page &page = m_small.at(0);
        QList<const Line *> lines{lineWith(page, QStringLiteral("lata")), lineWith(page, QStringLiteral("AVULSOS"))};
        // The list's own TOTAL line: the first whose amounts follow it in the "Grupos" block.
        for (const Line &l : page.lines)
            if (l.first().text == u"TOTAL" && l.size() > 1 && isAmount(l.at(1).text) && l.first().x0 < pt(kGrupos)) {
                lines << &l;
                break;
            }
        int checked = 0;
        for (const Line *line : lines) {
            QVERIFY(line);
            for (const Word &word : *line) {
                for (int block = 1; block <= 4; ++block) {
                    const double rule = pt(kGrupos + block * kBloco);
                    if (word.x1 > rule - 3.0 * 72 / 25.4 && word.x1 <= rule + 0.5) {
                        ++checked;
                        QVERIFY2(word.x1 <= rule - 0.8 * 72 / 25.4,
                                 qPrintable(QStringLiteral("%1 ends %2 mm before a rule")
                                                .arg(word.text).arg((rule - word.x1) * 25.4 / 72)));
                    }
                }
            }
        }
        QVERIFY(checked >= 4);
    }

    // The demo data's five companies, the longest names, all in the header; a group name longer
    // than its column ends with an ellipsis after a whole word.
    void longNamesFit()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        smallFixture(db);
        const QString nome = QString::fromUtf8("Açúcares e doces importados - embalagem econômica");
        db.admin("update korva_mat.grupo set nome = ? where codigo_familia = 1 and codigo_grupo = 1", {nome});
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        const QStringList empresas = QString::fromUtf8(
            "( 01) Distribuidora Açaí do Norte Ltda|( 02) Comércio São João de Alimentos Ltda|"
            "( 03) Atacadão Paraná Distribuição S.A.|( 04) Logística Três Corações Ltda|"
            "( 05) Mercantil Guaraná & Cia. Ltda").split(u'|');
        DreDatasets datasets;
        DreReportLayout layout;
        bindRun(datasets, layout, false, empresas.join(QStringLiteral(", ")));
        const QString pdf = m_dir.filePath("longos.pdf");
        layout.report().setDevice(report::Device::PDFFile);
        layout.report().setOutputFileName(pdf);
        QVERIFY(layout.report().print());
        const Page page = readPdf(pdf).at(0);
        const QString header = page.texts().filter(QStringLiteral("Empresa:")).join(u' ');
        for (const QString &empresa : empresas)
            QVERIFY2(header.contains(empresa), qPrintable(header));

        const Line *grupo = lineWith(page, QStringLiteral("Açúcares"));
        QVERIFY(grupo);
        QStringList words;
        for (const Word &w : *grupo)
            if (w.x1 < pt(kGrupos))
                words << w.text;
        const QString shown = words.mid(2).join(u' '); // after the family and group codes
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        const QString kept = shown.chopped(1).trimmed();
        QVERIFY2(nome.startsWith(kept) && nome.at(kept.size()) == u' ', qPrintable(shown));
        for (const Word &w : *grupo)
            if (w.x0 < pt(kGrupos))
                QVERIFY2(w.x1 <= pt(kGrupos), qPrintable(w.text));
    }

    void costObjectColumns_data()
    {
        QTest::addColumn<bool>("quebrar");
        QTest::addColumn<double>("codigoConta");    // right edge of the account code, mm
        QTest::addColumn<double>("descricaoConta"); // left edge of the account description, mm
        QTest::newRow("sem quebra") << false << 2.38 + 9.0 << 13.27;
        QTest::newRow("com quebra") << true << 89.30 + 9.0 << 100.19;
    }
    void costObjectColumns()
    {
        QFETCH(bool, quebrar);
        QFETCH(double, codigoConta);
        QFETCH(double, descricaoConta);
        const Page &page = (quebrar ? m_smallQuebra : m_small).at(0);

        const Word *heading = page.find(QString::fromUtf8("Contábil"));
        QVERIFY(heading);
        const Line *headings = lineWith(page, QString::fromUtf8("Contábil"));
        const Word *conta = nullptr;
        for (const Word &w : *headings)
            conta = w.text == u"Conta" ? &w : conta;
        QVERIFY(conta);
        QVERIFY2(std::abs(conta->x0 - pt(descricaoConta)) < 1.0, qPrintable(QString::number(conta->x0)));
        const Word *codigo = page.find(QStringLiteral("101"));
        QVERIFY(codigo);
        QVERIFY2(std::abs(codigo->x1 - pt(codigoConta)) < 1.0, qPrintable(QString::number(codigo->x1)));
        const Word *descricao = page.find(QStringLiteral("Energia"));
        QVERIFY(descricao);
        QVERIFY2(std::abs(descricao->x0 - pt(descricaoConta)) < 1.0, qPrintable(QString::number(descricao->x0)));

        QCOMPARE(headings->size() > 0 && page.contains(QStringLiteral("Objeto de Custo Código Conta Contábil")), quebrar);
        // The cost object prints on its first line only; its subtotal (-350,00) follows its rows.
        QCOMPARE(page.count(QString::fromUtf8("Administração")), quebrar ? 1 : 0);
        QCOMPARE(page.count(QStringLiteral("SEM")), quebrar ? 1 : 0);
        QCOMPARE(page.count(QStringLiteral("-350,00")), quebrar ? 1 : 0);
        QVERIFY(page.contains(QStringLiteral("Quebrar por Objeto de Custo")));
        QCOMPARE(m_ticked[quebrar], quebrar);
        QVERIFY(m_ruleAboveStatement[quebrar]);
    }

    // The expense list's outer footer decides the subtotals' sums and rules once per generation,
    // after the last subtotal: what it decides shows in the next generation of the same report.
    void subtotalsSameInEveryOutput_data()
    {
        QTest::addColumn<bool>("lastCostObjectHasTwoRows");
        QTest::newRow("last cost object with one row") << false;
        QTest::newRow("last cost object with two rows") << true;
    }
    void subtotalsSameInEveryOutput()
    {
        QFETCH(bool, lastCostObjectHasTwoRows);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        smallFixture(db);
        if (lastCostObjectHasTwoRows)
            movement(db, 202, true, QVariant(), 100); // the rows without cost object come last
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        DreReportLayout layout;

        auto footerHeight = [&layout] {
            for (int i = 0; i < layout.report().document()->pageCount(); ++i)
                for (const report::BandPlacement &b : layout.report().document()->page(i).bands())
                    if (b.name == u"ppGroupFooterBand1")
                        return report::dotsToMm(b.height);
            return -1.0;
        };
        const double altura = lastCostObjectHasTwoRows ? 5.027 : 1.676;

        const QString first = m_dir.filePath("first.pdf");
        runReport(datasets, layout, true, first);
        QCOMPARE(readPdf(first).at(0).count(QStringLiteral("-350,00")), 1);
        QVERIFY2(std::abs(footerHeight() - altura) < 0.01, qPrintable(QString::number(footerHeight())));

        const QString second = m_dir.filePath("second.pdf");
        runReport(datasets, layout, true, second);
        // A later output of the same form shows the same subtotals, whatever cost object came last.
        QCOMPARE(readPdf(second).at(0).count(QStringLiteral("-350,00")), 1);
        QVERIFY(std::abs(footerHeight() - altura) < 0.01);
    }

    // Seventy groups and fifty accounts: both lists run over several pages.
    void listsAcrossPages()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        baseFixture(db);
        db.admin("insert into korva_mat.familia (codigo_familia, nome) select f, 'Familia ' || f from generate_series(1, 7) f");
        db.admin("insert into korva_mat.grupo select f, g, 'Grupo' || (f * 100 + g) from generate_series(1, 7) f, generate_series(1, 10) g");
        db.admin("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta)"
                 " select f * 100 + g, f, g, 'P', 0 from generate_series(1, 7) f, generate_series(1, 10) g");
        db.admin("insert into korva_mat.estoque select 1, codigo_material from korva_mat.material");
        db.admin("insert into korva_mat.saldo_estoque select 1, 1, codigo_material, '2026-02-01', codigo_material, codigo_material"
                 "  from korva_mat.material");
        db.admin("insert into korva_mat.custo_material select 1, codigo_material, '2026-01-01', 1 from korva_mat.material");
        db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values (1, 'F', '2026-03-10', 500)");
        db.admin("insert into korva_fis.conta_contabil (conta, descricao) select c, 'Conta' || c from generate_series(1001, 1050) c");
        db.admin("insert into korva_fin.movimento_bancario (sequencial_conta_corrente, codigo_especie_movimento, codigo_historico,"
                 " codigo_empenho, origem, data, valor) select 1, 2, 1, c, 'M', '2026-03-05', c - 1000 from generate_series(1001, 1050) c");
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        DreReportLayout layout;
        const QString pdf = m_dir.filePath("long.pdf");
        runReport(datasets, layout, false, pdf);
        const QList<Page> pages = readPdf(pdf);
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));

        // Where each list's rows and its TOTAL line fall.
        int firstGroupPage = -1, lastGroupPage = -1, firstAccountPage = -1, lastAccountPage = -1;
        QList<int> totalPages;
        QMap<QString, int> seen;
        for (int p = 0; p < pages.size(); ++p) {
            const Page &page = pages.at(p);
            for (const Line &l : page.lines) {
                for (const Word &w : l) {
                    static const QRegularExpression grupo(QStringLiteral("^Grupo\\d+$")), conta(QStringLiteral("^Conta\\d+$"));
                    if (grupo.match(w.text).hasMatch()) {
                        ++seen[w.text];
                        firstGroupPage = firstGroupPage < 0 ? p : firstGroupPage;
                        lastGroupPage = p;
                        // Stock only: the purchase and sales blocks stay blank.
                        const QMap<QString, QString> cells = familyCells(l);
                        for (const QString &k : cells.keys())
                            QVERIFY2(!k.startsWith(u"c_") && !k.startsWith(u"v_"), qPrintable(w.text + u' ' + k));
                    } else if (conta.match(w.text).hasMatch()) {
                        ++seen[w.text];
                        firstAccountPage = firstAccountPage < 0 ? p : firstAccountPage;
                        lastAccountPage = p;
                    }
                }
                if (l.first().text == u"TOTAL" && l.size() > 1 && isAmount(l.at(1).text))
                    totalPages << p;
            }
            QVERIFY2(page.contains(QStringLiteral("TELMARIS Software korva")), qPrintable(QString::number(p)));
            QVERIFY2(page.contains(QString::fromUtf8("Página: %1").arg(p + 1)), qPrintable(QString::number(p)));
            QVERIFY(page.contains(QString::fromUtf8("Demonstrativo do Resultado do Exercício")));
        }
        QCOMPARE(seen.size(), 120);
        for (auto it = seen.begin(); it != seen.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QVERIFY(lastGroupPage > firstGroupPage);
        QVERIFY(lastAccountPage > firstAccountPage);
        QCOMPARE(totalPages.size(), 2);
        QVERIFY(totalPages.first() >= lastGroupPage && totalPages.first() <= firstAccountPage);
        QCOMPARE(totalPages.last(), lastAccountPage);

        // Each list's heading on every page it covers, and on no other.
        for (int p = 0; p < pages.size(); ++p) {
            const Page &page = pages.at(p);
            const bool family = p >= firstGroupPage && p <= totalPages.first();
            QCOMPARE(page.contains(QStringLiteral("DEMONSTRATIVO POR FAMILIA E GRUPO")), family);
            QCOMPARE(page.contains(QStringLiteral("Fam Grupo Qtd Peso Valor")), family);
            const bool expenses = p >= firstAccountPage && p <= lastAccountPage;
            QCOMPARE(page.contains(QStringLiteral("DEMONSTRATIVO DE DESPESAS")), expenses);
            QCOMPARE(page.contains(QString::fromUtf8("Código Conta Contábil Créditos Débitos Sado Proporção (%)")), expenses);
        }
        // The statement prints once, on the first page.
        int statements = 0;
        for (const Page &page : pages)
            statements += page.count(QStringLiteral("LIQUIDA"));
        QCOMPARE(statements, 1);
    }

    // The logo is read once per layout: a change of logo reaches a new layout only, and a
    // failure to read it leaves the area empty without stopping the report.
    void logoOncePerLayout()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        smallFixture(db);
        QImage logo(40, 16, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        db.admin("update korva_fis.empresa set logotipo = ? where codigo_empresa = 1", {png});
        tests::TestDatabase::run(db.host(), "select korva.pkg_korva_set_empresa(1)");
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;

        DreReportLayout layout;
        const QString pdf = m_dir.filePath("logo.pdf");
        runReport(datasets, layout, false, pdf);
        QCOMPARE(imageCount(pdf), 1);
        QVERIFY(layout.logotipoCarregado());

        db.admin("update korva_fis.empresa set logotipo = null");
        runReport(datasets, layout, false, pdf);
        QCOMPARE(imageCount(pdf), 1);
        DreReportLayout other;
        runReport(datasets, other, false, pdf);
        QCOMPARE(imageCount(pdf), 0);

        db.admin("update korva_fis.empresa set logotipo = ?", {png});
        db.admin("revoke select on korva_fis.empresa from korva_user, korva_leitura");
        DreReportLayout denied;
        bindRun(datasets, denied, false, QStringLiteral("Empresa"));
        denied.report().setDevice(report::Device::PDFFile);
        denied.report().setOutputFileName(pdf);
        QVERIFY(denied.report().print());
        QCOMPARE(imageCount(pdf), 0);
        QVERIFY(readPdf(pdf).at(0).contains(QStringLiteral("Empresa: Empresa")));
    }

    // The report prints the statement it is given and nothing else: a statement written by hand
    // prints with no database session at all, its 13-digit amounts to the cent, its null lines
    // blank, its heading and user, both lists with the cost object's subtotal and the totals.
    void handBuiltStatement()
    {
        DreReportLayout layout;
        layout.setFonteLogotipo({});
        layout.bind(tests::statement::handStatement(true));
        const QString pdf = m_dir.filePath("hand.pdf");
        report::Report &r = layout.report();
        r.setPrintDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
        r.setDevice(report::Device::PDFFile);
        r.setOutputFileName(pdf);
        QVERIFY(r.print());
        const QList<Page> pages = readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        const Page &page = pages.at(0);
        // A 13-digit amount is wider than its box and runs to the left of it, so the lines are
        // read as printed rows rather than by column.
        for (const char *expected : {"Receitas de Vendas 1.207.074.802.900,76 (+)", "Devoluções (-)", "CMV 90,00 (=)",
                                     "TOTAL DESPESAS -250,00", "LUCRO LIQUIDO 1.207.074.802.555,76",
                                     "% sobre Faturamento 100,00"})
            QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(page.contains(QString::fromUtf8("Empresa: ( 01) Comércio Um Ltda")));
        QVERIFY(page.contains(QStringLiteral("Data Base: 01/03/2026 a 31/03/2026")));
        QVERIFY2(page.contains(QString::fromUtf8("TELMARIS Software contador Emissão: 01/04/2026 09:30")),
                 qPrintable(page.texts().filter("TELMARIS").join(u'|')));

        const Line *grupo = lineWith(page, QStringLiteral("\"lata\""));
        QVERIFY(grupo);
        QCOMPARE(familyCells(*grupo).value("c_v"), QStringLiteral("100,00"));
        QCOMPARE(familyCells(*grupo).value("ef_q"), QStringLiteral("1234,5"));
        const Line *avulsos = lineWith(page, QStringLiteral("AVULSOS"));
        QVERIFY(avulsos);
        QCOMPARE(familyCells(*avulsos), (QMap<QString, QString>{{"v_v", "1.000,00"}}));

        QCOMPARE(page.count(QString::fromUtf8("Administração")), 1);
        QCOMPARE(page.count(QStringLiteral("-350,00")), 1);
        QVERIFY(page.contains(QStringLiteral("TOTAL 100,00 350,00 -250,00 100,000")));
    }

    // The charts: a page of their own after the statement under the report's heading, the
    // waterfall's bars labelled with the statement's amounts (subtracted lines as negative), the
    // groups' margins; for several columns a further page of each column's results. Asked for
    // no charts, the report is the statement alone.
    void chartPages()
    {
        const auto print = [this](const IncomeStatement &statement, bool charts) {
            DreReportLayout single;
            single.setFonteLogotipo({});
            single.bind(statement);
            single.showCharts(charts);
            ColumnsReportLayout columns(statement);
            columns.setFonteLogotipo({});
            columns.showCharts(charts);
            const QString pdf = m_dir.filePath(QStringLiteral("charts.pdf"));
            report::Report &r = statement.columns().size() > 1 ? columns.report() : single.report();
            r.setDevice(report::Device::PDFFile);
            r.setOutputFileName(pdf);
            if (!r.print())
                return QList<Page>();
            return readPdf(pdf);
        };
        const IncomeStatement statement = tests::statement::handStatement(false);
        QCOMPARE(print(statement, false).size(), 1);
        const QList<Page> pages = print(statement, true);
        QCOMPARE(pages.size(), 2);
        const Page &charts = pages.at(1);
        QVERIFY(charts.contains(QStringLiteral("Data Base: 01/03/2026 a 31/03/2026")));
        QVERIFY(charts.contains(QString::fromUtf8("Das vendas ao lucro líquido")));
        for (const char *amount : {"1.207.074.802.900,76", "-90,00", "1.207.074.802.810,76", "-10,00", "5,00", "-250,00",
                                   "1.207.074.802.555,76"})
            QVERIFY2(charts.count(QString::fromLatin1(amount)) >= 1, amount);
        QVERIFY(!charts.contains(QStringLiteral("por coluna")));
        // The loose sales are the only group that sold: 1.000,00 without cost, a margin of 100 %.
        QVERIFY(charts.contains(QStringLiteral("100,00%")));
        // The 13-digit amounts in a size that reads.
        const QString small = smallestWord(pages);
        QVERIFY2(small.isEmpty(), qPrintable(small));

        // Two months side by side: the same figures in each, and their page.
        QList<ColumnFigures> figures;
        const StatementTables tables = tests::statement::handTables();
        for (int month = 1; month <= 2; ++month)
            figures << ColumnFigures{{StatementColumn::Kind::Month, QDate(2026, month, 1), QDate(2026, month, 28)},
                                     tables.familiesAndGroups, tables.expenses, tables.grossProfit, tables.netProfit,
                                     {1, 2, 3}};
        const QList<Page> columns = print(IncomeStatement::fromColumns(figures, statement.heading()), true);
        QVERIFY(columns.size() >= 3);
        QVERIFY(columns.last().contains(QString::fromUtf8("Vendas, lucro bruto e lucro líquido por coluna")));
        QVERIFY(columns.last().contains(QStringLiteral("01/2026")));
        QVERIFY(columns.last().contains(QStringLiteral("02/2026")));

        // A period and the same period a year before: the earlier first, years in four digits.
        QList<ColumnFigures> compared{figures.first(), figures.first()};
        compared[0].column = {StatementColumn::Kind::Period, QDate(2026, 3, 1), QDate(2026, 3, 31)};
        compared[1].column = {StatementColumn::Kind::Comparison, QDate(2025, 3, 1), QDate(2025, 3, 31)};
        const QList<Page> comparison = print(IncomeStatement::fromColumns(compared, statement.heading()), true);
        QVERIFY(!comparison.isEmpty());
        // The chart's captions are the lowest of their dates on the page, under the page's heading.
        const auto caption = [&](const QString &date) -> const Word * {
            const Word *lowest = nullptr;
            for (const Line &l : comparison.last().lines)
                for (const Word &w : l)
                    if (w.text == date && (!lowest || w.y0 > lowest->y0))
                        lowest = &w;
            return lowest;
        };
        const Word *earlier = caption(QStringLiteral("01/03/2025"));
        const Word *later = caption(QStringLiteral("01/03/2026"));
        QVERIFY2(earlier && later, qPrintable(comparison.last().texts().join(u'\n')));
        QVERIFY2(earlier->x0 < later->x0, "the earlier period charted after the later one");
        QVERIFY(std::abs(earlier->y0 - later->y0) < 1);
        QVERIFY(caption(QStringLiteral("31/03/2025")));
        QVERIFY(!comparison.last().contains(QStringLiteral("01/03/25 ")));
    }

    // A statement read on a hot standby says on every page's heading up to when its data were
    // replayed, one period or several columns; a primary's pages say nothing of it.
    void replicaHeading_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<bool>("standby");
        QTest::newRow("one period, standby") << 1 << true;
        QTest::newRow("months, standby") << 2 << true;
        QTest::newRow("one period, primary") << 1 << false;
    }
    void replicaHeading()
    {
        QFETCH(int, months);
        QFETCH(bool, standby);
        const StatementTables tables = tests::statement::handTables();
        StatementHeading heading = tests::statement::handStatement(false).heading();
        const QDateTime until(QDate(2026, 3, 31), QTime(23, 59, 58), Qt::UTC);
        if (standby)
            heading.replayedUntil = until;
        QList<ColumnFigures> figures;
        for (int month = 1; month <= months; ++month)
            figures << ColumnFigures{{months > 1 ? StatementColumn::Kind::Month : StatementColumn::Kind::Period,
                                      QDate(2026, month, 1), QDate(2026, month, 28)},
                                     tables.familiesAndGroups, tables.expenses, tables.grossProfit, tables.netProfit, {1, 2, 3}};
        const IncomeStatement statement = IncomeStatement::fromColumns(figures, heading);
        DreReportLayout single;
        single.setFonteLogotipo({});
        single.bind(statement);
        ColumnsReportLayout columns(statement);
        columns.setFonteLogotipo({});
        const QString pdf = m_dir.filePath(QStringLiteral("replica.pdf"));
        report::Report &r = months > 1 ? columns.report() : single.report();
        r.setDevice(report::Device::PDFFile);
        r.setOutputFileName(pdf);
        QVERIFY(r.print());
        const QList<Page> pages = readPdf(pdf);
        QVERIFY(!pages.isEmpty());
        const QString text = QStringLiteral("Dados replicados até ")
                             + until.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        for (const Page &page : pages) {
            QCOMPARE(page.contains(text), standby);
            QVERIFY(standby || !page.contains(QStringLiteral("replicados")));
            // Under the title, beside the cost-object tick, clear of the report's code.
            if (standby) {
                const Word *word = page.find(QStringLiteral("replicados"));
                const Word *code = page.find(QStringLiteral("CTB003"));
                QVERIFY(word && code);
                QVERIFY(word->x1 < code->x0);
            }
        }
    }

    // One period with its analyses is the single-period statement, every part of it (the family
    // and group list, the expenses), with each line's share of the sales beside its amount and no
    // column for a change, which one period has nothing to compare with. The same layout bound
    // again to a statement without analysis prints exactly what a fresh one does.
    void singlePeriodWithAnalysis()
    {
        const StatementTables tables = tests::statement::handTables();
        const StatementHeading heading = tests::statement::handStatement(false).heading();
        const ColumnFigures period{{StatementColumn::Kind::Period, QDate(2026, 3, 1), QDate(2026, 3, 31)},
                                   tables.familiesAndGroups, tables.expenses, tables.grossProfit, tables.netProfit, {1, 2, 3}};
        const IncomeStatement plain = IncomeStatement::fromColumns({period}, heading);
        const IncomeStatement analysed = IncomeStatement::fromColumns({period}, heading, {true, true});
        QVERIFY(!printsInColumns(plain));
        QVERIFY(!printsInColumns(analysed));
        const auto print = [this](DreReportLayout &layout, const IncomeStatement &statement, const QString &name) {
            layout.bind(statement);
            report::Report &r = layout.report();
            r.setPrintDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
            r.setDevice(report::Device::PDFFile);
            r.setOutputFileName(m_dir.filePath(name));
            return r.print() ? readPdf(m_dir.filePath(name)) : QList<Page>();
        };
        DreReportLayout fresh, reused;
        fresh.setFonteLogotipo({});
        reused.setFonteLogotipo({});
        const QList<Page> pages = print(reused, analysed, QStringLiteral("analise.pdf"));
        QVERIFY(!pages.isEmpty());
        const Page &first = pages.at(0);
        for (const char *part : {"DEMONSTRATIVO POR FAMILIA E GRUPO", "DEMONSTRATIVO DE DESPESAS", "AV %"})
            QVERIFY2(first.contains(QString::fromLatin1(part)), part);
        QCOMPARE(first.count(QStringLiteral("AH")), 0);
        for (const char *line : {"Receitas de Vendas 1.207.074.802.900,76 100,00 (+)", "CMV 90,00 0,00 (=)",
                                 "LUCRO LIQUIDO 1.207.074.802.555,76 100,00"})
            QVERIFY2(first.contains(QString::fromUtf8(line)), qPrintable(first.texts().join(u'\n')));
        // The family list's figures and the expenses' balances print as without the analysis.
        const QList<Page> without = print(fresh, plain, QStringLiteral("sem.pdf"));
        QVERIFY(!without.isEmpty());
        // (The taller statement may push the lists onto the next page: counted over all pages.)
        const auto count = [](const QList<Page> &printed, const char *figure) {
            int n = 0;
            for (const Page &page : printed)
                n += page.count(QString::fromLatin1(figure));
            return n;
        };
        for (const char *figure : {"1.234,5", "1.000,00", "-250,00", "-300,00"})
            QVERIFY2(count(pages, figure) == count(without, figure), figure);

        const QList<Page> again = print(reused, plain, QStringLiteral("de-novo.pdf"));
        QCOMPARE(again.size(), without.size());
        for (qsizetype p = 0; p < again.size(); ++p)
            QCOMPARE(again.at(p).texts(), without.at(p).texts());
    }

    // A statement of twelve months and their total, both analyses, 13-digit amounts in every
    // column: on A4 landscape, every figure whole, no word over another or past the printable
    // edge, in a size that reads, each page with the report's heading; the columns in blocks, each
    // block with the lines' captions and its columns' titles and dates.
    void severalColumnsFitTheLandscapePage()
    {
        ColumnsReportLayout layout(tests::statement::handMonthsStatement(12, {true, true}));
        layout.setFonteLogotipo({});
        const QString pdf = m_dir.filePath("colunas.pdf");
        report::Report &r = layout.report();
        r.setPrintDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
        r.setDevice(report::Device::PDFFile);
        r.setOutputFileName(pdf);
        QVERIFY(r.print());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(60000);
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("842 x 595 pts (A4)")));

        const QList<Page> pages = readPdf(pdf);
        QVERIFY(pages.size() >= 2);
        QVERIFY2(layout.blockCount() >= 2, "thirteen columns with both analyses do not fit one page's width");
        QVERIFY(layout.pointSize() >= 5.5);
        // No text smaller than the figures' floor, the columns' dates included.
        const QString small = smallestWord(pages);
        QVERIFY2(small.isEmpty(), qPrintable(small));
        const double right = 841.89 - kMargem * 72.0 / 25.4;
        QMap<QString, int> seen;
        for (int p = 0; p < pages.size(); ++p) {
            const Page &page = pages.at(p);
            for (const char *heading : {"Demonstrativo do Resultado do Exercício", "Empresa: ( 01) Comércio Um Ltda",
                                        "Data Base: 01/01/2026 a 31/12/2026", "Emissão: 01/04/2026 09:30"})
                QVERIFY2(page.contains(QString::fromUtf8(heading)), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(heading)));
            for (const Line &line : page.lines) {
                for (qsizetype i = 0; i < line.size(); ++i) {
                    const Word &w = line.at(i);
                    QVERIFY2(w.x0 >= pt(0) - 0.5 && w.x1 <= right + 0.5, qPrintable(w.text));
                    if (i + 1 < line.size())
                        QVERIFY2(w.x1 <= line.at(i + 1).x0 + 0.2,
                                 qPrintable(QStringLiteral("page %1: %2 over %3").arg(p + 1).arg(w.text, line.at(i + 1).text)));
                    // Printed in the size the columns were measured for, not shrunk to fit.
                    if (isAmount(w.text))
                        QVERIFY2(w.y1 - w.y0 >= 5.0, qPrintable(w.text));
                    seen[w.text] += 1;
                }
            }
        }
        // The gross profit of each month and of the total, each to the cent.
        QCOMPARE(seen.value(QStringLiteral("1.207.074.802.810,76")), 13);
        QCOMPARE(seen.value(QStringLiteral("1.207.074.802.805,76")), 13);
        // January's sales 1.000,00 to December's 2.100,00, and the total's.
        QCOMPARE(seen.value(QStringLiteral("2.100,00")), 1);
        // The total's sales, and every column's net revenue (left as the hand statement has it).
        QCOMPARE(seen.value(QStringLiteral("1.207.074.802.900,76")), 14);
        // March's sales grew 9,09 % on February's, whose purchases of 100,00 were 9,09 % of them.
        QCOMPARE(seen.value(QStringLiteral("9,09")), 2);
        for (const char *title : {"jan/2026", "jun/2026", "dez/2026", "Total"})
            QVERIFY2(seen.value(QString::fromLatin1(title)) >= 1, title);
        QCOMPARE(seen.value(QStringLiteral("01/12/2026")), 2); // its dates over its statement and its balances
        // Each block repeats the lines' captions; the expense balances follow, with their total.
        QCOMPARE(seen.value(QStringLiteral("Vendas")), layout.blockCount());
        QVERIFY(seen.value(QStringLiteral("-250,00")) >= 13);
        bool balances = false;
        for (const Page &page : pages)
            balances = balances || page.contains(QStringLiteral("DEMONSTRATIVO DE DESPESAS POR COLUNA"));
        QVERIFY(balances);
    }

    void batchPdf()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        smallFixture(db);
        auto dre = [&db](const QStringList &args) {
            QProcess p;
            p.start(kDre, QStringList{"--db", db.conninfo(), "--from", "01/03/2026", "--to", "31/03/2026"} + args);
            p.waitForFinished(120000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
        };
        const QString pdf = m_dir.filePath("dre.pdf");
        const auto ok = dre({"--companies", "1,2", "--cost-objects", "--pdf", pdf});
        QVERIFY2(ok.first == 0, qPrintable(ok.second));
        const QList<Page> pages = readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.at(0).contains(QStringLiteral("Empresa: ( 01) Empresa Um Ltda")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Data Base: 01/03/2026 a 31/03/2026")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Objeto de Custo")));
        QVERIFY(pages.at(0).contains(QStringLiteral("LUCRO LIQUIDO 750,00")));
        // A viewer's title bar names the report, not the engine's default.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(60000);
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QString::fromUtf8("^Title: +Demonstrativo do Resultado do Exercício$"),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(infoText));
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("^Subject: +\\( 01\\) Empresa Um Ltda, \\( 02\\) Empresa Dois Ltda; 01/03/2026 a 31/03/2026$"),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(infoText));
        QVERIFY2(infoText.contains(QStringLiteral("Creator:")) && infoText.contains(QStringLiteral("Producer:")),
                 qPrintable(infoText));
        QVERIFY(QRegularExpression(QString::fromUtf8("Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))
                    .match(pages.at(0).texts().join(u'\n')).hasMatch());

        // Charts asked for: their page after the statement's.
        const QString charted = m_dir.filePath("charted.pdf");
        const QString chartedBook = m_dir.filePath("charted.xlsx");
        const auto withCharts = dre({"--companies", "1,2", "--charts", "--pdf", charted, "--xlsx", chartedBook});
        QVERIFY2(withCharts.first == 0, qPrintable(withCharts.second));
        QCOMPARE(tests::XlsxReadBack(chartedBook).sheetNames().value(3), QString::fromUtf8("Gráfico"));
        const QList<Page> chartedPages = readPdf(charted);
        QCOMPARE(chartedPages.size(), 2);
        QVERIFY(chartedPages.at(1).contains(QString::fromUtf8("Das vendas ao lucro líquido")));
        QVERIFY(chartedPages.at(1).count(QStringLiteral("750,00")) >= 1); // the net profit's bar

        const QString none = m_dir.filePath("none.pdf");
        const auto noData = dre({"--companies", "2", "--pdf", none});
        QCOMPARE(noData.first, 3);
        QVERIFY(!QFile::exists(none));

        // A folder that is not there is a bad argument, refused before the database is asked.
        const auto unwritable = dre({"--companies", "1", "--pdf", m_dir.filePath("missing/folder/dre.pdf")});
        QCOMPARE(unwritable.first, 2);
        QVERIFY2(unwritable.second.contains(QString::fromUtf8("não existe")), qPrintable(unwritable.second));
    }
};

QTEST_MAIN(tst_DreReportLayout)
#include "tst_drereportlayout.moc"
