// Report engine benchmark: a synthetic report with a sub-report of N detail lines (100,000 by
// default) grouped every 50 lines. Prints figures; never passes or fails.
//
//   QT_QPA_PLATFORM=offscreen bench_report [lines] [--no-pdf]
//
// Figures: generation (all pages) time and pages per second, memory (VmHWM, reset per phase
// through /proc/self/clear_refs), PDF writing time, time until the first page shows in the
// viewer, and the floor: QPainter alone drawing the same texts, at the same places, with the
// same fonts, into a PDF.
#include "bench/support/processmemory.h"
#include "platform/report/output.h"
#include "platform/report/pageviewer.h"
#include "platform/report/report.h"
#include "platform/report/textfind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace platform::report;

namespace {

// Builds a synthetic report in memory and times what the engine does with it. The generated rows
// feed a Bench, which lays out the bands and sums. main generates documents of growing size, then
// passes the largest report through the viewer and hands the resulting document to the PDF writer
// and to a bare QPainter loop that serves as the yardstick. The peak memory counter is reset just
// before each phase whose peak is printed, and the first full generation time is kept for the
// closing ratios.
std::unique_ptr<MemoryDataSource> makeRows(int n)
{
    auto ds = std::make_unique<MemoryDataSource>(QStringList{"FAMILIA", "GRUPO", "NOME", "QTD_INI", "PESO_INI",
                                                             "VALOR_INI", "QTD_COMPRA", "VALOR_COMPRA", "QTD_VENDA",
                                                             "VALOR_VENDA", "QTD_FINAL", "VALOR_FINAL"});
    ds->reserve(size_t(n));
    // Row 50, for example, opens family 2 (50 / 50 + 1), while row 49 still belongs to family 1;
    // its weight is 56.250 and its opening value 175.25. Rows must come out in family order,
    // because the report groups on consecutive values.
    for (int i = 0; i < n; ++i) {
        // Rows 4, 13, 22 and so on get a zero opening quantity, which gives the blank-when-zero
        // fields something to suppress.
        const bool zero = i % 9 == 4;
        // PostgreSQL numeric arrives as text in half the columns, as double in the others.
        ds->addRow({i / 50 + 1, i + 1, QStringLiteral("GRUPO DE PRODUTOS %1").arg(i + 1),
                    zero ? QVariant(0.0) : QVariant(double(i % 1000 + 1)),
                    QString::number((i % 777) * 1.125, 'f', 3), QString::number(i * 3.5 + 0.25, 'f', 2),
                    double(i % 300), QString::number((i % 300) * 12.75, 'f', 2), double(i % 200),
                    QString::number((i % 200) * 20.5, 'f', 2), QString::number(i % 1000 + 17, 'f', 3),
                    double(i) * 2.5 + 0.5});
    }
    return ds;
}

// The report is given plain pointers to main and to the rows, so a Bench has to stay where it was
// built for as long as its report is used.
struct Bench {
    Report report;
    std::unique_ptr<MemoryDataSource> rows;
    MemoryDataSource main{{"X"}};

