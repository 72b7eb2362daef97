// Page breaking, table-driven, on the laid-out document only: nothing is painted here.
// A trace lists the bands of each page: "H D0 D1 F | H D2 S F"; a band name ending in '#'
// shows the row it printed for, a '*' marks a group header repeated at the top of a page.
#include "platform/report/paginator.h"
#include "platform/report/report.h"

#include <QTest>

using namespace platform::report;

namespace {

// Checks where bands, rows, totals and text land once a report has been laid out. Most tests size
// the paper with basicPage, fill a memory data source, call generate() and compare the trace of
// the resulting document with an expected string; checkGeometry then looks at the positions the
// trace cannot show. Other tests read the page's texts and primitives directly. The tests own
// their data sources and pass plain pointers to the report, so a source has to stay alive until
// generate() has returned.
QString trace(const Document &doc)
{
    QStringList pages;
    for (int i = 0; i < doc.pageCount(); ++i) {
        QStringList tokens;
        for (const BandPlacement &b : doc.page(i).bands()) {
            QString t = b.name;
            // The row replaces the '#' before the star is added, so a band "L#" printed for row 3
            // reads "L3", and a reprinted "LH" reads "LH*".
            if (t.endsWith(u'#'))
                t = t.chopped(1) + QString::number(b.row);
            if (b.reprinted)
                t += u'*';
            tokens << t;
        }
        pages << tokens.join(u' ');
    }
    return pages.join(QStringLiteral(" | "));
}

// Nothing overlaps the page footer or leaves the paper's margins, and bands never overlap.
void checkGeometry(const Document &doc, const Report &report)
{
    const double top = report.pageSetup().marginTop().dots();
    for (int i = 0; i < doc.pageCount(); ++i) {
        const auto &bands = doc.page(i).bands();
        // A page without a band named "F" is limited by the bottom margin instead. The footer is
        // known by that name alone, so a report checked here has to use it.
        double footerTop = doc.paperSizeDots().height() - report.pageSetup().marginBottom().dots();
        for (const BandPlacement &b : bands)
            if (b.name == QLatin1String("F"))
                footerTop = b.top;
        // Starting at the top margin makes the first band subject to the same test: it may not
        // begin above the margin.
        double lastEnd = top;
        for (const BandPlacement &b : bands) {
            if (b.name == QLatin1String("F"))
                continue;
            // The 0.02 dots absorb rounding in summed heights. A failure here leaves only this
            // helper; the calling test is marked as failed but runs on.
            QVERIFY2(b.top + 0.02 >= lastEnd, qPrintable(QStringLiteral("overlap on page %1 at %2").arg(i + 1).arg(b.name)));
            QVERIFY2(b.top + b.height <= footerTop + 0.02,
                     qPrintable(QStringLiteral("band %1 on page %2 runs into the footer").arg(b.name).arg(i + 1)));
            lastEnd = b.top + b.height;
        }
    }
}

// GRP comes from integer division, so rows(6, 2) yields the groups 0 0 1 1 2 2, and a groupEvery
// of 0 puts all rows into group 0. VALOR is text with a decimal point, which makes the sums read
// numbers from strings. The caller owns the source.
std::unique_ptr<MemoryDataSource> rows(int n, int groupEvery = 0)
{
    auto ds = std::make_unique<MemoryDataSource>(QStringList{"ID", "GRP", "VALOR", "TEXTO"});
    for (int i = 0; i < n; ++i)
        ds->addRow({i, groupEvery > 0 ? i / groupEvery : 0, QString(QString::number(i + 1) + ".50"),
                    QStringLiteral("linha %1").arg(i)});
    return ds;
}

// A page of 50 mm by `paperH` mm, margins 10 mm, page header "H" and footer "F" 10 mm each.
void basicPage(Report &r, double paperH)
{
    r.setLocale(QLocale(QStringLiteral("pt_BR")));
    // The height left for content is paperH less 40 mm: two margins of 10 plus header and footer
    // of 10 each. Paper 80 leaves 40 and paper 100 leaves 60, and the expected traces rest on
    // these figures.
    r.pageSetup().setCustomPaper(mm(50), mm(paperH));
    r.pageSetup().setMargins(mm(10));
    r.pageHeader()->setName("H");
    r.pageHeader()->setHeight(mm(10));
    r.pageFooter()->setName("F");
    r.pageFooter()->setHeight(mm(10));
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name; the others run once.
class TestPagination : public QObject {
    Q_OBJECT
private slots:
    void detailFlow_data();
    void detailFlow();
    void summaryOnItsOwnPage_data();
    void summaryOnItsOwnPage();
    void listHeading_data();
    void listHeading();
    void keepTogether_data();
    void keepTogether();
    void totalKeepsItsRows_data();
    void totalKeepsItsRows();
    void twoListsStacked();
    void sumsOverWholeList();
    void groupSums();
    void growingBand();
    void memoLongerThanPage();
    void hooksChangeLayout();
    void alternateRowsAndSuppression();
    void pageNumbers();
    void textMeasureMatchesQt();
    void textOverflow_data();
    void textOverflow();
    void shrinkKeepsEveryDigit_data();
    void shrinkKeepsEveryDigit();
};

void TestPagination::detailFlow_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("paperH");
    QTest::addColumn<double>("detailH");
    QTest::addColumn<double>("summaryH");
    QTest::addColumn<QString>("expected");
    // paper 80: 40 mm between header and footer
    QTest::newRow("fits one page") << 3 << 80.0 << 10.0 << 5.0 << "H D0 D1 D2 S F";
    // Four rows use all 40 mm, and a summary of height 0 still fits at the very end. A strict
    // comparison, or rounding without tolerance, would push it to a second page.
    QTest::newRow("exact fit") << 4 << 80.0 << 10.0 << 0.0 << "H D0 D1 D2 D3 S F";
    QTest::newRow("fifth row moves") << 5 << 80.0 << 10.0 << 5.0 << "H D0 D1 D2 D3 F | H D4 S F";
    QTest::newRow("summary moves alone") << 4 << 80.0 << 10.0 << 5.0 << "H D0 D1 D2 D3 F | H S F";
    // Two rows take 30 mm and a third would end at 45, so it moves whole and the 10 mm left over
    // stay blank.
    QTest::newRow("uneven heights") << 5 << 80.0 << 15.0 << 5.0 << "H D0 D1 F | H D2 D3 F | H D4 S F";
    // Paper 70 leaves 30 mm, three rows a page. The ninth row fills page three, so the summary
    // opens a fourth.
    QTest::newRow("three pages") << 9 << 70.0 << 10.0 << 10.0 << "H D0 D1 D2 F | H D3 D4 D5 F | H D6 D7 D8 F | H S F";
    // An empty source prints neither detail nor summary, yet the document still has one page with
    // its header and footer.
    QTest::newRow("no rows") << 0 << 80.0 << 10.0 << 5.0 << "H F";
}

void TestPagination::detailFlow()
{
    QFETCH(int, rowCount);
    QFETCH(double, paperH);
    QFETCH(double, detailH);
    QFETCH(double, summaryH);
    QFETCH(QString, expected);
    Report r;
    basicPage(r, paperH);
    auto ds = rows(rowCount);
    r.setDataSource(ds.get());
    // The trailing '#' asks trace() for the row number, which shows lost, doubled or reordered
    // rows as well as the page breaks.
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(detailH));
    r.detail()->addField("ID", {0, 0, 20, 4}, Font::arial(8));
    r.summary()->setName("S");
    r.summary()->setHeight(mm(summaryH));
    r.summary()->addLabel("fim", {0, 0, 20, 4}, Font::arial(8));
    auto doc = r.generate();
    QCOMPARE(trace(*doc), expected);
    checkGeometry(*doc, r);
}

