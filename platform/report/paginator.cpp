/*
 * Lays a report out into a Document of pages holding drawing primitives, measured in dots from the
 * paper's top left corner. run() opens the first page and hands the report to runBody(), which
 * walks the rows, opens and closes groups and prints bands; a sub-report inside a band goes
 * through runBody() again. The bands share one cursor: m_page is the page written to, m_y the next
 * free height and m_limit the end of the usable area. newPage() moves all three and repeats the
 * headers of the groups open in m_stack. Texts that need the page total are filled in at the end.
 */
#include "platform/report/paginator.h"

#include <QPaintDevice>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::report {

namespace {

// Slack in dots for comparing sums of widths and heights, so that rounding does not push out a
// line or band that fits exactly.
constexpr double kEps = 0.01;

// Text is measured on the same 1200 dpi grid the pages are laid out on, whatever the screen.
class GridDevice : public QPaintDevice {
public:
    // Nothing is drawn on this device; it exists to give font metrics a resolution.
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY:
            return int(kDotsPerInch);
        case PdmWidth: case PdmHeight:
            return 20000;
        case PdmWidthMM: case PdmHeightMM:
            // Kept in step with the size in dots and the resolution: 20000 dots at 1200 dpi are
            // 423 mm.
            return int(20000 / kDotsPerInch * kMmPerInch);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

// Numbers the runs. Elements keep their font index between runs, and a different number tells that
// it belongs to another run's tables.
std::atomic<unsigned> g_generation{0};

QString kindName(BandKind k)
{
    switch (k) {
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::Title: return QStringLiteral("Title");
    case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case BandKind::Detail: return QStringLiteral("Detail");
    case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    return {};
}

// Lists a body's own bands in printing order: group headers from the outermost inwards, footers
// from the innermost outwards.
void bodyBands(ReportBody &body, std::vector<Band *> &out)
{
    out.push_back(body.title());
    for (const auto &g : body.groups())
        out.push_back(g->header());
    out.push_back(body.detail());
    for (auto it = body.groups().rbegin(); it != body.groups().rend(); ++it)
        out.push_back((*it)->footer());
    out.push_back(body.summary());
}

// Every band of the report, sub-reports included.
void allBands(ReportBody &body, std::vector<Band *> &out)
{
    std::vector<Band *> own;
    bodyBands(body, own);
    for (Band *b : own) {
        out.push_back(b);
        for (const auto &e : b->elements())
            if (e->kind() == ElementKind::SubReport)
                allBands(static_cast<SubReport *>(e.get())->body(), out);
    }
}

bool isWrapped(const Element *e)
{
    // The listed kinds are the text elements, which makes the cast valid; lines, shapes, images
    // and the rest do not wrap.
    switch (e->kind()) {
    case ElementKind::Label: case ElementKind::DataField: case ElementKind::Calc:
    case ElementKind::SystemVariable:
        return static_cast<const TextElement *>(e)->wordWrap();
    default:
        return false;
    }
}

} // namespace

// The state of one pass over a body's rows. It lives on the stack of runBody(), while m_stack
// points to it so that newPage() can repeat group headers.
struct Paginator::BodyRun {
    ReportBody *body = nullptr;
    DataSource *source = nullptr;
    // Stays -1 until the first row, and for bands printed without a row.
    int row = -1;
    int rows = 0;
    double x = 0;
    double width = 0;
    std::vector<int> state;  // per group: 0 closed, 1 open, 2 footer printed but the list goes on
    // The source column whose change breaks the group, negative for a group that never breaks.
    std::vector<int> keyColumn;
    // The break values of the row being printed, compared with the next row's to find where groups
    // end.
    std::vector<QVariant> keys;
    std::vector<Calc *> calcs;
    // Counts printed detail bands, so that alternate shading also runs on across group and page
    // breaks.
    int detailLines = 0;
};

// Builds the font and its metrics on each call, so the result matches the layout but is costly to
// ask for in a loop.
double TextElement::textWidth(const QString &text) const
{
    return Paginator::makeFontInfo(Paginator::makeFont(font()))->width(text);
}

// Adds up advances measured once per character, which is exact because makeFont() turns kerning
// and shaping off. The table covers the codes below 256; a character beyond it has the whole text
// measured by the metrics instead.
double Paginator::FontInfo::width(QStringView text)
{
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 256)
            return metrics->horizontalAdvance(text.toString());
        float &a = advance[u];
        if (a < 0)
            a = float(metrics->horizontalAdvance(c));
        w += a;
    }
    return w;
}