    explicit Bench(int lines) : rows(makeRows(lines))
    {
        Report &r = report;
        r.setLocale(QLocale(QStringLiteral("pt_BR")));
        r.pageSetup().setPaper(QPageSize::Letter);
        r.pageSetup().setOrientation(QPageLayout::Landscape);
        r.pageSetup().setMargins(inch(0.25));
        // Read only after paper, orientation and margins are set, since it depends on all three:
        // Letter landscape is 279.4 mm wide, and two margins of 6.35 mm leave 266.7 mm.
        const double W = r.pageSetup().printableWidth().mm();
        r.pageHeader()->setHeight(mm(20));
        r.pageHeader()->addLabel("Demonstrativo do Resultado do Exercício", {100, 8, W - 100, 6}, Font::arial(14, true), Qt::AlignRight);
        r.pageHeader()->addLine({0, 16, W, 1});
        r.pageFooter()->setHeight(mm(4.5));
        r.pageFooter()->addLine({0, 0, W, 1});
        r.pageFooter()->addLabel("TELMARIS Software", {0, 0.6, 40, 3.5}, Font::arial(8));
        r.pageFooter()->addSystemVariable(SystemVariable::Variable::PrintDateTime, {150, 0.6, 30, 3.5}, Font::arial(8));
        r.pageFooter()->addSystemVariable(SystemVariable::Variable::PageNumber, {W - 12, 0.6, 12, 3.5}, Font::arial(8), Qt::AlignRight);
        // A single row makes the outer detail band print once, and with it the sub-report that
        // holds the real lines.
        main.addRow({1});
        r.setDataSource(&main);
        r.detail()->setHeight(mm(2));
        SubReport *sub = r.detail()->addSubReport(mm(1), mm(1));
        ReportBody &b = sub->body();
        b.setDataSource(rows.get());
        // A group without a field never changes value, so it wraps the whole sub-report; its
        // header carries the column titles and is repeated on each new page.
        Group *heading = b.addGroup();
        heading->setReprintHeaderOnNewPage(true);
        heading->header()->setHeight(mm(8));
        heading->header()->addLabel("DEMONSTRATIVO POR FAMILIA E GRUPO", {0, 0, 100, 4}, Font::arial(7, true));
        const char *titles[] = {"Fam", "Grupo", "Nome", "Qtd", "Peso", "Valor", "Qtd", "Valor", "Qtd", "Valor", "Qtd", "Valor"};
        // Positions and widths in millimetres, indexed like titles, fmt and the columns of
        // makeRows; a new column needs an entry in each. The last one ends at 242 + 24 = 266, just
        // inside the printable width.
        const double x[] = {0, 10, 22, 80, 98, 118, 140, 158, 180, 198, 222, 242};
        const double w[] = {9, 10, 55, 17, 19, 21, 17, 21, 17, 21, 18, 24};
        const char *fmt[] = {"", "", "", "##,#0", "##,#0.000", "##,#0.00", "##,#0", "##,#0.00", "##,#0", "##,#0.00", "", "##,#0.00"};
        for (int c = 0; c < 12; ++c)
            heading->header()->addLabel(titles[c], {x[c], 4.5, w[c], 3.5}, Font::arial(7, true).withColor(Qt::darkGray),
                                        c == 2 ? Qt::AlignLeft : Qt::AlignRight);
        Group *group = b.addGroup("FAMILIA");
        group->header()->setHeight(mm(3.5));
        group->header()->addLabel("Família", {0, 0, 15, 3}, Font::arial(7, true));
        group->header()->addField("FAMILIA", {15, 0, 15, 3}, Font::arial(7, true));
        group->footer()->setHeight(mm(4));
        Band *d = b.detail();
        d->setHeight(mm(3.175));
        d->setAlternateRowColor(QColor(192, 192, 192));
        for (int c = 0; c < 12; ++c) {
            DataField *f = d->addField(rows->columns().at(c), {x[c], 0, w[c], 3}, Font::arial(7),
                                       c == 2 ? Qt::AlignLeft : Qt::AlignRight, fmt[c]);
            // The first three columns are family, group and name. The rest are amounts, and some
            // of them arrive as text, so they are marked numeric explicitly.
            if (c >= 3) {
                f->setBlankWhenZero(true);
                f->setNumeric(true);
            }
            // Passing the group ties the sum to one family. Where the column has no format of its
            // own, as with QTD_FINAL, the sum falls back to a whole-number format.
            if (c >= 3) {
                group->footer()->addSum(rows->columns().at(c), {x[c], 0.5, w[c], 3}, Font::arial(7, true), Qt::AlignRight,
                                        fmt[c][0] ? fmt[c] : "#,0;-#,0", group);
            }
        }
        b.summary()->setHeight(mm(6));
        b.summary()->addLine({0, 0.5, W, 1});
        b.summary()->addLabel("TOTAL", {22, 1.5, 20, 3.5}, Font::arial(7, true));
        // The same sums without a group, for the grand total over all lines.
        for (int c = 3; c < 12; ++c)
            b.summary()->addSum(rows->columns().at(c), {x[c], 1.5, w[c], 3}, Font::arial(7, true), Qt::AlignRight,
                                fmt[c][0] ? fmt[c] : "#,0;-#,0");
    }
};

// The floor: the texts of the document, prepared beforehand (positions, strings packed in one
// buffer per page, fonts), drawn by QPainter alone: no layout, no formatting, no data access.
double floorMs(const Document &doc, const QString &file, bool withShapes)
{
    // Text is kept as an offset into the page's pool rather than as a pointer, because the pool
    // may move in memory while it grows. The font is an index into the document's text styles.
    struct Item { QPointF at; qsizetype offset, length; int font; };
    struct FloorPage { QString pool; std::vector<Item> items; std::vector<QLineF> lines; std::vector<QRectF> fills; };
    std::vector<FloorPage> pages(size_t(doc.pageCount()));
    for (int i = 0; i < doc.pageCount(); ++i) {
        FloorPage &fp = pages[size_t(i)];
        for (const Primitive &p : doc.page(i).primitives()) {
            if (p.kind == PrimitiveKind::Text) {
                const QString t = doc.page(i).text(p);
                fp.items.push_back({QPointF(p.x, p.y), fp.pool.size(), t.size(), p.style});
                fp.pool += t;
            } else if (p.kind == PrimitiveKind::Line) {
                // QLineF takes two points, so w and h serve here as the end point's coordinates,
                // whereas for a rectangle they are its size.
                fp.lines.emplace_back(p.x, p.y, p.w, p.h);
            } else if (p.kind == PrimitiveKind::Rect) {
                fp.fills.emplace_back(p.x, p.y, p.w, p.h);
            }
        }
    }
    std::vector<QFont> fonts;
    for (const TextStyle &s : doc.textStyles())
        fonts.push_back(s.font);
    QElapsedTimer t;
    // Started only once texts, shapes and fonts have been collected, so the floor holds just the
    // writer's setup, the drawing and the closing of the file.
    t.start();
    QPdfWriter writer(file);
    // Stored coordinates are drawn unscaled, which makes one unit 1/1200 inch.
    writer.setResolution(1200);
    writer.setPageLayout(doc.pageLayout());
    QPainter painter(&writer);
    // No style has index -1, so the first text always sets its font. The value carries over from
    // page to page, as the painter's font does.
    int current = -1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const FloorPage &fp = pages[i];
        // The writer begins with a page already open; calling newPage for the first one too would
        // leave a blank page in front.
        if (i > 0)
            writer.newPage();
        if (withShapes) {
            for (const QRectF &r : fp.fills)
                painter.fillRect(r, QColor(192, 192, 192));
            for (const QLineF &l : fp.lines)
                painter.drawLine(l);
        }
        for (const Item &it : fp.items) {
            if (it.font != current) {
                current = it.font;
                painter.setFont(fonts[size_t(it.font)]);
            }
            // fromRawData does not copy the characters, so the pool must stay alive and unchanged
            // while drawing; pages holds it until the function returns.
            painter.drawText(it.at, QString::fromRawData(fp.pool.constData() + it.offset, it.length));
        }
    }
    // Ending the painter finishes the PDF, so that work falls inside the measured time.
    painter.end();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int lines = 100000;
    bool pdf = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Any argument that is neither the switch nor a positive number is ignored, since toInt
        // gives 0 for text that is not a number.
        if (a == QLatin1String("--no-pdf"))
            pdf = false;
        else if (a.toInt() > 0)
            lines = a.toInt();
    }
    QTemporaryDir dir;
    std::printf("bench_report: %d detail lines in a sub-report, a group every 50 lines, Letter landscape\n", lines);

    // Memory growth with the page count: generate smaller reports first.
    std::printf("\n%-10s %8s %10s %12s %14s %14s\n", "lines", "pages", "gen ms", "pages/s", "doc MiB", "KiB/page");
    // With the default 100,000 lines this runs 10,000, 25,000 and 50,000. Sizes under 100 are
    // skipped: 500 lines give 50, 125 and 250, and only the last two run.
    for (int n : {lines / 10, lines / 4, lines / 2}) {
        if (n < 100)
            continue;
        // Built before the timer starts, so making the rows and the layout is not charged to
        // generation.
        Bench b(n);
        QElapsedTimer t;
        t.start();
        auto doc = b.report.generate();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("%-10d %8d %10.0f %12.0f %14.1f %14.1f\n", n, doc->pageCount(), ms, doc->pageCount() / ms * 1000,
                    double(doc->memoryUsage()) / 1048576.0, double(doc->memoryUsage()) / 1024.0 / doc->pageCount());
    }

    Bench b(lines);
    // Taken after the rows exist, so the growth printed below leaves out the source data and shows
    // what generation adds.
    const long rssBefore = bench::statusKb("VmRSS:");
    bench::resetPeak();
    QElapsedTimer t;
    t.start();
    auto doc = b.report.generate();
    const double genMs = double(t.nsecsElapsed()) / 1e6;
    const long hwmGen = bench::statusKb("VmHWM:");
    std::printf("%-10d %8d %10.0f %12.0f %14.1f %14.1f\n", lines, doc->pageCount(), genMs, doc->pageCount() / genMs * 1000,
                double(doc->memoryUsage()) / 1048576.0, double(doc->memoryUsage()) / 1024.0 / doc->pageCount());
    std::printf("\ngenerate all pages: %.0f ms, %d pages, %.0f pages/s\n", genMs, doc->pageCount(), doc->pageCount() / genMs * 1000);
    std::printf("memory: VmRSS before %.1f MiB, VmHWM during generation %.1f MiB (+%.1f MiB), document %.1f MiB\n",
                rssBefore / 1024.0, hwmGen / 1024.0, (hwmGen - rssBefore) / 1024.0, double(doc->memoryUsage()) / 1048576.0);

    // First page in the viewer: generation into the viewer plus one page rendered.
    {
        PageViewer viewer;
        viewer.resize(1280, 900);
        viewer.show();
        viewer.setReport(&b.report);
        b.report.setDevice(Device::Screen);
        QElapsedTimer v;
        v.start();
        b.report.print();
        // grab renders the viewport at once, without waiting for the event loop to deliver a
        // paint, so the elapsed time includes drawing the page.
        viewer.viewport()->grab();
        const double firstMs = double(v.nsecsElapsed()) / 1e6;
        QElapsedTimer r;
        r.start();
        viewer.lastPage();
        viewer.viewport()->grab();
        std::printf("viewer: first page shown after %.0f ms (generation included); another page rendered in %.1f ms\n",
                    firstMs, double(r.nsecsElapsed()) / 1e6);
        // From here on doc is the report's own document after print, and the page estimate, the
        // PDF and the floors below use that one.
        doc = b.report.document();
    }

    // Find in the preview over a report of about 50 pages: folding its text once (when the find
    // bar first searches it), then each search as the user types; a frame is 16.7 ms.
    {
        // Despite its name this is a number of lines: if 100,000 lines filled 2,500 pages, 50
        // pages would take 2,000. At least 100 lines are used, and the inner max prevents a
        // division by zero.
        const int pages50 = std::max(100, int(double(lines) * 50 / std::max(1, doc->pageCount())));
        Bench small(pages50);
        const auto smallDoc = small.report.generate();
        QElapsedTimer f;
        f.start();
        // The constructor does the folding, so it is timed apart from the searches that reuse the
        // finder.
        TextFinder finder(*smallDoc);
        const double indexMs = double(f.nsecsElapsed()) / 1e6;
        std::vector<double> searchMs;
        size_t found = 0;
        // The needles vary the work: numbers as pt_BR prints them, a word in another case than the
        // rows have, and one that occurs in no label or row.
        for (const char16_t *needle : {u"grupo de produtos 1", u"1.234", u"inexistente", u"Produtos", u"12,75"}) {
            QElapsedTimer s;
            s.start();
            found += finder.find(needle).size();
            searchMs.push_back(double(s.nsecsElapsed()) / 1e6);
        }
        std::sort(searchMs.begin(), searchMs.end());
        std::printf("find: %d pages folded in %.1f ms; a search (median of %zu, %zu matches in all) %.2f ms, slowest %.2f ms\n",
                    smallDoc->pageCount(), indexMs, searchMs.size(), found, searchMs[searchMs.size() / 2], searchMs.back());
        // A value below 1 means that folding and the slowest search together fit in one frame at
        // 60 Hz.
        std::printf("find (fold + slowest search)/frame ratio: %.2f\n", (indexMs + searchMs.back()) / (1000.0 / 60));
    }

    if (pdf) {
        const QString file = dir.filePath("bench.pdf");
        // The floor first as well, so that neither side profits from a warm start alone.
        const double floorFirst = floorMs(*doc, dir.filePath("floor0.pdf"), false);
        std::printf("floor (run first): %.0f ms\n", floorFirst);
        // Reset after the first floor run, so that its memory does not count in the peak reported
        // for writePdf.
        bench::resetPeak();
        QElapsedTimer w;
        w.start();
        writePdf(*doc, file);
        const double pdfMs = double(w.nsecsElapsed()) / 1e6;
        const long hwmPdf = bench::statusKb("VmHWM:");
        std::printf("write PDF: %.0f ms (%.1f MiB file, VmHWM %.1f MiB)\n", pdfMs, QFile(file).size() / 1048576.0, hwmPdf / 1024.0);
        // The ratios use these later runs; floorFirst is only printed.
        const double floorText = floorMs(*doc, dir.filePath("floor.pdf"), false);
        const double floorAll = floorMs(*doc, dir.filePath("floor2.pdf"), true);
        std::printf("floor, QPainter alone, same texts: %.0f ms; with the same lines and fills: %.0f ms\n", floorText, floorAll);
        // The engine side is the first full generation plus the PDF writing: 3,000 ms and 1,000 ms
        // against a floor of 2,000 ms would print 2.00 x.
        std::printf("engine (generate + write PDF) / floor (texts): %.2f x; / floor (texts, lines, fills): %.2f x\n",
                    (genMs + pdfMs) / floorText, (genMs + pdfMs) / floorAll);
    }
    return 0;
}
