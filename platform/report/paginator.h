#pragma once
// Lays a report out into pages of drawing primitives. Paints nothing: every page break, group
// header repeat, keep-together decision and sum is made here, once, for all devices.
//
// The rules:
// - a band that does not fit above the page footer moves to the next page (a band taller than
//   an empty page prints there anyway; its multi-line fields continue on the following pages);
// - on each new page: the page header, then the headers of the open groups that repeat, from
//   the outermost report to the innermost sub-report;
// - a keep-together group header moves to the next page unless it fits with the inner headers
//   and the first detail line that follow it;
// - a list that asks for it (ReportBody::setRowsWithTotal) never leaves a footer or its summary
//   on a page with fewer than that many of the rows it closes;
// - sums run over their group or over the whole report or list, never over a page;
// - the page footer sits at the foot of every page.

#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QFontMetricsF>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::report {

class Paginator {
public:
    explicit Paginator(Report &report);
    ~Paginator();
    Paginator(const Paginator &) = delete;
    Paginator &operator=(const Paginator &) = delete;

    // Called each time a page is begun, with its number (1-based).
    void setPageStarted(std::function<void(int)> callback) { m_pageStarted = std::move(callback); }
    std::shared_ptr<Document> run();

    // Text measurement on the 1200 dpi grid, shared with tests.
    struct FontInfo {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        double ascent = 0;
        double lineSpacing = 0;
        float advance[256];
        double width(QStringView text);
    };
    static QFont makeFont(const Font &font);
    static std::unique_ptr<FontInfo> makeFontInfo(const QFont &font);
    static QStringList wrapText(const QString &text, double widthDots, FontInfo &font);
    // The part of a single line that fits `widthDots`, cut at a character; with `elide` the
    // cut leaves room for "…", which ends it.
    static QString fitText(const QString &text, double widthDots, FontInfo &font, bool elide);

private:
    struct BodyRun;
    struct Slot {            // an element's place in a band being laid out
        Element *element;
        double top, height;  // dots from the band's top
        QStringList lines;   // wrapped text, measured before placing
        bool measured = false;
    };

    void newPage();
    void finishPage();
    bool isFresh() const { return m_y <= m_freshY + 0.01; }
    bool fits(double h) const { return m_y + h <= m_limit + 0.01; }

    void runBody(ReportBody &body, double xOrigin, double width);
    void printBand(Band *band, BodyRun &run, bool hook = true, bool mayBreak = true, bool reprint = false);
    void printContainerBand(Band *band, BodyRun &run);
    void printGroupHeader(int g, BodyRun &run);
    double measure(Band *band, BodyRun &run, std::vector<Slot> &parts);
    double staticHeight(Band *band) const;
    void emitBand(Band *band, BodyRun &run, std::vector<Slot> &parts, double top, double height,
                  bool reprint);
    void emitElement(Slot &slot, BodyRun &run, double x, double y, double bandWidth);
    void emitText(TextElement &el, const QString &text, double x, double y, double w, double h,
                  const QStringList *lines = nullptr);
    void record(Band *band, const BodyRun &run, double top, double height, bool reprint);

    QString fieldText(DataField &field, BodyRun &run);
    QString calcText(Calc &calc);
    QString systemText(SystemVariable &var, bool *deferred);
    int fontIndex(TextElement &el);
    int fontIndex(const Font &font);
    int penIndex(const QColor &color, double widthDots, Qt::PenStyle style);
    int fillIndex(const QColor &fill, int border);
    int imageIndex(const QImage &image);
    void appendText(const QString &text, Primitive &p);
    void recordField(DataField &field, BodyRun &run, double x, double y, double w, double h);
    int nameIndex(std::vector<QString> &names, std::unordered_map<QString, int> &keys, const QString &name);
    void accumulate(BodyRun &run);
    void resetSources(ReportBody &body);

    Report &m_report;
    std::shared_ptr<Document> m_doc;
    std::function<void(int)> m_pageStarted;
    unsigned m_generation = 0;
    QLocale m_locale;

    Page *m_page = nullptr;
    int m_pageNo = 0;
    double m_y = 0, m_limit = 0, m_freshY = 0;
    double m_paperH = 0, m_left = 0, m_top = 0, m_bottom = 0, m_printableW = 0;
    bool m_inPageBand = false;
    std::vector<BodyRun *> m_stack;
    BodyRun *m_mainRun = nullptr;

    std::vector<std::unique_ptr<FontInfo>> m_fonts;
    std::unordered_map<QString, int> m_fontKeys;
    std::unordered_map<QString, int> m_penKeys;
    std::unordered_map<QString, int> m_fillKeys;
    std::unordered_map<qint64, int> m_imageKeys;
    std::unordered_map<QString, int> m_sourceKeys;
    std::unordered_map<QString, int> m_fieldKeys;

    struct Deferred { int page; size_t item; SystemVariable *var; double left, width; };
    std::vector<Deferred> m_deferred;
    std::vector<Slot> m_scratch;
};

} // namespace platform::report
