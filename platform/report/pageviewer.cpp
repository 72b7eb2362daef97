/*
 * Shows a finished report document one page at a time or as one continuous column. relayout()
 * turns the zoom mode and the viewport size into m_pixelsPerDot and the scroll ranges; pageRect()
 * places a page from these, and field boxes, text matches and mouse hits are converted through it.
 * Painting takes page images from a cache that is emptied when the scale, the page colour or the
 * document changes, then lays the match marks and the door highlight on top. m_current,
 * m_fieldPage and the pages of matches count from 0, while pageRect() and the page signals count
 * from 1.
 */
#include "platform/report/pageviewer.h"

#include "platform/report/output.h"
#include "platform/report/units.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace platform::report {

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The vertical bar stays, so that fitting the page width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent() fills the exposed area itself, so a background fill by Qt would be painted
    // twice.
    viewport()->setAutoFillBackground(false);
    // Takes the focus by click as well as by Tab; without the focus, keyPressEvent() would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
    // The pointing hand over a door follows the mouse without a button held.
    viewport()->setMouseTracking(true);
}

PageViewer::~PageViewer()
{
    // Another viewer may have become the report's screen in the meantime; its registration must
    // not be cleared here.
    if (m_report && m_report->screen() == this)
        m_report->setScreen(nullptr);
}

void PageViewer::setReport(Report *report)
{
    if (m_report == report)
        return;
    // The old report is released before the new one is taken, so that it does not keep calling a
    // viewer that now belongs to another report.
    if (m_report && m_report->screen() == this)
        m_report->setScreen(nullptr);
    m_report = report;
    if (m_report)
        m_report->setScreen(this);
}

// Forgets the pointer without calling the report, which is going away. The document stays on show,
// since the viewer holds its own share of it.
void PageViewer::reportDestroyed()
{
    m_report = nullptr;
}

// Blocks print() until setDocument() or generationAborted() clears the flag. The previous document
// stays in place and can still be paged through meanwhile.
void PageViewer::generationStarted()
{
    m_busy = true;
}

// The document held before the run is still there, so the status goes back to its page position,
// or to empty text when there is none.
void PageViewer::generationAborted()
{
    m_busy = false;
    setStatus(m_document ? QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()) : QString());
}

void PageViewer::pageGenerated(int pageNumber)
{
    setStatus(QStringLiteral("Gerando página %1...").arg(pageNumber));
}

// Replaces the document and drops what referred to the old one: doors, highlight and matches are
// indices and boxes of its pages. The new document and page 0 are set before relayout(), which
// measures them.
void PageViewer::setDocument(std::shared_ptr<const Document> document)
{
    m_busy = false;
    m_document = std::move(document);
    m_current = 0;
    m_doors.clear();
    m_fieldPage = -1;
    m_field = -1;
    m_matches.clear();
    m_currentMatch = -1;
    // relayout() empties the cache only when the scale changes. A new document on the same paper
    // keeps the scale, and would otherwise appear with the old pages' images.
    clearCache();
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (m_document) {
        emit pageChanged(absolutePageNo());
        setStatus(QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    } else {
        setStatus(QString());
    }
}

void PageViewer::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged(text);
}

// ---- zoom and geometry -------------------------------------------------------------------

void PageViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    relayout();
}

void PageViewer::setZoomPercentage(int percent)
{
    // The lower bound keeps the scale above zero, which the division in doorAt() and the page size
    // rely on.
    m_percent = std::clamp(percent, 1, 1000);
    m_zoomMode = ZoomMode::Percentage;
    relayout();
}

// Compares the current scale with the screen's real-size scale. At 96 dpi on the 1200 dpi grid
// real size is 0.08 pixels per dot, so a fitted scale of 0.12 reads as 150.
int PageViewer::zoomPercentage() const
{
    const double natural = logicalDpiX() / kDotsPerInch;
    return natural > 0 ? int(std::lround(m_pixelsPerDot / natural * 100)) : 100;
}

double PageViewer::pixelsPerMm() const
{
    return m_pixelsPerDot * kDotsPerInch / kMmPerInch;
}

void PageViewer::setContinuous(bool on)
{
    m_continuous = on;
    relayout();
}

void PageViewer::setPageSpacing(int pixels)
{
    m_spacing = std::max(0, pixels);
    relayout();
}