void TestPagination::summaryOnItsOwnPage_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("expected");
    // paper 80: 40 mm between header and footer, rows of 10 mm, a summary of 30 mm
    QTest::newRow("room left on the page") << 1 << "H D0 F | H S F";
    QTest::newRow("rows fill the page") << 4 << "H D0 D1 D2 D3 F | H S F";
    // Row 4 leaves exactly 30 mm on page two, enough for the summary. It still moves on, so the
    // break comes from the flag and not from lack of room.
    QTest::newRow("rows run onto a second page") << 5 << "H D0 D1 D2 D3 F | H D4 F | H S F";
    // -1: no data and no detail, so the summary comes first on a page of its own already.
    QTest::newRow("nothing printed yet: no blank page") << -1 << "H S F";
}

void TestPagination::summaryOnItsOwnPage()
{
    QFETCH(int, rowCount);
    QFETCH(QString, expected);
    Report r;
    basicPage(r, 80);
    // -1 is a marker and not a count, so it is raised to 0 before it reaches rows().
    auto ds = rows(std::max(rowCount, 0));
    // Having no source differs from having an empty one: without a source the summary prints,
    // while the empty source in detailFlow suppresses it.
    if (rowCount >= 0)
        r.setDataSource(ds.get());
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(10));
    r.detail()->setVisible(rowCount >= 0);
    r.detail()->addField("ID", {0, 0, 20, 4}, Font::arial(8));
    r.summary()->setName("S");
    r.summary()->setHeight(mm(30));
    // The flag must not produce an empty page when nothing precedes the summary, which is the case
    // of the -1 row.
    r.summary()->setStartsNewPage(true);
    r.summary()->addLabel("fim", {0, 0, 20, 4}, Font::arial(8));
    auto doc = r.generate();
    QCOMPARE(trace(*doc), expected);
    checkGeometry(*doc, r);
}

