#pragma once
// Bands, groups and the body of a report or sub-report.

#include "platform/report/elements.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::report {

class Report;

enum class BandKind { PageHeader, Title, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    Band(BandKind kind, ReportBody *body, Group *group = nullptr);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind kind() const { return m_kind; }
    ReportBody *body() const { return m_body; }
    Group *group() const { return m_group; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    Length height() const { return m_height; }
    void setHeight(Length h) { m_height = h; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // A growing band stretches with its multi-line fields; a band with sub-reports always grows.
    bool isGrowing() const { return m_growing; }
    void setGrowing(bool on) { m_growing = on; }
    // The band starts a page of its own (a page already begun, with nothing on it yet, will do).
    bool startsNewPage() const { return m_startsNewPage; }
    void setStartsNewPage(bool on) { m_startsNewPage = on; }
    // Every second detail line gets this background across the band (invalid: none).
    QColor alternateRowColor() const { return m_alternateColor; }
    void setAlternateRowColor(const QColor &c) { m_alternateColor = c; }

    // Runs each time before the band is laid out; may change visibility, height, captions.
    void setBeforePrint(std::function<void()> hook) { m_beforePrint = std::move(hook); }
    const std::function<void()> &beforePrint() const { return m_beforePrint; }

    // Elements, in drawing order. Rectangles are QRectF(left, top, width, height) in mm.
    template <class T> T *add(std::unique_ptr<T> element)
    {
        T *raw = element.get();
        adopt(std::move(element));
        return raw;
    }
    Label *addLabel(const QString &text, const QRectF &mmRect, const Font &font = {},
                    Qt::Alignment alignment = Qt::AlignLeft);
    DataField *addField(const QString &field, const QRectF &mmRect, const Font &font = {},
                        Qt::Alignment alignment = Qt::AlignLeft, const QString &displayFormat = {});
    Calc *addSum(const QString &field, const QRectF &mmRect, const Font &font = {},
                 Qt::Alignment alignment = Qt::AlignRight, const QString &displayFormat = {},
                 Group *resetGroup = nullptr);
    // A horizontal rule along the top of mmRect, or a vertical one along its left edge.
    Line *addLine(const QRectF &mmRect, Qt::Orientation orientation = Qt::Horizontal,
                  double weightPt = 0.75, Qt::PenStyle style = Qt::SolidLine);
    Shape *addRect(const QRectF &mmRect, const QColor &fill, bool border = false);
    Image *addImage(const QRectF &mmRect, const QImage &image = {});
    CheckBox *addCheckBox(const QRectF &mmRect, bool checked = false);
    SystemVariable *addSystemVariable(SystemVariable::Variable variable, const QRectF &mmRect,
                                      const Font &font = {}, Qt::Alignment alignment = Qt::AlignLeft);
    // Top and height in the band; the sub-report spans the band's width unless set otherwise.
    SubReport *addSubReport(Length top, Length height = mm(5));

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // Removes every element, for a band drawn anew for each report run; never while the report
    // is being laid out.
    void clearElements() { m_elements.clear(); }
    Element *findElement(const QString &name) const;
    bool hasSubReports() const;

private:
    void adopt(std::unique_ptr<Element> element);

    BandKind m_kind;
    ReportBody *m_body;
    Group *m_group;
    QString m_name;
    Length m_height;
    bool m_visible = true;
    bool m_growing = false;
    bool m_startsNewPage = false;
    QColor m_alternateColor;
    std::function<void()> m_beforePrint;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A group of rows: header before its first row, footer after its last. Without a break field
// (or with a field the data does not have) it never breaks and encloses the whole list.
class Group {
public:
    Group(ReportBody *body, const QString &breakField);
    ~Group();

    ReportBody *body() const { return m_body; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &breakField() const { return m_breakField; }
    void setBreakField(const QString &field) { m_breakField = field; }

    // The header is never left alone at the foot of a page: it moves to the next page unless
    // it fits together with the first line that follows it.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }
    // The header prints again at the top of every further page the group runs onto.
    bool reprintHeaderOnNewPage() const { return m_reprint; }
    void setReprintHeaderOnNewPage(bool on) { m_reprint = on; }
    // Each group starts on a new page (not for the first group of a list).
    bool newPage() const { return m_newPage; }
    void setNewPage(bool on) { m_newPage = on; }

    Band *header() { return m_header.get(); }
    Band *footer() { return m_footer.get(); }
    const Band *header() const { return m_header.get(); }
    const Band *footer() const { return m_footer.get(); }

private:
    ReportBody *m_body;
    QString m_name;
    QString m_breakField;
    bool m_keepTogether = false;
    bool m_reprint = false;
    bool m_newPage = false;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

// What the main report and every sub-report have: data, groups, title, detail, summary.
class ReportBody {
public:
    explicit ReportBody(SubReport *owner = nullptr);
    virtual ~ReportBody();
    ReportBody(const ReportBody &) = delete;
    ReportBody &operator=(const ReportBody &) = delete;

    SubReport *owner() const { return m_owner; }

    // Without a data source the detail band prints once.
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source) { m_source = source; }
    // A list without rows prints nothing unless asked (then its bands print once, no detail).
    bool printWhenEmpty() const { return m_printWhenEmpty; }
    void setPrintWhenEmpty(bool on) { m_printWhenEmpty = on; }
    // A total never stands on a page with fewer than this many of the rows it closes: when the
    // last rows before a group footer (or the list's summary) would not fit on the page together
    // with it, they move with it to the next one. 0, the default, leaves the breaks where the
    // rows fall.
    int rowsWithTotal() const { return m_rowsWithTotal; }
    void setRowsWithTotal(int rows) { m_rowsWithTotal = rows; }

    Band *title() { return m_title.get(); }
    Band *detail() { return m_detail.get(); }
    Band *summary() { return m_summary.get(); }

    // Groups nest in the order they are added: the first is the outermost.
    Group *addGroup(const QString &breakField = {});
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    Group *group(int index) const { return m_groups.at(size_t(index)).get(); }

    // Searches this body, its sub-reports too (and for the main report its page bands).
    Element *findElement(const QString &name) const;
    Band *findBand(const QString &name) const;
    template <class T> T *find(const QString &name) const { return dynamic_cast<T *>(findElement(name)); }

protected:
    virtual void collectBands(std::vector<Band *> &out) const;

private:
    SubReport *m_owner;
    DataSource *m_source = nullptr;
    bool m_printWhenEmpty = false;
    int m_rowsWithTotal = 0;
    std::unique_ptr<Band> m_title;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::vector<std::unique_ptr<Group>> m_groups;
};

} // namespace platform::report