// The colour is painted into the cached images, so they must be drawn again; the geometry does not
// change and needs no relayout().
void PageViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    clearCache();
    viewport()->update();
}

QSize PageViewer::pageSizePixels() const
{
    if (!m_document)
        return QSize();
    // Rounded to whole pixels and held to at least 1 in both directions, so that a tiny zoom still
    // gives a page that can be drawn and divided by.
    const QSizeF dots = m_document->paperSizeDots();
    return QSize(std::max(1, int(std::lround(dots.width() * m_pixelsPerDot))),
                 std::max(1, int(std::lround(dots.height() * m_pixelsPerDot))));
}

// Recomputes the scale and the scroll ranges. Needed after a change of zoom, spacing, page
// arrangement, document or viewport size.
void PageViewer::relayout()
{
    // Setting a range can show or hide the horizontal bar, which resizes the viewport and leads
    // back here through resizeEvent(). The flag stops that loop.
    if (m_relayouting)
        return;
    m_relayouting = true;
    const double old = m_pixelsPerDot;
    const double natural = logicalDpiX() / kDotsPerInch;
    const QSize view = viewport()->size();
    if (m_document) {
        const QSizeF paper = m_document->paperSizeDots();
        // The floor of 10 pixels keeps the fitted scale positive in a window smaller than its
        // margins. A view 1000 pixels wide with a spacing of 30 leaves 940 for the page.
        const double availW = std::max(10, view.width() - 2 * m_spacing);
        const double availH = std::max(10, view.height() - 2 * m_spacing);
        switch (m_zoomMode) {
        case ZoomMode::PageWidth:
            m_pixelsPerDot = availW / paper.width();
            break;
        case ZoomMode::WholePage:
            m_pixelsPerDot = std::min(availW / paper.width(), availH / paper.height());
            break;
        case ZoomMode::Percentage:
            m_pixelsPerDot = natural * m_percent / 100.0;
            break;
        }
    } else {
        m_pixelsPerDot = natural;
    }
    // Cached images were drawn at the old scale. The tolerance keeps rounding noise from throwing
    // away images that still match.
    if (std::abs(old - m_pixelsPerDot) > 1e-9)
        clearCache();

    const QSize page = pageSizePixels();
    const int pages = m_continuous ? pageCount() : (m_document ? 1 : 0);
    const int contentW = page.width() + 2 * m_spacing;
    // One gap above each page and one below the last: 3 pages of 1000 pixels with a spacing of 30
    // take 3 * 1000 + 4 * 30 = 3120.
    const int contentH = pages * page.height() + (pages + 1) * m_spacing;
    // Keep the same place of the document in view when the zoom changes.
    const double ratio = old > 0 ? m_pixelsPerDot / old : 1.0;
    // Read before setRange(), which clamps the bar's value to the new range and would lose the
    // position to scale.
    const int oldV = verticalScrollBar()->value();
    verticalScrollBar()->setRange(0, std::max(0, contentH - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, contentW - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    // An offset of 500 becomes 1000 when the scale doubles. On the first layout the old scale is
    // 0, the ratio is 1 and the bar is left alone.
    if (ratio != 1.0)
        verticalScrollBar()->setValue(int(std::lround(oldV * ratio)));
    m_relayouting = false;
    viewport()->update();
}

// Gives the page's place in viewport coordinates with the current scroll offset taken off, so the
// result is valid only until the next scroll or relayout(). When pages are shown singly, any page
// but the current one gives an empty rectangle, which callers use as the test for "not laid out".
QRect PageViewer::pageRect(int page) const
{
    if (!m_document || page < 1 || page > pageCount())
        return QRect();
    const QSize size = pageSizePixels();
    const int index = page - 1;
    if (!m_continuous && index != m_current)
        return QRect();
    const int slot = m_continuous ? index : 0;
    const int contentW = size.width() + 2 * m_spacing;
    // A page narrower than the view is centred, and one that is wider starts at the left gap and
    // follows the horizontal bar. A 600 pixel page in a 1000 pixel view starts at 200.
    const int x = std::max(m_spacing, (viewport()->width() - size.width()) / 2)
                  - (contentW > viewport()->width() ? horizontalScrollBar()->value() : 0);
    // The third page of a continuous column, 1000 pixels high with gaps of 30 and scrolled by
    // 1500, starts at 30 + 2 * 1030 - 1500 = 590.
    const int y = m_spacing + slot * (size.height() + m_spacing) - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

// ---- scroll bars -------------------------------------------------------------------------

int PageViewer::verticalPosition() const { return verticalScrollBar()->value(); }
void PageViewer::setVerticalPosition(int position) { verticalScrollBar()->setValue(position); }
int PageViewer::verticalIncrement() const { return verticalScrollBar()->singleStep(); }
// The bar's maximum is the content height less the view height, so adding the view back gives the
// content height, or the view height when everything fits.
int PageViewer::verticalRange() const { return verticalScrollBar()->maximum() + viewHeight(); }
int PageViewer::horizontalPosition() const { return horizontalScrollBar()->value(); }
void PageViewer::setHorizontalPosition(int position) { horizontalScrollBar()->setValue(position); }
int PageViewer::horizontalIncrement() const { return horizontalScrollBar()->singleStep(); }
int PageViewer::horizontalRange() const { return horizontalScrollBar()->maximum() + viewWidth(); }
int PageViewer::viewHeight() const { return viewport()->height(); }
int PageViewer::viewWidth() const { return viewport()->width(); }

// ---- navigation --------------------------------------------------------------------------

void PageViewer::showPage(int index, int position)
{
    if (!m_document || m_document->pageCount() == 0)
        return;
    index = std::clamp(index, 0, m_document->pageCount() - 1);
    // Compared before m_current is overwritten, so that pageChanged is emitted below only for a
    // real change.
    const bool changed = index != m_current;
    m_current = index;
    if (m_continuous) {
        const int pageH = pageSizePixels().height() + m_spacing;
        // With position 0 the view starts at the gap above the page, so its top edge stays
        // visible.
        verticalScrollBar()->setValue(index * pageH + position);
        m_current = index; // scrolling may have picked a neighbour
    } else {
        verticalScrollBar()->setValue(position);
    }
    viewport()->update();
    if (changed) {
        emit pageChanged(absolutePageNo());
        setStatus(QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    }
}

void PageViewer::firstPage() { showPage(0, 0); }
void PageViewer::lastPage() { showPage(pageCount() - 1, 0); }
void PageViewer::gotoPage(int page)
{
    // Numbers out of range are ignored here, whereas showPage() would clamp them to the first or
    // last page.
    if (page >= 1 && page <= pageCount())
        showPage(page - 1, 0);
}
void PageViewer::priorPage()
{
    if (m_current > 0)
        showPage(m_current - 1, 0);
}
void PageViewer::nextPage()
{
    if (m_current + 1 < pageCount())
        showPage(m_current + 1, 0);
}

void PageViewer::print()
{
    if (m_busy || !m_report)
        return;
    m_report->printDocument(m_document);
}

// In a continuous column the current page is the one found a third of the way down the view. With
// a view of 900 pixels, a step of 1030 and a scroll of 800, the probe is 1100 and page 2 is
// current, although the foot of page 1 is still in sight.
void PageViewer::updateCurrentFromScroll()
{
    if (!m_continuous || !m_document || pageCount() == 0)
        return;
    const int pageH = pageSizePixels().height() + m_spacing;
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    const int index = std::clamp(probe / std::max(1, pageH), 0, pageCount() - 1);
    if (index != m_current) {
        m_current = index;
        emit pageChanged(absolutePageNo());
        setStatus(QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    }
}

// No pixels are shifted: pageRect() reads the bars while painting, so a repaint of the whole
// viewport shows the new position.
void PageViewer::scrollContentsBy(int, int)
{
    updateCurrentFromScroll();
    viewport()->update();
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PageViewer::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    QScrollBar *v = verticalScrollBar();
    // Arrow and Enter keys on the numeric keypad carry the keypad modifier, which is masked out so
    // that they work like the others.
    if (m_fieldFilter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        static const std::map<int, FieldMove> moves{{Qt::Key_Left, FieldMove::Left}, {Qt::Key_Right, FieldMove::Right},
                                                    {Qt::Key_Up, FieldMove::Up}, {Qt::Key_Down, FieldMove::Down}};
        if (const auto move = moves.find(event->key()); move != moves.end()) {
            // A page without doors still scrolls.
            if (moveHighlight(move->second))
                return;
        } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_field >= 0) {
            emit fieldActivated(m_fieldPage + 1, m_field);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Home:
        if (ctrl) firstPage(); else v->setValue(0);
        return;
    case Qt::Key_End:
        if (ctrl) lastPage(); else v->setValue(v->maximum());
        return;
    case Qt::Key_PageDown:
        // At the foot of a single page the key turns to the next page; elsewhere it scrolls by one
        // view.
        if (!m_continuous && v->value() >= v->maximum() && m_current + 1 < pageCount())
            showPage(m_current + 1, 0);
        else
            v->setValue(v->value() + v->pageStep());
        return;
    case Qt::Key_PageUp:
        if (!m_continuous && v->value() <= 0 && m_current > 0) {
            showPage(m_current - 1, 0);
            // Going back enters the previous page at its foot, so that reading upwards goes on
            // without a jump. This must follow showPage(), which sets the bar to the top.
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - v->pageStep());
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// ---- doors -------------------------------------------------------------------------------

void PageViewer::setFieldFilter(FieldFilter filter)
{
    // Door lists come from the old filter, and the highlighted field may not be a door under the
    // new one, so both are dropped.
    m_fieldFilter = std::move(filter);
    m_doors.clear();
    clearCurrentField();
}

const std::vector<int> &PageViewer::doors(int pageIndex) const
{
    // Gives the early returns something lasting to refer to, since the method hands out a
    // reference.
    static const std::vector<int> none;
    if (!m_fieldFilter || !m_document || pageIndex < 0 || pageIndex >= pageCount())
        return none;
    // The filter is asked once per page and its answers are kept until the filter or the document
    // is replaced, so it should not depend on anything that changes in between.
    auto it = m_doors.find(pageIndex);
    if (it == m_doors.end()) {
        std::vector<int> found;
        const auto &fields = m_document->page(pageIndex).fields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (m_fieldFilter(*m_document, fields[i]))
                found.push_back(int(i));
        // Kept in reading order, which moveHighlight() relies on when it takes the front or the
        // back of the list as the first or last door.
        it = m_doors.emplace(pageIndex, m_document->page(pageIndex).readingOrder(&found)).first;
    }
    return it->second;
}

void PageViewer::setCurrentField(int page, int field)
{
    const std::vector<int> &open = doors(page - 1);
    // A field that is not a door is ignored, and the highlight stays where it was.
    if (std::find(open.begin(), open.end(), field) == open.end())
        return;
    if (page - 1 != m_current)
        showPage(page - 1, verticalScrollBar()->value());
    m_fieldPage = page - 1;
    m_field = field;
    ensureFieldVisible();
    viewport()->update();
}

void PageViewer::clearCurrentField()
{
    m_fieldPage = -1;
    m_field = -1;
    viewport()->update();
}

// Scales the field's box from dots to pixels and moves it to its page. At 0.08 pixels per dot a
// box 1200 dots from the paper's edge lies 96 pixels from the page's. Rounding goes outwards, so
// the box is not cut.
QRect PageViewer::fieldRect(int page, int field) const
{
    const QRect r = pageRect(page);
    // An empty page rectangle also stands for a missing document or a wrong page number, so the
    // test must come before m_document is used.
    if (r.isEmpty() || field < 0 || size_t(field) >= m_document->page(page - 1).fields().size())
        return QRect();
    const QRectF box = m_document->page(page - 1).fields()[size_t(field)].box();
    return QRectF(r.left() + box.left() * m_pixelsPerDot, r.top() + box.top() * m_pixelsPerDot,
                  box.width() * m_pixelsPerDot, box.height() * m_pixelsPerDot)
        .toAlignedRect();
}

std::pair<int, int> PageViewer::doorAt(const QPoint &viewportPoint) const
{
    if (!m_fieldFilter || !m_document || m_pixelsPerDot <= 0)
        return {0, -1};
    for (int page = 1; page <= pageCount(); ++page) {
        const QRect r = pageRect(page);
        if (r.isEmpty() || !r.contains(viewportPoint))
            continue;
        // The reverse of fieldRect(): pixels from the page's corner, divided by the scale, give
        // the dots in which fields are placed.
        const QPointF dots = QPointF(viewportPoint - r.topLeft()) / m_pixelsPerDot;
        const int field = m_document->page(page - 1).fieldAt(dots, &doors(page - 1));
        return field < 0 ? std::pair{0, -1} : std::pair{page, field};
    }
    return {0, -1};
}

bool PageViewer::moveHighlight(FieldMove move)
{
    if (!m_document || pageCount() == 0)
        return false;
    // The first move lights the first door of the page in view.
    if (m_field < 0 || m_fieldPage != m_current) {
        const std::vector<int> &open = doors(m_current);
        if (open.empty())
            return false;
        setCurrentField(m_current + 1, open.front());
        return true;
    }
    // Looks for a neighbouring door on the same page first; a negative result means that there is
    // none in that direction.
    const int landed = m_document->page(m_fieldPage).movedField(m_field, move, &doors(m_fieldPage));
    if (landed >= 0) {
        setCurrentField(m_fieldPage + 1, landed);
        return true;
    }
    // Past the page's last door the walk goes on with the next page's first, and back.
    const bool forward = move == FieldMove::Right || move == FieldMove::Down;
    // Pages without doors are passed over, and running out of pages returns false, which lets the
    // key scroll instead.
    for (int page = m_fieldPage + (forward ? 1 : -1); page >= 0 && page < pageCount(); page += forward ? 1 : -1) {
        const std::vector<int> &open = doors(page);
        if (open.empty())
            continue;
        showPage(page, forward ? 0 : verticalScrollBar()->maximum());
        setCurrentField(page + 1, forward ? open.front() : open.back());
        return true;
    }
    return false;
}

void PageViewer::ensureFieldVisible()
{
    ensureVisible(fieldRect(m_fieldPage + 1, m_field));
}

// Scrolls just far enough to bring a viewport rectangle into sight, plus a margin. With the view's
// bottom at 799 and the rectangle's at 850, the bar moves by 850 - 799 + 24 = 75. The top and left
// edges are tested first and win when the rectangle is larger than the view.
void PageViewer::ensureVisible(const QRect &r)
{
    if (r.isEmpty())
        return;
    const QRect view = viewport()->rect();
    const int margin = 24;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    if (r.top() < view.top())
        v->setValue(v->value() + r.top() - view.top() - margin);
    else if (r.bottom() > view.bottom())
        v->setValue(v->value() + r.bottom() - view.bottom() + margin);
    if (r.left() < view.left())
        h->setValue(h->value() + r.left() - view.left() - margin);
    else if (r.right() > view.right())
        h->setValue(h->value() + r.right() - view.right() + margin);
}

void PageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const auto [page, field] = doorAt(event->position().toPoint());
        if (field >= 0)
            setCurrentField(page, field);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PageViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const auto [page, field] = doorAt(event->position().toPoint());
        if (field >= 0) {
            // The door is highlighted before the signal goes out, so a slot that asks for the
            // current field gets the one that was opened.
            setCurrentField(page, field);
            emit fieldActivated(page, field);
            return;
        }
    }
    // A double-click beside the values is the viewer's too: it opens nothing and goes no further.
    event->accept();
}

void PageViewer::mouseMoveEvent(QMouseEvent *event)
{
    const bool overDoor = doorAt(event->position().toPoint()).second >= 0;
    if (overDoor)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PageViewer::paintHighlight(QPainter &painter)
{
    const QRect r = fieldRect(m_fieldPage + 1, m_field);
    if (r.isEmpty())
        return;
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(60);
    painter.fillRect(r.adjusted(-2, -1, 2, 1), fill);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(-2, -1, 2, 1));
}

// ---- text found ------------------------------------------------------------------------

void PageViewer::setTextMatches(std::vector<TextMatch> matches)
{
    m_matches = std::move(matches);
    m_currentMatch = -1;
    viewport()->update();
}

void PageViewer::setCurrentTextMatch(int index)
{
    m_currentMatch = index >= 0 && size_t(index) < m_matches.size() ? index : -1;
    if (m_currentMatch >= 0) {
        const TextMatch &m = m_matches[size_t(m_currentMatch)];
        // The page is shown before the rectangle is asked for, since a page that is not laid out
        // has none to scroll to.
        if (m.page != m_current)
            showPage(m.page, 0);
        ensureVisible(textMatchRect(m_currentMatch));
    }
    viewport()->update();
}

QRect PageViewer::textMatchRect(int index) const
{
    if (index < 0 || size_t(index) >= m_matches.size())
        return QRect();
    const TextMatch &m = m_matches[size_t(index)];
    const QRect r = pageRect(m.page + 1);
    if (r.isEmpty())
        return QRect();
    return QRectF(r.left() + m.box.left() * m_pixelsPerDot, r.top() + m.box.top() * m_pixelsPerDot,
                  m.box.width() * m_pixelsPerDot, m.box.height() * m_pixelsPerDot)
        .toAlignedRect();
}

void PageViewer::paintTextMatches(QPainter &painter)
{
    // Over the page's own picture, so the cached images stay those of the pages alone; the
    // colour multiplies, as a marker pen does, so the text under it stays black.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QRect visible = viewport()->rect();
    for (size_t i = 0; i < m_matches.size(); ++i) {
        const QRect r = textMatchRect(int(i));
        if (r.isEmpty() || !r.intersects(visible))
            continue;
        painter.fillRect(r.adjusted(-1, 0, 1, 0), int(i) == m_currentMatch ? QColor(255, 150, 50) : QColor(255, 235, 80));
    }
    painter.restore();
    // Drawn after restore(), so the outline has its plain colour instead of being multiplied. With
    // no current match the index is -1 and the rectangle is empty.
    if (const QRect r = textMatchRect(m_currentMatch); !r.isEmpty()) {
        painter.setPen(QPen(QColor(200, 90, 0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-2, -1, 1, 0));
    }
}

// ---- painting ----------------------------------------------------------------------------

const QImage &PageViewer::pageImage(int index)
{
    // Cached pages move to the front of m_lru, which keeps the order of use that trimCache()
    // follows.
    auto it = m_cache.find(index);
    if (it != m_cache.end()) {
        m_lru.remove(index);
        m_lru.push_front(index);
        return it->second;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize size = pageSizePixels();
    // Sized in device pixels and rounded up: 801 logical pixels at a ratio of 1.5 need 1202. With
    // the ratio set on the image, painting goes on in logical pixels.
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(m_pageColor);
    {
        // The painter must have ended before the image is moved into the cache, hence the block of
        // its own.
        QPainter p(&image);
        paintPage(p, *m_document, index, m_pixelsPerDot);
    }
    ++m_renderCount;
    m_lru.push_front(index);
    const QImage &stored = m_cache.emplace(index, std::move(image)).first->second;
    trimCache();
    return m_cache.find(index) != m_cache.end() ? m_cache.at(index) : stored;
}

void PageViewer::clearCache()
{
    m_cache.clear();
    m_lru.clear();
}

// Drops the least recently used images until the total is within the limit. A page of 1000 by 1414
// pixels takes 4 bytes a pixel, about 5.7 million, so the default limit holds 23 of them.
void PageViewer::trimCache()
{
    qint64 bytes = 0;
    for (const auto &[index, image] : m_cache)
        bytes += image.sizeInBytes();
    // The most recent page always stays.
    while (bytes > m_cacheLimit && m_lru.size() > 1) {
        const int victim = m_lru.back();
        m_lru.pop_back();
        auto it = m_cache.find(victim);
        if (it != m_cache.end()) {
            bytes -= it->second.sizeInBytes();
            m_cache.erase(it);
        }
    }
}

void PageViewer::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_document || m_document->pageCount() == 0)
        return;
    const QRect visible = viewport()->rect();
    auto drawOne = [&](int index) {
        const QRect r = pageRect(index + 1);
        if (r.isEmpty() || !r.intersects(visible))
            return;
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
        painter.drawImage(r.topLeft(), pageImage(index));
        painter.setPen(QColor(0, 0, 0, 120));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    if (m_continuous) {
        const int pageH = pageSizePixels().height() + m_spacing;
        // Skips the pages scrolled past. With a scroll of 1500, a gap of 30 and a step of 1030 the
        // loop starts at index 1, and it ends at the first page below the view.
        const int first = std::max(0, (verticalScrollBar()->value() - m_spacing) / std::max(1, pageH));
        for (int i = first; i < pageCount(); ++i) {
            const QRect r = pageRect(i + 1);
            if (r.top() > visible.bottom())
                break;
            drawOne(i);
        }
    } else {
        drawOne(m_current);
    }
    if (!m_matches.empty())
        paintTextMatches(painter);
    if (m_field >= 0)
        paintHighlight(painter);
}

} // namespace platform::report