void TestPagination::listHeading_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QString>("expected");
    // paper 100: 60 mm usable; statement "M" 20, list heading "LH" 10, list rows 10, total 5
    QTest::newRow("one page") << 2 << true << "H M LH L0 L1 LT F";
    // Page one is full at 20 + 10 + 3 x 10 = 60. Page two holds the repeated heading, four rows
    // and the total: 10 + 40 + 5 = 55.
    QTest::newRow("heading repeats") << 7 << true << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 L6 LT F";
    QTest::newRow("no repeat asked") << 7 << false << "H M LH L0 L1 L2 F | H L3 L4 L5 L6 LT F";
    // The repeated heading and five rows fill page two at 60 mm, so the total goes to a third
    // page, where the heading is printed again although no row follows it.
    QTest::newRow("total alone still under heading")
        << 8 << true << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 L6 L7 F | H LH* LT F";
    // The first page has room for three rows beside the statement and later pages for five under
    // the heading, so 14 rows split into 3, 5, 5 and 1.
    QTest::newRow("three pages") << 14 << true << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 L6 L7 F | H LH* L8 L9 L10 L11 L12 F | H LH* L13 LT F";
    // With no rows the list prints neither its heading nor its total; only the statement band
    // remains.
    QTest::newRow("empty list prints nothing") << 0 << true << "H M F";
}

void TestPagination::listHeading()
{
    QFETCH(int, rowCount);
    QFETCH(bool, reprint);
    QFETCH(QString, expected);
    Report r;
    basicPage(r, 100);
    r.detail()->setName("M");
    r.detail()->setHeight(mm(20));
    r.detail()->addLabel("demonstrativo", {0, 0, 30, 4}, Font::arial(8));
    auto ds = rows(rowCount);
    // The list is placed at 20 mm, the height of the statement band, so it begins directly below
    // the label's area. Its own design height is 0 and the rows determine the space it takes.
    SubReport *list = r.detail()->addSubReport(mm(20), mm(0));
    ReportBody &body = list->body();
    body.setDataSource(ds.get());
    // A group without a field never changes its value, so it spans the whole list and its header
    // prints once, as the list's heading.
    Group *heading = body.addGroup();
    heading->setReprintHeaderOnNewPage(reprint);
    heading->header()->setName("LH");
    heading->header()->setHeight(mm(10));
    heading->header()->addLabel("TITULO", {0, 0, 30, 4}, Font::arial(7, true));
    body.detail()->setName("L#");
    body.detail()->setHeight(mm(10));
    body.detail()->addField("ID", {0, 0, 20, 4}, Font::arial(7));
    body.summary()->setName("LT");
    body.summary()->setHeight(mm(5));
    body.summary()->addLabel("TOTAL", {0, 0, 20, 4}, Font::arial(7, true));
    auto doc = r.generate();
    QCOMPARE(trace(*doc), expected);
    checkGeometry(*doc, r);
}

void TestPagination::keepTogether_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("expected");
    // paper 100: 60 mm usable; groups of 2 rows: header 15, rows 10, footer 5 -> 40 per group
    QTest::newRow("header left alone without keep-together")
        << false << "H G0 D0 D1 T1 G2 F | H D2 D3 T3 G4 D4 D5 F | H T5 F";
    // After the first group 20 mm are free. Without the flag, G2 takes 15 of them and its first
    // row no longer fits; with it, the whole group of 40 mm moves. A header is traced with its
    // group's first row and a footer with its last, hence G2 and T3.
    QTest::newRow("header moves with keep-together")
        << true << "H G0 D0 D1 T1 F | H G2 D2 D3 T3 F | H G4 D4 D5 T5 F";
}

void TestPagination::keepTogether()
{
    QFETCH(bool, keep);
    QFETCH(QString, expected);
    Report r;
    basicPage(r, 100);
    auto ds = rows(6, 2);
    r.setDataSource(ds.get());
    Group *g = r.addGroup("GRP");
    // This switch is the only difference between the two cases; the data and band heights are the
    // same.
    g->setKeepTogether(keep);
    g->header()->setName("G#");
    g->header()->setHeight(mm(15));
    g->header()->addField("GRP", {0, 0, 20, 4}, Font::arial(8));
    g->footer()->setName("T#");
    g->footer()->setHeight(mm(5));
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(10));
    auto doc = r.generate();
    QCOMPARE(trace(*doc), expected);
    checkGeometry(*doc, r);
}

