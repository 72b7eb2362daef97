#include "platform/report/pageviewer.h"

#include "platform/report/output.h"
#include "platform/report/units.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace korva::report {

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The vertical bar stays, so that fitting the page width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

PageViewer::~PageViewer()
{
    if (m_report && m_report->screen() == this)
        m_report->setScreen(nullptr);
}

void PageViewer::setReport(Report *report)
{
    if (m_report == report)
        return;
    if (m_report && m_report->screen() == this)
        m_report->setScreen(nullptr);
    m_report = report;
    if (m_report)
        m_report->setScreen(this);
}

void PageViewer::reportDestroyed()
{
    m_report = nullptr;
}

void PageViewer::generationStarted()
{
    m_busy = true;
}

void PageViewer::generationAborted()
{
    m_busy = false;
    setStatus(m_document ? QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()) : QString());
}

void PageViewer::pageGenerated(int pageNumber)
{
    setStatus(QStringLiteral("Gerando página %1...").arg(pageNumber));
}

void PageViewer::setDocument(std::shared_ptr<const Document> document)
{
    m_busy = false;
    m_document = std::move(document);
    m_current = 0;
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
    m_percent = std::clamp(percent, 1, 1000);
    m_zoomMode = ZoomMode::Percentage;
    relayout();
}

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
    const QSizeF dots = m_document->paperSizeDots();
    return QSize(std::max(1, int(std::lround(dots.width() * m_pixelsPerDot))),
                 std::max(1, int(std::lround(dots.height() * m_pixelsPerDot))));
}

void PageViewer::relayout()
{
    if (m_relayouting)
        return;
    m_relayouting = true;
    const double old = m_pixelsPerDot;
    const double natural = logicalDpiX() / kDotsPerInch;
    const QSize view = viewport()->size();
    if (m_document) {
        const QSizeF paper = m_document->paperSizeDots();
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
    if (std::abs(old - m_pixelsPerDot) > 1e-9)
        clearCache();

    const QSize page = pageSizePixels();
    const int pages = m_continuous ? pageCount() : (m_document ? 1 : 0);
    const int contentW = page.width() + 2 * m_spacing;
    const int contentH = pages * page.height() + (pages + 1) * m_spacing;
    // Keep the same place of the document in view when the zoom changes.
    const double ratio = old > 0 ? m_pixelsPerDot / old : 1.0;
    const int oldV = verticalScrollBar()->value();
    verticalScrollBar()->setRange(0, std::max(0, contentH - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, contentW - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    if (ratio != 1.0)
        verticalScrollBar()->setValue(int(std::lround(oldV * ratio)));
    m_relayouting = false;
    viewport()->update();
}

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
    const int x = std::max(m_spacing, (viewport()->width() - size.width()) / 2)
                  - (contentW > viewport()->width() ? horizontalScrollBar()->value() : 0);
    const int y = m_spacing + slot * (size.height() + m_spacing) - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

// ---- scroll bars -------------------------------------------------------------------------

int PageViewer::verticalPosition() const { return verticalScrollBar()->value(); }
void PageViewer::setVerticalPosition(int position) { verticalScrollBar()->setValue(position); }
int PageViewer::verticalIncrement() const { return verticalScrollBar()->singleStep(); }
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
    const bool changed = index != m_current;
    m_current = index;
    if (m_continuous) {
        const int pageH = pageSizePixels().height() + m_spacing;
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
    switch (event->key()) {
    case Qt::Key_Home:
        if (ctrl) firstPage(); else v->setValue(0);
        return;
    case Qt::Key_End:
        if (ctrl) lastPage(); else v->setValue(v->maximum());
        return;
    case Qt::Key_PageDown:
        if (!m_continuous && v->value() >= v->maximum() && m_current + 1 < pageCount())
            showPage(m_current + 1, 0);
        else
            v->setValue(v->value() + v->pageStep());
        return;
    case Qt::Key_PageUp:
        if (!m_continuous && v->value() <= 0 && m_current > 0) {
            showPage(m_current - 1, 0);
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - v->pageStep());
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// ---- painting ----------------------------------------------------------------------------

const QImage &PageViewer::pageImage(int index)
{
    auto it = m_cache.find(index);
    if (it != m_cache.end()) {
        m_lru.remove(index);
        m_lru.push_front(index);
        return it->second;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize size = pageSizePixels();
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(m_pageColor);
    {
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
}

} // namespace korva::report
