#pragma once
// The "Screen" device: a page viewer widget. It paints only the pages in sight and keeps the
// pages it rendered in a cache until the zoom or the document changes.
//
//     PageViewer *viewer = new PageViewer(window);
//     viewer->setReport(&report);            // the report's Screen device now fills this viewer
//     report.setDevice(Device::Screen);
//     report.print();                        // generates; the viewer shows page 1
//     connect(viewer, &PageViewer::pageChanged, ...);   // absolute page number
//     connect(viewer, &PageViewer::statusChanged, ...); // "Gerando página 3...", "Página 2 de 10"
//
// Printed values may be made doors: given a filter that says which printed fields open
// something, the viewer shows a pointing hand over them, a double-click opens one, the arrow
// keys move a highlight over them (in reading order, across pages) and Enter opens the
// highlighted one; each opening is the signal fieldActivated.

#include "platform/report/report.h"
#include "platform/report/textfind.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace platform::report {

class PageViewer : public QAbstractScrollArea, public ScreenTarget {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };
    Q_ENUM(ZoomMode)

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    // Attaches the viewer to a report's Screen device (nullptr detaches).
    void setReport(Report *report);
    Report *report() const { return m_report; }
    std::shared_ptr<const Document> document() const { return m_document; }

    int absolutePageNo() const { return m_document ? m_current + 1 : 0; }
    int pageCount() const { return m_document ? m_document->pageCount() : 0; }
    bool isBusy() const { return m_busy; }
    QString statusText() const { return m_status; }

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // The zoom as a percentage of the page's real size (also in the other modes).
    int zoomPercentage() const;
    void setZoomPercentage(int percent);
    // Screen pixels per millimetre of paper.
    double pixelsPerMm() const;

    // One page at a time (the default: Page Down at the foot of a page moves to the next), or
    // all pages one below the other.
    bool continuous() const { return m_continuous; }
    void setContinuous(bool on);

    // Scroll bars as the preview window handles them (pixels). Range is the content size, never
    // less than the view, so that "range - view height" is the last position.
    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalIncrement() const;
    int verticalRange() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalIncrement() const;
    int horizontalRange() const;
    int viewHeight() const;
    int viewWidth() const;

    int pageSpacing() const { return m_spacing; }
    void setPageSpacing(int pixels);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);

    // Pages rasterised so far (a cached page is not rendered again); for tests and tuning.
    int renderCount() const { return m_renderCount; }
    void setCacheLimit(qint64 bytes) { m_cacheLimit = bytes; trimCache(); }
    // Where page `page` (1-based) lies in the viewport; empty when not laid out.
    QRect pageRect(int page) const;

    // Which printed fields open something; none (the default) makes no field a door and leaves
    // the arrow keys to scrolling.
    using FieldFilter = std::function<bool(const Document &, const FieldPlacement &)>;
    void setFieldFilter(FieldFilter filter);
    bool hasFieldFilter() const { return bool(m_fieldFilter); }
    // The doors of a page (0-based), as indices into its fields.
    const std::vector<int> &doors(int pageIndex) const;
    // The highlighted door: its page (1-based) and its index among the page's fields; page 0
    // when none.
    int currentFieldPage() const { return m_fieldPage + 1; }
    int currentField() const { return m_field; }
    void setCurrentField(int page, int field);
    void clearCurrentField();
    // Where a field's box lies in the viewport; empty when its page is not laid out.
    QRect fieldRect(int page, int field) const;
    // The door under a point of the viewport: page (1-based) and field index, or {0, -1}.
    std::pair<int, int> doorAt(const QPoint &viewportPoint) const;
    // Moves the highlight as the arrow keys do; false when there is nowhere to go.
    bool moveHighlight(FieldMove move);

    // Text a find found: every match is marked on its page, the current one more strongly and
    // kept in view (its page shown, the view scrolled to it). A new document drops them.
    void setTextMatches(std::vector<TextMatch> matches);
    const std::vector<TextMatch> &textMatches() const { return m_matches; }
    // -1 for none; an index out of range is none too.
    void setCurrentTextMatch(int index);
    int currentTextMatch() const { return m_currentMatch; }
    // Where a match lies in the viewport; empty when its page is not laid out.
    QRect textMatchRect(int index) const;

    // ScreenTarget
    void generationStarted() override;
    void pageGenerated(int pageNumber) override;
    void setDocument(std::shared_ptr<const Document> document) override;
    void generationAborted() override;
    void reportDestroyed() override;

public slots:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);
    // Prints the pages shown on the printer, with the report's print dialog setting. Nothing
    // while generating. Throws ReportError on failure.
    void print();

signals:
    void pageChanged(int page);
    // A door was opened (double-click, or Enter on the highlight): its page (1-based) and its
    // index among the page's fields.
    void fieldActivated(int page, int field);
    void statusChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QSize pageSizePixels() const;
    void relayout();
    void setStatus(const QString &text);
    void showPage(int index, int verticalPosition);
    void updateCurrentFromScroll();
    const QImage &pageImage(int index);
    void clearCache();
    void trimCache();
    void ensureFieldVisible();
    void paintHighlight(QPainter &painter);
    void paintTextMatches(QPainter &painter);
    void ensureVisible(const QRect &r);

    Report *m_report = nullptr;
    std::shared_ptr<const Document> m_document;
    int m_current = 0;
    bool m_busy = false;
    QString m_status;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    double m_pixelsPerDot = 0;
    bool m_continuous = false;
    int m_spacing = 30;
    QColor m_pageColor = Qt::white;
    int m_renderCount = 0;
    qint64 m_cacheLimit = 128ll * 1024 * 1024;
    std::map<int, QImage> m_cache;
    std::list<int> m_lru;
    bool m_relayouting = false;
    FieldFilter m_fieldFilter;
    mutable std::map<int, std::vector<int>> m_doors; // by page index, computed when first asked
    int m_fieldPage = -1;
    int m_field = -1;
    std::vector<TextMatch> m_matches;
    int m_currentMatch = -1;
};

} // namespace platform::report