void TestPagination::totalKeepsItsRows_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("groupEvery"); // 0: one footer, the list's summary
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("expected");
    // paper 100: 60 mm usable; statement "M" 20, list heading "LH" 10, rows 10, footers and total 5
    QTest::newRow("total alone on the last page")
        << 0 << 0 << 8 << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 L6 L7 F | H LH* LT F";
    // Rows 3 to 7 would fill page two and leave the total alone. Holding three rows ends that page
    // after L4, and the last page takes 10 + 30 + 5 = 45 mm.
    QTest::newRow("three rows move with the total")
        << 3 << 0 << 8 << "H M LH L0 L1 L2 F | H LH* L3 L4 F | H LH* L5 L6 L7 LT F";
    // Page two ends at 10 + 40 + 5 = 55 mm with the total on it, so no row is moved early.
    QTest::newRow("a total that fits stays where it was")
        << 3 << 0 << 7 << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 L6 LT F";
    QTest::newRow("a group's footer alone at the top of a page")
        << 0 << 5 << 10 << "H M LH L0 L1 L2 F | H LH* L3 L4 T4 L5 L6 F | H LH* L7 L8 L9 T9 LT F";
    // Both footers already have at least two rows of their group above them on the page, so the
    // trace equals the one with nothing held.
    QTest::newRow("each footer keeps its group's last rows")
        << 2 << 5 << 10 << "H M LH L0 L1 L2 F | H LH* L3 L4 T4 L5 L6 F | H LH* L7 L8 L9 T9 LT F";
    // Heading and rows 7 to 11 fill page three exactly, so the group's footer and the list's total
    // both move on, leaving only the heading above them.
    QTest::newRow("the last footers alone")
        << 0 << 6 << 12 << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 T5 L6 F | H LH* L7 L8 L9 L10 L11 F | H LH* T11 LT F";
    // The three rows are held for the group's footer and the total together: L9 to L11, T11 and LT
    // take 30 + 5 + 5 mm under the repeated heading.
    QTest::newRow("the last footers with three rows")
        << 3 << 6 << 12 << "H M LH L0 L1 L2 F | H LH* L3 L4 L5 T5 L6 F | H LH* L7 L8 F | H LH* L9 L10 L11 T11 LT F";
}

void TestPagination::totalKeepsItsRows()
{
    QFETCH(int, kept);
    QFETCH(int, groupEvery);
    QFETCH(int, rowCount);
    QFETCH(QString, expected);
    Report r;
    basicPage(r, 100);
    r.detail()->setName("M");
    r.detail()->setHeight(mm(20));
    r.detail()->addLabel("demonstrativo", {0, 0, 30, 4}, Font::arial(8));
    auto ds = rows(rowCount, groupEvery);
    SubReport *list = r.detail()->addSubReport(mm(20), mm(0));
    ReportBody &body = list->body();
    body.setDataSource(ds.get());
    // A value of 0 holds no rows, so a footer or total may then stand on a page without any row of
    // its own.
    body.setRowsWithTotal(kept);
    // The heading's group is added before the one on GRP and encloses it. A change of GRP
    // therefore prints a subtotal but not another heading.
    Group *heading = body.addGroup();
    heading->setReprintHeaderOnNewPage(true);
    heading->header()->setName("LH");
    heading->header()->setHeight(mm(10));
    heading->header()->addLabel("TITULO", {0, 0, 30, 4}, Font::arial(7, true));
    // Without this inner group the list's summary is the only footer, which is what a groupEvery
    // of 0 stands for in the table.
    if (groupEvery > 0) {
        Group *g = body.addGroup("GRP");
        g->footer()->setName("T#");
        g->footer()->setHeight(mm(5));
        g->footer()->addLabel("Subtotal", {0, 0, 20, 4}, Font::arial(7, true));
    }
    body.detail()->setName("L#");
    body.detail()->setHeight(mm(10));
    body.detail()->addField("ID", {0, 0, 20, 4}, Font::arial(7));
    body.summary()->setName("LT");
    body.summary()->setHeight(mm(5));
    body.summary()->addLabel("TOTAL", {0, 0, 20, 4}, Font::arial(7, true));
    auto doc = r.generate();
    QCOMPARE(trace(*doc), expected);
    checkGeometry(*doc, r);
}