QFont Paginator::makeFont(const Font &font)
{
    QFont f(font.family);
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Unshaped, unhinted, unkerned text has the same advances at every resolution, so a line
    // measured on the layout grid ends where it was measured on the screen, printer and PDF.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

std::unique_ptr<Paginator::FontInfo> Paginator::makeFontInfo(const QFont &font)
{
    static GridDevice grid;
    auto info = std::make_unique<FontInfo>();
    info->font = font;
    info->metrics = std::make_unique<QFontMetricsF>(font, &grid);
    info->ascent = info->metrics->ascent();
    info->lineSpacing = info->metrics->lineSpacing();
    // A negative advance means not measured yet; width() fills the entry in on first use.
    std::fill(std::begin(info->advance), std::end(info->advance), -1.0f);
    return info;
}

// Breaks text into lines no wider than the box, filling each line with as many words as fit. In a
// box of 100, a line of 60 with a space of 5 takes a word of 30 and reaches 95; a further word of
// 10 would make 110 and starts the next line.
QStringList Paginator::wrapText(const QString &text, double widthDots, FontInfo &font)
{
    QStringList lines;
    QString normalized = text;
    // A carriage return and line feed pair then counts as one line break.
    normalized.remove(u'\r');
    const double space = font.width(u" ");
    for (const QString &para : normalized.split(u'\n')) {
        QString line;
        double lineW = 0;
        // Empty parts are skipped, so a run of blanks becomes a single space and leading blanks
        // disappear.
        for (const QString &word : para.split(u' ', Qt::SkipEmptyParts)) {
            const double wordW = font.width(word);
            if (!line.isEmpty() && lineW + space + wordW <= widthDots + kEps) {
                line += u' ' + word;
                lineW += space + wordW;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            lineW = 0;
            if (wordW <= widthDots + kEps) {
                line = word;
                lineW = wordW;
                continue;
            }
            // A word wider than the box breaks between characters.
            QString piece;
            double pieceW = 0;
            for (QChar c : word) {
                const double cw = font.width(QStringView(&c, 1));
                // A piece takes its first character even when that is too wide, so a very narrow
                // box still makes progress.
                if (!piece.isEmpty() && pieceW + cw > widthDots + kEps) {
                    lines << piece;
                    piece.clear();
                    pieceW = 0;
                }
                piece += c;
                pieceW += cw;
            }
            // The rest of the broken word stays open as the current line, and the next word may
            // join it.
            line = piece;
            lineW = pieceW;
        }
        // Added even when empty, so blank lines in the text keep their height.
        lines << line;
    }
    return lines;
}

Paginator::Paginator(Report &report) : m_report(report) {}
Paginator::~Paginator() = default;

// Clears what an earlier run left in the elements and rewinds the data sources. Sub-reports are
// included, and so are the page header and footer, which do not belong to the body.
void Paginator::resetSources(ReportBody &body)
{
    std::vector<Band *> bands;
    allBands(body, bands);
    bands.push_back(m_report.pageHeader());
    bands.push_back(m_report.pageFooter());
    std::vector<ReportBody *> bodies{&body};
    for (Band *b : bands) {
        for (const auto &e : b->elements()) {
            e->m_fontIndex = -1;
            if (e->kind() == ElementKind::DataField) {
                auto *f = static_cast<DataField *>(e.get());
                // The column was looked up in an earlier run's source; forgetting the source makes
                // fieldText() look it up again.
                f->m_cachedSource = nullptr;
                f->m_lastPage = -1;
                if (f->m_source && f->m_source->rowCount() > 0)
                    f->m_source->seek(0);
            } else if (e->kind() == ElementKind::Calc) {
                auto *c = static_cast<Calc *>(e.get());
                c->m_cachedSource = nullptr;
                c->m_sum = 0;
                c->m_count = 0;
            } else if (e->kind() == ElementKind::SubReport) {
                bodies.push_back(&static_cast<SubReport *>(e.get())->body());
            }
        }
    }
    for (ReportBody *b : bodies)
        if (b->dataSource() && b->dataSource()->rowCount() > 0)
            b->dataSource()->seek(0);
}

// Intended for one call per object: the style maps and fonts are not cleared here, and their
// indices belong to the document made in this call.
std::shared_ptr<Document> Paginator::run()
{
    m_generation = ++g_generation;
    m_locale = m_report.locale();
    m_doc = std::make_shared<Document>();
    const PageSetup &ps = m_report.pageSetup();
    const QSizeF paper = ps.paperSizeMm();
    m_doc->m_paper = QSizeF(mmToDots(paper.width()), mmToDots(paper.height()));
    m_doc->m_layout = ps.pageLayout();
    m_doc->m_title = m_report.documentName();
    m_doc->m_subject = m_report.documentSubject();
    m_paperH = m_doc->m_paper.height();
    m_left = ps.marginLeft().dots();
    m_top = ps.marginTop().dots();
    m_bottom = ps.marginBottom().dots();
    m_printableW = ps.printableWidth().dots();

    resetSources(m_report);

    // Page headers and footers print against this run. It has no row of its own, and its fields
    // read whichever row the main source stands on when the page turns.
    BodyRun pageRun;
    pageRun.body = &m_report;
    pageRun.source = m_report.dataSource();
    pageRun.x = m_left;
    pageRun.width = m_printableW;
    m_mainRun = &pageRun;

    // The first page must exist before the body runs, because the bands are written straight into
    // m_page.
    newPage();
    runBody(m_report, m_left, m_printableW);
    // newPage() finishes the page before it, so the last page is left to finish here.
    finishPage();
    // pageRun is a local variable, so the pointer must not outlive this call.
    m_mainRun = nullptr;

    const int total = m_doc->pageCount();
    // The number of pages is known only now. The entries name their page and item by index, which
    // holds however many were added since.
    for (const Deferred &d : m_deferred) {
        Page &page = m_doc->m_pages[size_t(d.page)];
        Primitive &p = page.m_items[d.item];
        QString text;
        if (d.var->variable() == SystemVariable::Variable::PageCount) {
            text = QString::number(total);
        } else {
            const QString pattern = d.var->displayFormat().isEmpty() ? QStringLiteral("%1 de %2")
                                                                    : d.var->displayFormat();
            // The page index counts from 0: index 2 of 10 pages gives "3 de 10" with the default
            // pattern.
            text = pattern.arg(d.page + 1).arg(total);
        }
        FontInfo &f = *m_fonts[p.style];
        const double w = f.width(text);
        double x = d.left;
        // Flags are 1 for left, 2 for right and 4 for centred, as set when the placeholder was
        // made; the position depends on the width of the final text.
        if (p.flags & 2)
            x = d.left + d.width - w;
        else if (p.flags & 4)
            x = d.left + (d.width - w) / 2;
        p.x = float(x);
        p.w = float(w);
        p.textOffset = quint32(page.m_textPool.size());
        p.textLength = quint32(text.size());
        page.m_textPool += text;
    }
    m_deferred.clear();
    return std::move(m_doc);
}

// ---- pages -----------------------------------------------------------------------------

void Paginator::newPage()
{
    // The page being left gets its footer while m_page and m_pageNo still refer to it.
    if (m_page)
        finishPage();
    m_doc->m_pages.emplace_back();
    m_page = &m_doc->m_pages.back();
    ++m_pageNo;
    m_y = m_top;
    Band *footer = m_report.pageFooter();
    // The footer's space is set aside from the start. On paper 14000 dots high with a bottom
    // margin of 600 and a footer of 400, bands may reach down to 13000.
    m_limit = m_paperH - m_bottom - (footer->isVisible() ? footer->height().dots() : 0.0);
    if (m_pageStarted)
        m_pageStarted(m_pageNo);

    // The header is printed with breaks switched off and the flag set, because a break inside it
    // would call this method again.
    m_inPageBand = true;
    printBand(m_report.pageHeader(), *m_mainRun, true, false);
    m_inPageBand = false;
    // Goes from the outermost body to the innermost and repeats headers of groups marked open, or
    // closed at the end of a list that still has footers to print.
    for (BodyRun *run : m_stack) {
        const auto &groups = run->body->groups();
        for (size_t g = 0; g < groups.size(); ++g)
            if (run->state[g] != 0 && groups[g]->reprintHeaderOnNewPage())
                printBand(groups[g]->header(), *run, true, false, true);
    }
    // Where the body's own content starts on this page, below the page header and the repeated
    // group headers.
    m_freshY = m_y;
}

void Paginator::finishPage()
{
    Band *footer = m_report.pageFooter();
    // Called before the visibility test, so the callback can still hide or show the footer.
    if (footer->beforePrint())
        footer->beforePrint()();
    if (footer->isVisible()) {
        std::vector<Slot> parts;
        const double h = measure(footer, *m_mainRun, parts);
        // The footer hangs from the bottom margin by its designed height, wherever the last band
        // ended.
        emitBand(footer, *m_mainRun, parts, m_paperH - m_bottom - footer->height().dots(), h, false);
    }
}

// ---- bodies, groups, bands ---------------------------------------------------------------

void Paginator::runBody(ReportBody &body, double xOrigin, double width)
{
    BodyRun run;
    run.body = &body;
    run.source = body.dataSource();
    run.x = xOrigin;
    run.width = width;
    // A body without a data source behaves like a list of one row, so its detail prints once. A
    // source without rows prints nothing unless printWhenEmpty() is set.
    run.rows = run.source ? run.source->rowCount() : 1;
    if (run.source && run.rows <= 0 && !body.printWhenEmpty())
        return;

    std::vector<Band *> bands;
    bodyBands(body, bands);
    for (Band *b : bands) {
        for (const auto &e : b->elements()) {
            // Totals start from zero on each pass, so a sub-report printed again for the next
            // outer row does not carry the previous figures over. The totals of nested sub-reports
            // are left to their own runs.
            if (e->kind() == ElementKind::Calc) {
                auto *c = static_cast<Calc *>(e.get());
                c->m_sum = 0;
                c->m_count = 0;
                run.calcs.push_back(c);
            } else if (e->kind() == ElementKind::DataField) {
                static_cast<DataField *>(e.get())->m_lastPage = -1;
            }
        }
    }
    const auto &groups = body.groups();
    const int G = int(groups.size());
    run.state.assign(size_t(G), 0);
    bool anyKey = false;
    for (const auto &g : groups) {
        const int col = (run.source && !g->breakField().isEmpty()) ? run.source->columnIndex(g->breakField()) : -1;
        run.keyColumn.push_back(col);
        anyKey = anyKey || col >= 0;
    }
    run.keys.resize(size_t(G));

    m_stack.push_back(&run);
    // Takes the run off the stack however the method is left, an exception included; otherwise
    // m_stack would keep a pointer to a dead local.
    struct Pop {
        std::vector<BodyRun *> &stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_stack};

    // Opens the groups from the given level inwards. The page break wanted by a group is skipped
    // before the first row.
    auto openGroups = [&](int from) {
        for (int g = from; g < G; ++g) {
            Group *grp = groups[size_t(g)].get();
            if (grp->newPage() && run.row > 0 && !isFresh())
                newPage();
            // The group's totals are cleared before its header prints, so the header does not show
            // the previous group's figures.
            for (Calc *c : run.calcs)
                if (c->resetGroup() == grp) {
                    c->m_sum = 0;
                    c->m_count = 0;
                }
            printGroupHeader(g, run);
            // Marked open only after the header is printed. If printing it turns the page,
            // newPage() would otherwise repeat it and the header would appear twice.
            run.state[size_t(g)] = 1;
        }
    };
    // Prints footers from the innermost group out to the given level. A group stays marked open
    // while its footer prints, so a footer pushed to a new page has the group's header repeated
    // above it.
    auto closeGroups = [&](int downTo, bool end) {
        for (int g = G - 1; g >= downTo; --g) {
            printBand(groups[size_t(g)]->footer(), run);
            // A group that never breaks is the whole list: its header keeps repeating on the
            // pages of the list's last footers and summary.
            run.state[size_t(g)] = (end && run.keyColumn[size_t(g)] < 0) ? 2 : 0;
        }
    };

    // Where each run of rows ends in footers (a group's break, the list's end), for keeping a
    // total with the last rows it closes.
    const int keptRows = body.rowsWithTotal();
    std::vector<int> runStart, runEnd, closing;
    // A separate pass over the rows, needed because keeping rows with their total means knowing in
    // advance where the run ends. It moves the source's cursor, and the main loop seeks again for
    // itself.
    if (keptRows > 0 && run.rows > 0) {
        const size_t n = size_t(run.rows);
        runStart.resize(n);
        runEnd.resize(n);
        closing.assign(n, G); // the outermost group whose footer follows the row, G for none
        std::vector<QVariant> previous(static_cast<size_t>(G)), current(static_cast<size_t>(G));
        for (int i = 0; i < run.rows; ++i) {
            if (anyKey) {
                run.source->seek(i);
                for (int g = 0; g < G; ++g)
                    if (run.keyColumn[size_t(g)] >= 0)
                        current[size_t(g)] = run.source->value(run.keyColumn[size_t(g)]);
                // The outermost changed group decides, since closing it closes the ones inside
                // too. The mark goes on the row before the change, which is the one the footers
                // follow.
                for (int g = 0; g < G && i > 0; ++g)
                    if (run.keyColumn[size_t(g)] >= 0 && current[size_t(g)] != previous[size_t(g)]) {
                        closing[size_t(i - 1)] = g;
                        break;
                    }
                std::swap(previous, current);
            }
        }
        // The end of the list closes everything from the outermost group inwards.
        closing[n - 1] = 0;
        // Gives each row the first and last row of its run. With one group, 5 rows and a break
        // after row 2, the starts are 0 0 0 3 3 and the ends 2 2 2 4 4.
        for (int i = 0, start = 0; i < run.rows; ++i) {
            runStart[size_t(i)] = start;
            if (closing[size_t(i)] < G)
                start = i + 1;
        }
        for (int i = run.rows - 1, end = run.rows - 1; i >= 0; --i) {
            if (closing[size_t(i)] < G)
                end = i;
            runEnd[size_t(i)] = end;
        }
    }
    // Before the first of the rows that go with their total: the page breaks here unless they and
    // the footers after them fit.
    auto keepWithTotal = [&](int i) {
        if (keptRows <= 0 || isFresh())
            return;
        const int start = runStart[size_t(i)], end = runEnd[size_t(i)];
        // Acts on a single row of the run: for rows 0 to 9 with 3 kept, that is row 7. The run's
        // first row is left out, as a break there would part it from the header just printed.
        if (i <= start || i != std::max(start + 1, end - keptRows + 1))
            return;
        // The summary follows the last row of the list, so it counts as part of that row's total.
        double totals = end == run.rows - 1 ? staticHeight(body.summary()) : 0;
        for (int g = closing[size_t(end)]; g < G; ++g)
            totals += staticHeight(groups[size_t(g)]->footer());
        if (totals <= 0)
            return;
        // Uses designed heights, since the rows ahead have not been measured: 3 rows of 200 and
        // footers of 500 need 1100 dots.
        if (!fits(double(end - i + 1) * staticHeight(body.detail()) + totals))
            newPage();
    };

    printBand(body.title(), run);
    const bool hasRows = !run.source || run.rows > 0;
    if (hasRows) {
        int level = 0;
        for (int i = 0; i < run.rows; ++i) {
            if (run.source)
                run.source->seek(i);
            run.row = i;
            if (anyKey)
                for (int g = 0; g < G; ++g)
                    if (run.keyColumn[size_t(g)] >= 0)
                        run.keys[size_t(g)] = run.source->value(run.keyColumn[size_t(g)]);
            openGroups(level);
            if (run.source)
                keepWithTotal(i);
            // Added up before the detail prints, so a running total in the detail band includes
            // its own row.
            accumulate(run);
            printBand(body.detail(), run);
            if (i + 1 < run.rows) {
                // G means that no group opens before the next row; a break found below lowers it
                // to the outermost changed group.
                level = G;
                if (anyKey) {
                    // Looks ahead at the next row's break values. When nothing changed the cursor
                    // can stay there, as the next turn of the loop seeks to the same row.
                    run.source->seek(i + 1);
                    for (int g = 0; g < G; ++g) {
                        const int col = run.keyColumn[size_t(g)];
                        if (col >= 0 && run.source->value(col) != run.keys[size_t(g)]) {
                            level = g;
                            break;
                        }
                    }
                    if (level < G) {
                        run.source->seek(i); // footers see the group's last row
                        closeGroups(level, false);
                    }
                }
            } else {
                closeGroups(0, true);
            }
        }
    } else {
        // An empty list still prints its group headers and footers, without a detail.
        openGroups(0);
        closeGroups(0, true);
    }
    // Printed while the run is still in m_stack, so that a summary pushed to a new page gets the
    // headers of groups that never break above it.
    printBand(body.summary(), run);
    std::fill(run.state.begin(), run.state.end(), 0);
}

void Paginator::printGroupHeader(int g, BodyRun &run)
{
    Group *grp = run.body->groups()[size_t(g)].get();
    Band *header = grp->header();
    // Called here because the callback may change what is measured below; the final printBand() is
    // told not to call it again.
    if (header->beforePrint())
        header->beforePrint()();
    if (!header->isVisible())
        return;
    if (grp->keepTogether() && !isFresh()) {
        // Keeping together covers this header, the headers of the inner groups and one detail row,
        // not the whole group. A header with sub-reports is counted by its designed height,
        // because its real one is known only once they run.
        std::vector<Slot> parts;
        double need = header->hasSubReports() ? staticHeight(header) : measure(header, run, parts);
        const auto &groups = run.body->groups();
        for (size_t inner = size_t(g) + 1; inner < groups.size(); ++inner)
            need += staticHeight(groups[inner]->header());
        need += staticHeight(run.body->detail());
        if (!fits(need))
            newPage();
    }
    printBand(header, run, false);
}

// The height a band needs at least, taken from its design. A band with sub-reports counts down to
// the first visible one, whose rows can go on over the following pages.
double Paginator::staticHeight(Band *band) const
{
    if (!band->isVisible())
        return 0;
    if (!band->hasSubReports())
        return band->height().dots();
    double top = band->height().dots();
    for (const auto &e : band->elements())
        if (e->kind() == ElementKind::SubReport && e->isVisible())
            top = std::min(top, e->top().dots());
    return top;
}

void Paginator::printBand(Band *band, BodyRun &run, bool hook, bool mayBreak, bool reprint)
{
    if (!band)
        return;
    // Runs before the visibility test, so the callback decides whether the band prints.
    if (hook && band->beforePrint())
        band->beforePrint()();
    if (!band->isVisible())
        return;
    if (band->startsNewPage() && mayBreak && !m_inPageBand && !isFresh())
        newPage();
    // Sub-reports print bands and turn pages of their own, so such a band cannot be placed as one
    // block.
    if (band->hasSubReports() && mayBreak && !m_inPageBand) {
        printContainerBand(band, run);
        return;
    }
    std::vector<Slot> parts;
    const double h = measure(band, run, parts);
    if (h <= 0 && parts.empty())
        return;
    // A page with nothing on it yet is not left, since the next one would offer no more room. The
    // measured parts stay valid, as they do not depend on the page.
    if (mayBreak && !fits(h) && !isFresh())
        newPage();

    bool split = false;
    // The band is too tall even so. It is split only when a measured field has several lines;
    // otherwise it is placed whole.
    if (mayBreak && !fits(h))
        for (const Slot &s : parts)
            split = split || (s.measured && s.lines.size() > 1);
    if (!split) {
        emitBand(band, run, parts, m_y, h, reprint);
        m_y += h;
    } else {
        // Taller than an empty page: the fixed elements stay on this page, the multi-line
        // fields run on over the next pages, line by line.
        struct Segment { int page; double y0, limit, startOffset; };
        // A segment is the stretch of the band that falls on one page; startOffset is how far down
        // the band it begins. If the first starts at 5000 with the limit at 13000, a line at
        // offset 8000 opens the next, and with y0 at 1000 it is placed at 1000 + 8000 - 8000 =
        // 1000.
        std::vector<Segment> segments{{m_pageNo - 1, m_y, m_limit, 0.0}};
        std::vector<Slot> fixed;
        for (const Slot &s : parts)
            if (!(s.measured && s.lines.size() > 1))
                fixed.push_back(s);
        emitBand(band, run, fixed, m_y, std::min(h, m_limit - m_y), reprint);
        double endY = m_y;
        int endSeg = 0;
        for (Slot &s : parts) {
            if (!(s.measured && s.lines.size() > 1))
                continue;
            auto &el = static_cast<TextElement &>(*s.element);
            FontInfo &f = *m_fonts[size_t(fontIndex(el))];
            double offset = s.top;
            // Each field starts again at the first segment, so fields side by side share the pages
            // that a longer one has already opened.
            size_t k = 0;
            for (const QString &line : s.lines) {
                for (;;) {
                    offset = std::max(offset, segments[k].startOffset);
                    const double y = segments[k].y0 + offset - segments[k].startOffset;
                    // A line at the very top of a segment is accepted even if it is taller than
                    // the page; refusing it would open pages without end.
                    if (y + f.lineSpacing <= segments[k].limit + kEps || y <= segments[k].y0 + kEps)
                        break;
                    ++k;
                    if (k == segments.size()) {
                        newPage();
                        segments.push_back({m_pageNo - 1, m_y, m_limit, offset});
                    }
                }
                const double y = segments[k].y0 + offset - segments[k].startOffset;
                // Points back to the segment's page, which may lie before the last one when an
                // earlier field ran further.
                m_page = &m_doc->m_pages[size_t(segments[k].page)];
                emitText(el, line, run.x + el.left().dots(), y, el.width().dots(), f.lineSpacing, nullptr);
                offset += f.lineSpacing;
                // Remembers the lowest line on the furthest page, below which the next band goes
                // on.
                if (int(k) > endSeg || (int(k) == endSeg && y + f.lineSpacing > endY)) {
                    endSeg = int(k);
                    endY = y + f.lineSpacing;
                }
            }
        }
        m_page = &m_doc->m_pages.back();
        m_y = endSeg == int(segments.size()) - 1 ? endY : m_y;
    }
    if (band->kind() == BandKind::Detail)
        ++run.detailLines;
}

void Paginator::printContainerBand(Band *band, BodyRun &run)
{
    std::vector<Element *> subs;
    for (const auto &e : band->elements())
        if (e->kind() == ElementKind::SubReport && e->isVisible())
            subs.push_back(e.get());
    // Sub-reports print from top to bottom, and those at the same height keep the order in which
    // they were added.
    std::stable_sort(subs.begin(), subs.end(),
                     [](Element *a, Element *b) { return a->top().mm() < b->top().mm(); });
    const double bandH = band->height().dots();
    const double firstTop = subs.empty() ? bandH : subs.front()->top().dots();

    std::vector<Slot> parts, below;
    measure(band, run, parts);
    // The part that must fit before the first sub-report: its designed top, or more when an
    // element starting above it has grown past it.
    double head = firstTop;
    std::vector<Slot> above;
    for (Slot &s : parts) {
        if (s.element->kind() == ElementKind::SubReport)
            continue;
        Element *rel = s.element->shiftRelativeTo();
        // Elements tied to a sub-report wait until the lists are printed, because their place
        // depends on where these end.
        if (rel && rel->kind() == ElementKind::SubReport) {
            below.push_back(s);
        } else {
            above.push_back(s);
            if (s.top < firstTop)
                head = std::max(head, s.top + s.height);
        }
    }
    if (!fits(head) && !isFresh())
        newPage();
    const double top = m_y;
    const int startPage = m_pageNo;
    emitBand(band, run, above, top, firstTop, false);

    Element *prev = nullptr;
    for (Element *sub : subs) {
        double y;
        // A sub-report tied to the one before keeps the designed gap: with the first at 500 and
        // 200 high, and the second at 800, it starts 100 dots below the end of the list. Untied
        // ones keep their designed top while the page is the same.
        if (prev && sub->shiftRelativeTo() == prev)
            y = m_y + std::max(0.0, sub->top().dots() - (prev->top() + prev->height()).dots());
        else if (m_pageNo == startPage)
            y = top + sub->top().dots();
        else
            y = m_y;
        // The cursor does not go back up, so a long list pushes down the sub-report designed below
        // it.
        m_y = std::max(m_y, y);
        if (m_y >= m_limit - kEps)
            newPage();
        // A width of zero stands for the rest of the band to the right of the sub-report.
        const double subWidth = sub->width().dots() > 0 ? sub->width().dots()
                                                         : run.width - sub->left().dots();
        runBody(static_cast<SubReport *>(sub)->body(), run.x + sub->left().dots(), subWidth);
        prev = sub;
    }
    const double listEnd = m_y;
    for (Slot &s : below) {
        Element *rel = s.element->shiftRelativeTo();
        const double gap = std::max(0.0, s.element->top().dots() - (rel->top() + rel->height()).dots());
        double y = listEnd + gap;
        if (y + s.height > m_limit + kEps && !isFresh()) {
            newPage();
            y = m_y;
        }
        emitElement(s, run, run.x + s.element->left().dots(), y, run.width);
        m_y = std::max(m_y, y + s.height);
    }
    // The designed space below the last sub-report is kept after its list, and on the starting
    // page the band takes at least its designed height.
    const double trailing = prev ? std::max(0.0, bandH - (prev->top() + prev->height()).dots()) : 0.0;
    if (m_pageNo == startPage)
        m_y = std::max(m_y + trailing, top + bandH);
    else
        m_y += trailing;
    // Trailing space is not carried past the end of the page.
    m_y = std::min(m_y, m_limit);
}

// Works out where each visible element goes inside the band and returns the band's height. In a
// growing band wrapped texts are broken into lines here, and emitElement() reuses those lines, so
// the text and its callback are not evaluated again at that point.
double Paginator::measure(Band *band, BodyRun &run, std::vector<Slot> &parts)
{
    parts.clear();
    const double designH = band->height().dots();
    double h = designH;
    const bool grows = band->isGrowing();
    for (const auto &ep : band->elements()) {
        Element *e = ep.get();
        if (!e->isVisible())
            continue;
        Slot s{e, e->top().dots(), e->height().dots(), {}, false};
        if (grows && isWrapped(e)) {
            auto &te = static_cast<TextElement &>(*e);
            QString text;
            if (e->kind() == ElementKind::DataField)
                text = fieldText(static_cast<DataField &>(*e), run);
            else if (e->kind() == ElementKind::Label) {
                text = static_cast<Label &>(*e).text();
                if (te.onGetText())
                    te.onGetText()(text);
            } else if (e->kind() == ElementKind::Calc)
                text = calcText(static_cast<Calc &>(*e));
            FontInfo &f = *m_fonts[size_t(fontIndex(te))];
            s.lines = text.isEmpty() ? QStringList() : wrapText(text, e->width().dots(), f);
            // Texts make an element taller than designed, never shorter; an empty text has no
            // lines and keeps the designed height.
            s.height = std::max(s.height, double(s.lines.size()) * f.lineSpacing);
            s.measured = true;
        }
        // The element moves down with the one it is tied to. If that was designed at 100 with a
        // height of 200 and grew to 500, an element designed at 350 keeps its gap of 50 and lands
        // at 650. The other must come earlier in the band and be visible, or the designed top
        // stands.
        if (Element *rel = e->shiftRelativeTo()) {
            for (const Slot &o : parts)
                if (o.element == rel) {
                    s.top = o.top + o.height + std::max(0.0, e->top().dots() - (rel->top() + rel->height()).dots());
                    break;
                }
        }
        // The space designed between the element and the band's lower edge is kept below the grown
        // element.
        if (grows)
            h = std::max(h, s.top + s.height + std::max(0.0, designH - (e->top() + e->height()).dots()));
        parts.push_back(std::move(s));
    }
    return h;
}

// ---- primitives --------------------------------------------------------------------------

void Paginator::record(Band *band, const BodyRun &run, double top, double height, bool reprint)
{
    BandPlacement p;
    p.name = band->name().isEmpty() ? kindName(band->kind()) : band->name();
    p.top = float(top);
    p.height = float(height);
    p.row = run.row;
    p.reprinted = reprint;
    m_page->m_bands.push_back(std::move(p));
}

void Paginator::emitBand(Band *band, BodyRun &run, std::vector<Slot> &parts, double top,
                         double height, bool reprint)
{
    // Shades the second, fourth and further even detail bands. The rectangle is added before the
    // elements so that it lies under them.
    if (band->kind() == BandKind::Detail && band->alternateRowColor().isValid() && (run.detailLines % 2) == 1) {
        Primitive p{};
        p.kind = PrimitiveKind::Rect;
        p.style = quint16(fillIndex(band->alternateRowColor(), -1));
        p.x = float(run.x);
        p.y = float(top);
        p.w = float(run.width);
        p.h = float(height);
        m_page->m_items.push_back(p);
    }
    // Sub-reports are printed by printContainerBand(), not as elements.
    for (Slot &s : parts)
        if (s.element->kind() != ElementKind::SubReport)
            emitElement(s, run, run.x + s.element->left().dots(), top + s.top, run.width);
    record(band, run, top, height, reprint);
}

void Paginator::emitElement(Slot &slot, BodyRun &run, double x, double y, double bandWidth)
{
    Element *e = slot.element;
    const double w = e->width().dots();
    const double h = slot.height;
    switch (e->kind()) {
    case ElementKind::Label: {
        auto &l = static_cast<Label &>(*e);
        if (slot.measured) {
            emitText(l, QString(), x, y, w, h, &slot.lines);
        } else {
            QString text = l.text();
            if (l.onGetText())
                l.onGetText()(text);
            emitText(l, text, x, y, w, h);
        }
        break;
    }
    case ElementKind::DataField: {
        auto &f = static_cast<DataField &>(*e);
        QString text = slot.measured ? slot.lines.join(u'\n') : fieldText(f, run);
        // A value is left out when it equals the last one on the same page. The page number is
        // part of the test, so the first row of a new page shows its value again. Wrapped text is
        // joined from its lines to be compared.
        if (f.suppressRepeatedValues()) {
            const bool same = f.m_lastPage == m_pageNo && text == f.m_lastText;
            f.m_lastText = text;
            f.m_lastPage = m_pageNo;
            if (same)
                break;
        }
        if (slot.measured)
            emitText(f, QString(), x, y, w, h, &slot.lines);
        else
            emitText(f, text, x, y, w, h);
        // Blank and suppressed values leave no placement, so nothing can be found at their spot on
        // the page later.
        if (!text.isEmpty())
            recordField(f, run, x, y, w, h);
        break;
    }
    case ElementKind::Calc: {
        auto &c = static_cast<Calc &>(*e);
        if (slot.measured)
            emitText(c, QString(), x, y, w, h, &slot.lines);
        else
            emitText(c, calcText(c), x, y, w, h);
        break;
    }
    case ElementKind::SystemVariable: {
        auto &v = static_cast<SystemVariable &>(*e);
        bool deferred = false;
        const QString text = systemText(v, &deferred);
        // Adds an item without text to keep its place in the drawing order; run() supplies the
        // text, the width and the final position once the pages are counted.
        if (deferred) {
            FontInfo &f = *m_fonts[size_t(fontIndex(v))];
            Primitive p{};
            p.kind = PrimitiveKind::Text;
            const Qt::Alignment a = v.alignment();
            p.flags = (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 4 : 1;
            p.style = quint16(fontIndex(v));
            p.x = float(x);
            p.y = float(y + f.ascent);
            p.h = float(f.lineSpacing);
            m_page->m_items.push_back(p);
            m_deferred.push_back({m_pageNo - 1, m_page->m_items.size() - 1, &v, x, w});
        } else {
            emitText(v, text, x, y, w, h);
        }
        break;
    }
    case ElementKind::Line: {
        auto &l = static_cast<Line &>(*e);
        // For a line, w and h hold the end point instead of a size. Half the pen's width is added
        // so that the stroke lies inside the element's box and not across its edge.
        const double pw = pointsToDots(l.weight());
        Primitive p{};
        p.kind = PrimitiveKind::Line;
        p.style = quint16(penIndex(l.color(), pw, l.penStyle()));
        if (l.orientation() == Qt::Horizontal) {
            p.x = float(x);
            p.y = p.h = float(y + pw / 2);
            p.w = float(x + w);
        } else {
            p.x = p.w = float(x + pw / 2);
            p.y = float(y);
            p.h = float(y + h);
        }
        m_page->m_items.push_back(p);
        break;
    }
    case ElementKind::Shape: {
        auto &s = static_cast<Shape &>(*e);
        // A border of -1 means none; the fill style carries the index of the border's pen.
        const int border = s.hasBorder() ? penIndex(s.borderColor(), pointsToDots(s.borderWeight()), Qt::SolidLine) : -1;
        Primitive p{};
        p.kind = PrimitiveKind::Rect;
        p.style = quint16(fillIndex(s.fillColor(), border));
        p.x = float(x);
        p.y = float(y);
        p.w = float(w);
        p.h = float(h);
        m_page->m_items.push_back(p);
        break;
    }
    case ElementKind::Image: {
        auto &im = static_cast<Image &>(*e);
        if (im.image().isNull())
            break;
        QRectF target(x, y, w, h);
        // The image's own resolution gives its printed size: 300 pixels at about 11811 dots per
        // metre, which is 300 dpi, make one inch or 1200 dots. Without a resolution one pixel
        // counts as one dot.
        const QSizeF natural = im.image().dotsPerMeterX() > 0
            ? QSizeF(im.image().width() * kDotsPerInch / (im.image().dotsPerMeterX() * 0.0254),
                     im.image().height() * kDotsPerInch / (im.image().dotsPerMeterY() * 0.0254))
            : QSizeF(im.image().size());
        QSizeF size = im.stretch() ? (im.maintainAspectRatio() ? natural.scaled(target.size(), Qt::KeepAspectRatio)
                                                               : target.size())
                                   : natural;
        QPointF at = target.topLeft();
        // When the image is larger than its box the offset is negative, and it sticks out equally
        // on both sides.
        if (im.center())
            at += QPointF((w - size.width()) / 2, (h - size.height()) / 2);
        Primitive p{};
        p.kind = PrimitiveKind::Image;
        p.style = quint16(imageIndex(im.image()));
        p.x = float(at.x());
        p.y = float(at.y());
        p.w = float(size.width());
        p.h = float(size.height());
        m_page->m_items.push_back(p);
        break;
    }
    case ElementKind::CheckBox: {
        auto &c = static_cast<CheckBox &>(*e);
        // The box is a square on the shorter side, at the left and centred in height. Its pen
        // grows with it, to 10 dots for a side of 140, and is at least 2.
        const double side = std::min(w, h);
        Primitive p{};
        p.kind = PrimitiveKind::CheckBox;
        p.flags = c.isChecked() ? 1 : 0;
        p.style = quint16(penIndex(c.color(), std::max(2.0, side / 14), Qt::SolidLine));
        p.x = float(x);
        p.y = float(y + (h - side) / 2);
        p.w = p.h = float(side);
        m_page->m_items.push_back(p);
        break;
    }
    case ElementKind::SubReport:
        break;
    }
    (void)bandWidth;
}

// Stores each distinct name once and returns its position, so that a placement carries a small
// number in place of a string.
int Paginator::nameIndex(std::vector<QString> &names, std::unordered_map<QString, int> &keys, const QString &name)
{
    auto it = keys.find(name);
    if (it != keys.end())
        return it->second;
    const int index = int(names.size());
    names.push_back(name);
    keys.emplace(name, index);
    return index;
}

void Paginator::recordField(DataField &field, BodyRun &run, double x, double y, double w, double h)
{
    // A field with a source of its own reads that one; the others follow the body they are printed
    // in, as in fieldText().
    DataSource *src = field.m_source ? field.m_source : run.source;
    if (!src)
        return;
    FieldPlacement placed;
    placed.x = float(x);
    placed.y = float(y);
    placed.w = float(w);
    placed.h = float(h);
    placed.source = nameIndex(m_doc->m_sourceNames, m_sourceKeys, src->name());
    placed.field = nameIndex(m_doc->m_fieldNames, m_fieldKeys, field.field());
    // Taken from the source's cursor at this moment, so the source must stand on the printed row;
    // runBody() steps back before footers for this reason too.
    placed.row = src->currentRow();
    m_page->m_fields.push_back(placed);
}

// The offset counts into the current page's pool, so the item must be added to the same page.
void Paginator::appendText(const QString &text, Primitive &p)
{
    p.textOffset = quint32(m_page->m_textPool.size());
    p.textLength = quint32(text.size());
    m_page->m_textPool += text;
}

// Places text in a box as one item per line. Given ready lines, it prints them as they are and
// ignores `text` and `h`; otherwise it wraps, shrinks, cuts or lets the text run over, as the
// element asks.
void Paginator::emitText(TextElement &el, const QString &text, double x, double y, double w, double h,
                         const QStringList *lines)
{
    if (!lines && text.isEmpty())
        return;
    const int fi = fontIndex(el);
    FontInfo &f = *m_fonts[size_t(fi)];
    const Qt::Alignment a = el.alignment();
    const quint8 flag = (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 4 : 1;
    // `style` is the font the line prints in; the baseline stays the element's own.
    auto one = [&](const QString &line, double top, int style = -1) {
        if (line.isEmpty())
            return;
        FontInfo &lineFont = style < 0 ? f : *m_fonts[size_t(style)];
        Primitive p{};
        p.kind = PrimitiveKind::Text;
        p.flags = flag;
        p.style = quint16(style < 0 ? fi : style);
        // The width is needed only to align right or centred; for left alignment it is not
        // measured and stays 0.
        double width = flag == 1 ? 0.0 : lineFont.width(line);
        if (flag == 2)
            p.x = float(x + w - width);
        else if (flag == 4)
            p.x = float(x + (w - width) / 2);
        else
            p.x = float(x);
        // Text items are placed by their baseline, not by the top of the line.
        p.y = float(top + f.ascent);
        p.w = float(width);
        p.h = float(f.lineSpacing);
        appendText(line, p);
        m_page->m_items.push_back(p);
    };
    if (lines) {
        for (qsizetype i = 0; i < lines->size(); ++i)
            one(lines->at(i), y + double(i) * f.lineSpacing);
    } else if (el.wordWrap()) {
        const QStringList wrapped = wrapText(text, w, f);
        // Lines that do not fit the height are dropped, but the first one is kept: a box of 500
        // with a spacing of 200 shows 2 lines.
        const qsizetype fit = std::max<qsizetype>(1, qsizetype(std::floor(h / f.lineSpacing + kEps)));
        for (qsizetype i = 0; i < wrapped.size() && i < fit; ++i)
            one(wrapped.at(i), y + double(i) * f.lineSpacing);
    } else if (el.overflow() == TextElement::Overflow::Shrink && f.width(text) > w) {
        // The size in quarter points that fits, measured again: advances do not scale exactly.
        const double designed = el.font().pointSize;
        // A 10 point text 1000 dots wide in a box of 930 gives 9.3, rounded down to 9.25.
        double size = std::floor(designed * w / f.width(text) * 4) / 4;
        int style = fontIndex(el.font().withSize(std::max(size, designed / 2)));
        // Goes down by quarter points and stops at half the designed size; text still too wide
        // there is cut with an ellipsis.
        while (size > designed / 2 && m_fonts[size_t(style)]->width(text) > w) {
            size -= 0.25;
            style = fontIndex(el.font().withSize(std::max(size, designed / 2)));
        }
        FontInfo &small = *m_fonts[size_t(style)];
        one(small.width(text) > w ? fitText(text, w, small, true) : text, y, style);
    } else if (el.overflow() != TextElement::Overflow::Visible && f.width(text) > w) {
        one(fitText(text, w, f, el.overflow() == TextElement::Overflow::Elide), y);
    } else {
        one(text, y);
    }
}

// Keeps the characters that fit, leaving room for the ellipsis if one is wanted. The ellipsis is
// added even when nothing was cut, so callers first check that the text is too wide.
QString Paginator::fitText(const QString &text, double widthDots, FontInfo &font, bool elide)
{
    const QString ellipsis = elide ? QString(QChar(0x2026)) : QString();
    const double limit = widthDots - (elide ? font.width(ellipsis) : 0.0);
    double width = 0;
    qsizetype n = 0;
    for (; n < text.size(); ++n) {
        const double w = font.width(QStringView(text).mid(n, 1));
        if (width + w > limit)
            break;
        width += w;
    }
    return text.left(n) + ellipsis;
}

QString Paginator::fieldText(DataField &field, BodyRun &run)
{
    DataSource *src = field.m_source ? field.m_source : run.source;
    if (!src)
        return {};
    // The column is looked up again only when the source changes, not for each row.
    if (field.m_cachedSource != src) {
        field.m_cachedSource = src;
        field.m_cachedColumn = src->columnIndex(field.field());
    }
    // An unknown column prints nothing, and the callback is not called either.
    if (field.m_cachedColumn < 0)
        return {};
    const QVariant v = src->value(field.m_cachedColumn);
    QString text;
    double d = 0;
    // A value that cannot be read as a number is not taken for zero and is formatted as usual.
    if (!(field.blankWhenZero() && toNumber(v, &d) && d == 0.0))
        text = formatValue(field.numberFormat(), v, m_locale, field.isNumeric());
    // The callback also gets blank text and may put something in its place.
    if (field.onGetText())
        field.onGetText()(text);
    return text;
}

QString Paginator::calcText(Calc &calc)
{
    QString text;
    const double v = calc.value();
    if (!(calc.blankWhenZero() && v == 0.0))
        text = formatNumber(calc.numberFormat(), v, m_locale);
    if (calc.onGetText())
        calc.onGetText()(text);
    return text;
}

QString Paginator::systemText(SystemVariable &var, bool *deferred)
{
    using V = SystemVariable::Variable;
    QString text;
    const QString &fmt = var.displayFormat();
    switch (var.variable()) {
    case V::PageNumber: text = QString::number(m_pageNo); break;
    // The total is unknown while pages are being made, so the caller is told to leave a
    // placeholder. This return comes before the callback, which is not called for these two.
    case V::PageCount: case V::PageNofM: *deferred = true; return {};
    case V::PrintDate:
        text = formatDateTime(fmt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : fmt, m_report.printDateTime(), m_locale);
        break;
    case V::PrintTime:
        text = formatDateTime(fmt.isEmpty() ? QStringLiteral("hh:nn") : fmt, m_report.printDateTime(), m_locale);
        break;
    case V::PrintDateTime:
        text = formatDateTime(fmt.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : fmt,
                              m_report.printDateTime(), m_locale);
        break;
    }
    if (var.onGetText())
        var.onGetText()(text);
    return text;
}

int Paginator::fontIndex(TextElement &el)
{
    // The kept index is good only within the same run and while the element's font is unchanged; a
    // callback may alter the font between two rows.
    if (el.m_cacheGeneration == m_generation && el.m_fontCacheVersion == el.fontVersion() && el.m_fontIndex >= 0)
        return el.m_fontIndex;
    const int index = fontIndex(el.font());
    el.m_fontIndex = index;
    el.m_fontCacheVersion = el.fontVersion();
    el.m_cacheGeneration = m_generation;
    return index;
}

// Fonts that agree in family, size, weight, slant and colour share one entry. The colour is part
// of the key because the document's text style carries it.
int Paginator::fontIndex(const Font &font)
{
    const QString key = font.family + u'|' + QString::number(font.pointSize) + u'|'
        + QString::number(int(font.bold) + 2 * int(font.italic)) + u'|' + font.color.name(QColor::HexArgb);
    auto it = m_fontKeys.find(key);
    int index;
    if (it != m_fontKeys.end()) {
        index = it->second;
    } else {
        index = int(m_fonts.size());
        const QFont qf = makeFont(font);
        // m_fonts and the document's text styles grow together, so that one index serves for
        // measuring here and for drawing later.
        m_fonts.push_back(makeFontInfo(qf));
        m_doc->m_textStyles.push_back({qf, font.color});
        m_fontKeys.emplace(key, index);
    }
    return index;
}

int Paginator::penIndex(const QColor &color, double widthDots, Qt::PenStyle style)
{
    // The width enters the key with six significant digits, so widths that differ by less share a
    // pen.
    const QString key = color.name(QColor::HexArgb) + u'|' + QString::number(widthDots) + u'|' + QString::number(int(style));
    auto it = m_penKeys.find(key);
    if (it != m_penKeys.end())
        return it->second;
    const int index = int(m_doc->m_pens.size());
    m_doc->m_pens.push_back({color, float(widthDots), style});
    m_penKeys.emplace(key, index);
    return index;
}

int Paginator::fillIndex(const QColor &fill, int border)
{
    // The border's index is part of the key, since the same colour with another border is another
    // style.
    const QString key = fill.name(QColor::HexArgb) + u'|' + QString::number(border);
    auto it = m_fillKeys.find(key);
    if (it != m_fillKeys.end())
        return it->second;
    const int index = int(m_doc->m_fills.size());
    m_doc->m_fills.push_back({fill, border});
    m_fillKeys.emplace(key, index);
    return index;
}

int Paginator::imageIndex(const QImage &image)
{
    // Copies of a QImage that share their data have the same cache key, so a logo repeated on each
    // page is stored once.
    auto it = m_imageKeys.find(image.cacheKey());
    if (it != m_imageKeys.end())
        return it->second;
    const int index = int(m_doc->m_images.size());
    m_doc->m_images.push_back(image);
    m_imageKeys.emplace(image.cacheKey(), index);
    return index;
}

// Adds the current row to the body's totals. runBody() calls it once per row, with the source
// already standing on that row.
void Paginator::accumulate(BodyRun &run)
{
    for (Calc *c : run.calcs) {
        // Counting needs no column, so it also works in a body without a data source.
        if (c->calcType() == CalcType::Count) {
            ++c->m_count;
            continue;
        }
        if (!run.source)
            continue;
        if (c->m_cachedSource != run.source) {
            c->m_cachedSource = run.source;
            c->m_cachedColumn = run.source->columnIndex(c->field());
        }
        if (c->m_cachedColumn < 0)
            continue;
        const QVariant v = run.source->value(c->m_cachedColumn);
        double d;
        // Doubles are added directly; other types go through toNumber() and add nothing to the sum
        // when it cannot read them.
        if (v.typeId() == QMetaType::Double)
            c->m_sum += v.toDouble();
        else if (toNumber(v, &d))
            c->m_sum += d;
        ++c->m_count;
    }
}

} // namespace platform::report