void TestPagination::twoListsStacked()
{
    Report r;
    basicPage(r, 100);
    auto a = rows(5);
    auto b = rows(7);
    Band *container = r.detail();
    container->setName("M");
    container->setHeight(mm(10));
    SubReport *first = container->addSubReport(mm(0), mm(5));
    SubReport *second = container->addSubReport(mm(7), mm(5)); // 2 mm below the first
    // Ties the second list's start to the end of the first as printed, keeping the designed gap: 7
    // - (0 + 5) = 2 mm. Without it the second list would stay at its design position however long
    // the first one grew.
    second->setShiftRelativeTo(first);
    // Both lists get the same structure under different prefixes, so the trace tells which list
    // each band belongs to.
    for (auto [sub, ds, tag] : {std::tuple{first, a.get(), QStringLiteral("A")}, std::tuple{second, b.get(), QStringLiteral("B")}}) {
        ReportBody &body = sub->body();
        body.setDataSource(ds);
        Group *heading = body.addGroup();
        heading->setReprintHeaderOnNewPage(true);
        heading->header()->setName(tag + "H");
        heading->header()->setHeight(mm(8));
        body.detail()->setName(tag + "#");
        body.detail()->setHeight(mm(8));
        body.summary()->setName(tag + "T");
        body.summary()->setHeight(mm(4));
    }
    auto doc = r.generate();
    // 60 mm usable: AH 8 + 5 rows of 8 = 48, AT 4 -> 52, 2 mm gap -> 54; BH 8 does not fit
    QCOMPARE(trace(*doc), QStringLiteral("H M AH A0 A1 A2 A3 A4 AT F | H BH B0 B1 B2 B3 B4 B5 F | H BH* B6 BT F"));
    checkGeometry(*doc, r);
    // The second list starts 2 mm below the first one's end when both share a page.
    Report r2;
    // Paper 200 leaves 160 mm, so both one-row lists share the page and the gap can be measured
    // directly.
    basicPage(r2, 200);
    auto c = rows(1), d = rows(1);
    SubReport *s1 = r2.detail()->addSubReport(mm(1), mm(5));
    // The design gap is 8 - (1 + 5) = 2 mm. The first list prints only 4 mm of its 5 mm design
    // height, so the second has to follow the printed end to keep that gap.
    SubReport *s2 = r2.detail()->addSubReport(mm(8), mm(5));
    s2->setShiftRelativeTo(s1);
    s1->body().setDataSource(c.get());
    s2->body().setDataSource(d.get());
    s1->body().detail()->setName("X");
    s1->body().detail()->setHeight(mm(4));
    s2->body().detail()->setName("Y");
    s2->body().detail()->setHeight(mm(4));
    auto doc2 = r2.generate();
    const auto &bands = doc2->page(0).bands();
    // -1 means the band was not found, so a missing band fails the check below instead of giving a
    // meaningless distance.
    double x = -1, y = -1;
    for (const auto &p : bands) {
        if (p.name == "X") x = p.top + p.height;
        if (p.name == "Y") y = p.top;
    }
    QVERIFY(x > 0 && y > 0);
    // Compared as whole thousandths of a millimetre, since positions in dots seldom convert back
    // to an exact 2.0.
    QCOMPARE(qRound(dotsToMm(y - x) * 1000), 2000);
}

void TestPagination::sumsOverWholeList()
{
    Report r;
    basicPage(r, 100);
    auto ds = rows(20); // VALOR as numeric text: 1.50 + 2.50 + ... + 20.50 = 220
    SubReport *list = r.detail()->addSubReport(mm(0), mm(0));
    list->body().setDataSource(ds.get());
    // Twenty rows of 10 mm need 200 mm against 60 mm a page, which is why at least four pages are
    // expected. The sum therefore has to carry across page breaks.
    list->body().detail()->setHeight(mm(10));
    list->body().detail()->addField("VALOR", {0, 0, 30, 4}, Font::arial(7), Qt::AlignRight, "##,#0.00");
    list->body().summary()->setHeight(mm(5));
    list->body().summary()->addSum("VALOR", {0, 0, 30, 4}, Font::arial(7, true), Qt::AlignRight, "##,#0.00");
    auto doc = r.generate();
    QVERIFY(doc->pageCount() >= 4);
    const QStringList last = doc->page(doc->pageCount() - 1).texts();
    QVERIFY2(last.contains("220,00"), qPrintable(last.join(',')));
    // Counted over all pages: the total must appear exactly once and not as a running sum at each
    // page's end.
    int totals = 0;
    for (int i = 0; i < doc->pageCount(); ++i)
        totals += int(doc->page(i).texts().count("220,00"));
    QCOMPARE(totals, 1);
}

void TestPagination::groupSums()
{
    Report r;
    basicPage(r, 300);
    auto ds = rows(6, 3); // groups 0 (1.5+2.5+3.5=7.5) and 1 (4.5+5.5+6.5=16.5)
    r.setDataSource(ds.get());
    Group *g = r.addGroup("GRP");
    g->footer()->setHeight(mm(5));
    // The last argument limits the sum to this group, so it starts afresh: 7,50 and then 16,50.
    // The summary's sum is given no group and reaches 24,00.
    g->footer()->addSum("VALOR", {0, 0, 30, 4}, Font::arial(7), Qt::AlignRight, "##,#0.00", g);
    Calc *count = g->footer()->addSum("ID", {30, 0, 10, 4}, Font::arial(7), Qt::AlignRight, "0", g);
    // Counting replaces adding. Each group has three rows, so both footers print 3, while summing
    // ID would give 3 and 12.
    count->setCalcType(CalcType::Count);
    r.detail()->setHeight(mm(5));
    r.summary()->setHeight(mm(5));
    r.summary()->addSum("VALOR", {0, 0, 30, 4}, Font::arial(7), Qt::AlignRight, "##,#0.00");
    auto doc = r.generate();
    const QStringList t = doc->page(0).texts();
    // The detail band has no elements, so the texts are just the footers' and the summary's, in
    // printing order.
    QCOMPARE(t, (QStringList{"7,50", "3", "16,50", "3", "24,00"}));
}

void TestPagination::growingBand()
{
    Report r;
    basicPage(r, 200);
    MemoryDataSource ds({"DESCRICAO"});
    ds.addRow({QStringLiteral("curta")});
    // About 320 characters in a box of 30 mm, which wraps to many lines and makes the band grow.
    ds.addRow({QString("palavra ").repeated(40).trimmed()});
    // A null gives no text to measure; the band must keep its design height and not collapse.
    ds.addRow({QVariant()});
    r.setDataSource(&ds);
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(3.704));
    r.detail()->setGrowing(true);
    DataField *memo = r.detail()->addField("DESCRICAO", {0, 0, 30, 3.704}, Font::arial(8));
    memo->setWordWrap(true);
    auto doc = r.generate();
    const auto &bands = doc->page(0).bands();
    // Header, three rows and footer. This has to hold before the indexes 1 to 3 below can stand
    // for the rows.
    QCOMPARE(bands.size(), size_t(5));
    QCOMPARE(qRound(dotsToMm(bands[1].height) * 1000), 3704);
    QVERIFY(bands[2].height > mm(20).dots());          // many lines
    QCOMPARE(qRound(dotsToMm(bands[3].height) * 1000), 3704); // null: design height
    // every wrapped line stays inside the element's width
    for (const Primitive &p : doc->page(0).primitives())
        if (p.kind == PrimitiveKind::Text)
            QVERIFY(p.x + p.w <= mm(10 + 30).dots() + 1);
    checkGeometry(*doc, r);
}

void TestPagination::memoLongerThanPage()
{
    Report r;
    basicPage(r, 80);
    MemoryDataSource ds({"DESCRICAO"});
    // About 2400 characters wrap to far more than the 40 mm a page offers, so the band cannot
    // simply move to the next page; it has to be split between lines.
    ds.addRow({QString("texto longo ").repeated(200).trimmed()});
    ds.addRow({QStringLiteral("depois")});
    r.setDataSource(&ds);
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(4));
    r.detail()->setGrowing(true);
    r.detail()->addField("DESCRICAO", {0, 0, 30, 4}, Font::arial(8))->setWordWrap(true);
    auto doc = r.generate();
    QVERIFY(doc->pageCount() >= 3);
    // The 20 mm are the bottom margin and the footer, 10 mm each.
    const double footerTop = doc->paperSizeDots().height() - mm(20).dots();
    int lines = 0;
    for (int i = 0; i < doc->pageCount(); ++i)
        for (const Primitive &p : doc->page(i).primitives())
            if (p.kind == PrimitiveKind::Text) {
                ++lines;
                QVERIFY(p.y <= footerTop);
            }
    // The lower bound guards against a split that drops the rest of the text. The following row
    // must then still appear on the last page.
    QVERIFY(lines > 40);
    QVERIFY(doc->page(doc->pageCount() - 1).texts().contains("depois"));
}

void TestPagination::hooksChangeLayout()
{
    Report r;
    basicPage(r, 200);
    auto ds = rows(3);
    r.setDataSource(ds.get());
    Label *caption = r.pageHeader()->addLabel("-", {0, 0, 30, 4}, Font::arial(8));
    caption->setName("ppEmpresa");
    // Looks the label up by name when printing starts, so the "-" given at design time must not
    // appear in the output.
    r.setBeforePrint([&] { r.find<Label>("ppEmpresa")->setText("Empresa X"); });
    r.detail()->setName("D#");
    r.detail()->setHeight(mm(5));
    DataField *id = r.detail()->addField("ID", {0, 0, 10, 4}, Font::arial(8));
    Label *odd = r.detail()->addLabel("impar", {10, 0, 10, 4}, Font::arial(8));
    // Runs for each row with the source positioned on it. Height and left edge are set in both
    // directions, because a change made for one row would otherwise remain for the next. The
    // captured locals must outlive generate().
    r.detail()->setBeforePrint([&] {
        const int v = ds->value("ID").toInt();
        odd->setVisible(v % 2 == 1);
        r.detail()->setHeight(mm(v == 2 ? 12 : 5));
        id->setLeft(mm(v == 2 ? 20 : 0));
    });
    r.summary()->setName("S");
    r.summary()->setHeight(mm(6));
    // A band can still hide itself in its own hook, which is why no S appears in the trace.
    r.summary()->setBeforePrint([&] { r.summary()->setVisible(false); });
    auto doc = r.generate();
    QCOMPARE(trace(*doc), QStringLiteral("H D0 D1 D2 F"));
    const QStringList t = doc->page(0).texts();
    QCOMPARE(t, (QStringList{"Empresa X", "0", "1", "impar", "2"}));
    // Index 3 is row 2: the header comes first, then D0 and D1.
    QCOMPARE(qRound(dotsToMm(doc->page(0).bands()[3].height)), 12);
    // the field moved right for row 2
    for (const Primitive &p : doc->page(0).primitives())
        if (p.kind == PrimitiveKind::Text && doc->page(0).text(p) == "2")
            QCOMPARE(qRound(dotsToMm(p.x)), 30);
}

void TestPagination::alternateRowsAndSuppression()
{
    Report r;
    basicPage(r, 200);
    MemoryDataSource ds({"OBJ", "CONTA"});
    for (auto [o, c] : {std::pair{1, "a"}, {1, "b"}, {1, "c"}, {2, "d"}, {2, "e"}})
        ds.addRow({o, QString::fromLatin1(c)});
    r.setDataSource(&ds);
    r.detail()->setHeight(mm(4));
    r.detail()->setAlternateRowColor(QColor(192, 192, 192));
    // OBJ runs 1 1 1 2 2, so it prints only on the first and fourth rows, while CONTA prints on
    // all five.
    r.detail()->addField("OBJ", {0, 0, 10, 4}, Font::arial(7), Qt::AlignRight)->setSuppressRepeatedValues(true);
    r.detail()->addField("CONTA", {12, 0, 10, 4}, Font::arial(7));
    auto doc = r.generate();
    QCOMPARE(doc->page(0).texts(), (QStringList{"1", "a", "b", "c", "2", "d", "e"}));
    int fills = 0;
    for (const Primitive &p : doc->page(0).primitives())
        if (p.kind == PrimitiveKind::Rect) {
            ++fills;
            // The primitive carries only an index; the colour itself is in the document's table of
            // fills.
            QCOMPARE(doc->fills()[p.style].fill, QColor(192, 192, 192));
            // The paper is 50 mm wide less two margins of 10, so the shading covers the whole band
            // and not just its fields.
            QCOMPARE(qRound(dotsToMm(p.w)), 30); // the band's width
        }
    // Two fills in five rows mean that shading begins with the second row; beginning with the
    // first would give three.
    QCOMPARE(fills, 2);
}

void TestPagination::pageNumbers()
{
    Report r;
    basicPage(r, 80);
    // A fixed moment keeps the printed date and time independent of when the test runs.
    r.setPrintDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    auto ds = rows(9);
    r.setDataSource(ds.get());
    r.detail()->setHeight(mm(10));
    r.pageFooter()->addSystemVariable(SystemVariable::Variable::PageNumber, {0, 0, 10, 4}, Font::arial(8));
    // The total in "2 de 3" is known only once the last page is laid out, so this text is
    // completed afterwards and its alignment has to be worked out again.
    r.pageFooter()->addSystemVariable(SystemVariable::Variable::PageNofM, {10, 0, 20, 4}, Font::arial(8), Qt::AlignRight);
    r.pageFooter()->addSystemVariable(SystemVariable::Variable::PrintDateTime, {0, 5, 30, 4}, Font::arial(8));
    auto doc = r.generate();
    // Rows of 10 mm go four to a page, so nine of them split into 4, 4 and 1.
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(doc->page(1).texts(), (QStringList{"2", "2 de 3", "31/12/2026 23:59"}));
    for (const Primitive &p : doc->page(2).primitives())
        if (p.kind == PrimitiveKind::Text && doc->page(2).text(p) == "3 de 3")
            QVERIFY(qAbs(p.x + p.w - mm(40).dots()) < 0.5); // right-aligned after the fact
}

void TestPagination::textMeasureMatchesQt()
{
    // The fast per-character widths equal Qt's own measure of the whole string.
    auto info = Paginator::makeFontInfo(Paginator::makeFont(Font::arial(7)));
    // Pairs such as AV and To, and fi, fl and ff, are where kerning or ligatures would make a
    // whole string narrower than the sum of its characters. The accented sample takes the widths
    // beyond ASCII.
    for (const QString &s : {QStringLiteral("1.234.567,89"), QStringLiteral("Demonstrativo do Resultado"),
                            QStringLiteral("Proporção (%)"), QStringLiteral("fi fl ff AV To")})
        QVERIFY2(qAbs(info->width(s) - info->metrics->horizontalAdvance(s)) < 0.5, qPrintable(s));
    QVERIFY(info->width(u"0") > 10); // 7 pt on the 1200 dpi grid, not the screen's
}

void TestPagination::textOverflow_data()
{
    QTest::addColumn<int>("overflow");
    QTest::addColumn<QString>("text");
    const QString longText = QStringLiteral("Distribuidora de Bebidas do Norte Ltda");
    // The mode travels through the table as an int and is cast back in the test, so the enum needs
    // no registration as a meta type.
    QTest::newRow("visible runs over") << int(TextElement::Overflow::Visible) << longText;
    QTest::newRow("clip cuts at the edge") << int(TextElement::Overflow::Clip) << longText;
    QTest::newRow("elide ends in an ellipsis") << int(TextElement::Overflow::Elide) << longText;
    QTest::newRow("a text that fits is left alone") << int(TextElement::Overflow::Elide) << QStringLiteral("Curto");
}

void TestPagination::textOverflow()
{
    QFETCH(int, overflow);
    QFETCH(QString, text);
    const auto mode = TextElement::Overflow(overflow);
    Report r;
    r.pageHeader()->setHeight(mm(10));
    r.pageHeader()->addLabel(text, {0, 0, 25, 4}, Font::arial(8))->setOverflow(mode);
    auto doc = r.generate();
    // value(0) gives an empty string when nothing was printed, so the test fails on a comparison
    // instead of an index out of range.
    const QString printed = doc->page(0).texts().value(0);
    auto info = Paginator::makeFontInfo(Paginator::makeFont(Font::arial(8)));
    const double box = mm(25).dots();
    // Text that may run over, or that fits anyway, has to be printed unchanged, and the checks on
    // cutting below do not apply to it.
    if (mode == TextElement::Overflow::Visible || info->width(text) <= box) {
        QCOMPARE(printed, text);
        return;
    }
    QVERIFY(info->width(printed) <= box + 0.01);
    // Leaves the ellipsis out so that the rest can be compared with the beginning of the original
    // text.
    const QString kept = mode == TextElement::Overflow::Elide ? printed.chopped(1) : printed;
    if (mode == TextElement::Overflow::Elide)
        QVERIFY(printed.endsWith(QChar(0x2026)));
    QVERIFY(!kept.isEmpty() && text.startsWith(kept));
    // Cut at the last character that fits: one more would not.
    QVERIFY(info->width(QString(text.left(kept.size() + 1) + printed.mid(kept.size()))) > box);
}

// A number wider than its box prints whole in a smaller size that fits, its right edge and its
// baseline where the design put them; below half its size it is elided rather than shrunk on.
void TestPagination::shrinkKeepsEveryDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits: left alone") << QStringLiteral("4711") << true;
    // With Arial digits about 0.556 of the size wide, 13 digits at 8 pt take some 20 mm. The box
    // has 16 mm, so a size a little above 6 pt is enough.
    QTest::newRow("a little too wide: smaller") << QStringLiteral("1234567890123") << true;
    // Forty digits still need about 31 mm at 4 pt, so shrinking stops there and the text is cut.
    QTest::newRow("far too wide: elided at half the size") << QStringLiteral("1234567890123456789012345678901234567890")
                                                           << false;
}

void TestPagination::shrinkKeepsEveryDigit()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    Report r;
    r.pageHeader()->setHeight(mm(10));
    r.pageHeader()->addLabel(QStringLiteral("Chave"), {0, 0, 10, 4}, Font::arial(8));
    r.pageHeader()->addLabel(text, {12, 0, 16, 4}, Font::arial(8), Qt::AlignRight)
        ->setOverflow(TextElement::Overflow::Shrink);
    auto doc = r.generate();
    const Page &page = doc->page(0);
    // One primitive for each label, in the order they were added; the indexes below depend on it.
    QCOMPARE(page.primitives().size(), size_t(2));
    const Primitive &neighbour = page.primitives().at(0);
    const Primitive &number = page.primitives().at(1);
    // Read from the document, since the size actually used is what is tested and it may differ
    // from the label's own 8 pt.
    const QFont printedFont = doc->textStyles().at(number.style).font;
    auto info = Paginator::makeFontInfo(printedFont);
    const QString printed = page.text(number);
    // The neighbour stands at the band's left edge.
    const double left = neighbour.x + mm(12).dots(), right = neighbour.x + mm(28).dots();
    // Measured at the design size, to tell whether the font should have been left alone.
    const bool fits = Paginator::makeFontInfo(Paginator::makeFont(Font::arial(8)))->width(text) <= right - left;

    QCOMPARE(printed == text, whole);
    if (!whole)
        QVERIFY(printed.endsWith(QChar(0x2026)) && text.startsWith(printed.chopped(1)));
    // The size has to stay at exactly 8 pt when the text fits and must differ when it does not.
    QCOMPARE(printedFont.pointSizeF() == 8.0, fits);
    // 4 pt is half the design size, the lower limit even for text that is then elided.
    QVERIFY(printedFont.pointSizeF() >= 4.0);
    // Measures the printed text in its printed font, so a width kept from before the shrinking
    // would be noticed.
    QVERIFY2(number.x >= left - 0.5 && number.x + info->width(printed) <= right + 0.5,
             qPrintable(QStringLiteral("%1 to %2 in %3 to %4").arg(number.x).arg(number.x + info->width(printed)).arg(left).arg(right)));
    QVERIFY(qAbs(number.x + number.w - right) < 0.5);
    // Both labels have the same top, so equal y values show that the smaller font did not lift the
    // number off its neighbour's line.
    QCOMPARE(number.y, neighbour.y);
}

// The layout measures text with Qt fonts, which need a running application object; the appless
// variant creates none.
QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
