#pragma once
// The elements a band holds. Positions are relative to the band (a sub-report's elements to the
// sub-report), set in millimetres or inches through Length. Every property may change between
// two generations and inside before-print hooks while a report is generated.

#include "platform/report/format.h"
#include "platform/report/units.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace platform::report {

class Band;
class DataSource;
class Group;
class ReportBody;
class Paginator;

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    static Font arial(double pt, bool bold = false, bool italic = false)
    {
        Font f;
        f.pointSize = pt;
        f.bold = bold;
        f.italic = italic;
        return f;
    }
    Font withBold(bool on = true) const { Font f = *this; f.bold = on; return f; }
    Font withItalic(bool on = true) const { Font f = *this; f.italic = on; return f; }
    Font withColor(const QColor &c) const { Font f = *this; f.color = c; return f; }
    Font withSize(double pt) const { Font f = *this; f.pointSize = pt; return f; }
    bool operator==(const Font &) const = default;
};

enum class ElementKind { Label, DataField, Calc, Line, Shape, Image, CheckBox, SystemVariable, SubReport };

class Element {
public:
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    ElementKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Band *band() const { return m_band; }

    Length left() const { return m_left; }
    Length top() const { return m_top; }
    Length width() const { return m_width; }
    Length height() const { return m_height; }
    void setLeft(Length v) { m_left = v; }
    void setTop(Length v) { m_top = v; }
    void setWidth(Length v) { m_width = v; }
    void setHeight(Length v) { m_height = v; }
    void setGeometry(Length left, Length top, Length width, Length height);
    // The same in millimetres: QRectF(left, top, width, height).
    void setRectMm(const QRectF &mmRect);
    QRectF rectMm() const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // A stretching element (sub-report, multi-line field) placed below another stretching
    // element of the same band keeps its design distance to that element's actual end.
    Element *shiftRelativeTo() const { return m_shiftRelativeTo; }
    void setShiftRelativeTo(Element *other) { m_shiftRelativeTo = other; }

protected:
    explicit Element(ElementKind kind) : m_kind(kind) {}

private:
    friend class Band;
    friend class Paginator;
    ElementKind m_kind;
    QString m_name;
    Band *m_band = nullptr;
    Length m_left, m_top, m_width, m_height;
    bool m_visible = true;
    Element *m_shiftRelativeTo = nullptr;
    // Per-generation caches of the engine.
    int m_fontIndex = -1;
    unsigned m_fontCacheVersion = 0;
    unsigned m_cacheGeneration = 0;
};

class TextElement : public Element {
public:
    const Font &font() const { return m_font; }
    void setFont(const Font &font) { m_font = font; ++m_fontVersion; }
    unsigned fontVersion() const { return m_fontVersion; }
    // How wide `text` prints in this element's font, in dots of the 1200 dpi grid (the unit of
    // width()), as the engine measures it when it lays the page out.
    double textWidth(const QString &text) const;
    // Horizontal alignment inside the element: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a & Qt::AlignHorizontal_Mask; }
    // Multi-line text: wraps at the element's width and, in a growing band, stretches it.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // A single-line text wider than its box runs over the box's edge (Visible), is cut at the
    // last character that fits (Clip), is cut where "…" still fits after it (Elide), or prints
    // in a smaller size that fits, on the same baseline, down to half its own and elided below
    // that (Shrink: a number or a key keeps every digit).
    enum class Overflow { Visible, Clip, Elide, Shrink };
    Overflow overflow() const { return m_overflow; }
    void setOverflow(Overflow overflow) { m_overflow = overflow; }
    // Last-minute change of the printed text (the original designer's OnGetText).
    void setOnGetText(std::function<void(QString &)> hook) { m_onGetText = std::move(hook); }
    const std::function<void(QString &)> &onGetText() const { return m_onGetText; }

protected:
    using Element::Element;

private:
    Font m_font;
    unsigned m_fontVersion = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_wordWrap = false;
    Overflow m_overflow = Overflow::Visible;
    std::function<void(QString &)> m_onGetText;
};

class Label : public TextElement {
public:
    Label() : TextElement(ElementKind::Label) {}
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

private:
    QString m_text;
};

// A field of a data source. Without a source of its own it reads the data of the report or
// sub-report whose band holds it.
class DataField : public TextElement {
public:
    DataField() : TextElement(ElementKind::DataField) {}
    const QString &field() const { return m_field; }
    void setField(const QString &field) { m_field = field; m_cachedSource = nullptr; }
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source) { m_source = source; m_cachedSource = nullptr; }
    const QString &displayFormat() const { return m_format.source(); }
    void setDisplayFormat(const QString &format) { m_format = NumberFormat(format); }
    const NumberFormat &numberFormat() const { return m_format; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { m_blankWhenZero = on; }
    // Prints only when the text differs from the one on the line above (on the same page).
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool on) { m_suppressRepeated = on; }
    // Number text (PostgreSQL numeric) with an empty format prints as a plain number.
    bool isNumeric() const { return m_numeric; }
    void setNumeric(bool on) { m_numeric = on; }

private:
    friend class Paginator;
    QString m_field;
    DataSource *m_source = nullptr;
    NumberFormat m_format;
    bool m_blankWhenZero = false;
    bool m_suppressRepeated = false;
    bool m_numeric = false;
    DataSource *m_cachedSource = nullptr;
    int m_cachedColumn = -1;
    QString m_lastText;
    int m_lastPage = -1;
};

enum class CalcType { Sum, Count };

// A sum (or count) of a field over the rows of a group, or over the whole report or list
// when no group is given. It reads the data of the report or sub-report whose band holds it.
class Calc : public TextElement {
public:
    Calc() : TextElement(ElementKind::Calc) {}
    const QString &field() const { return m_field; }
    void setField(const QString &field) { m_field = field; m_cachedSource = nullptr; }
    CalcType calcType() const { return m_type; }
    void setCalcType(CalcType t) { m_type = t; }
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *group) { m_resetGroup = group; }
    const QString &displayFormat() const { return m_format.source(); }
    void setDisplayFormat(const QString &format) { m_format = NumberFormat(format); }
    const NumberFormat &numberFormat() const { return m_format; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { m_blankWhenZero = on; }
    // The value accumulated so far in the current generation.
    double value() const { return m_type == CalcType::Count ? double(m_count) : m_sum; }

private:
    friend class Paginator;
    QString m_field;
    CalcType m_type = CalcType::Sum;
    Group *m_resetGroup = nullptr;
    NumberFormat m_format;
    bool m_blankWhenZero = false;
    double m_sum = 0.0;
    long long m_count = 0;
    DataSource *m_cachedSource = nullptr;
    int m_cachedColumn = -1;
};

// A rule along the top edge (horizontal) or the left edge (vertical) of its box.
class Line : public Element {
public:
    Line() : Element(ElementKind::Line) {}
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation o) { m_orientation = o; }
    double weight() const { return m_weightPt; }
    void setWeight(double points) { m_weightPt = points; }
    Qt::PenStyle penStyle() const { return m_style; }
    void setPenStyle(Qt::PenStyle s) { m_style = s; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    double m_weightPt = 0.75;
    Qt::PenStyle m_style = Qt::SolidLine;
    QColor m_color = Qt::black;
};

// A rectangle with a fill colour and an optional border.
class Shape : public Element {
public:
    Shape() : Element(ElementKind::Shape) {}
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c) { m_fill = c; }
    bool hasBorder() const { return m_border; }
    void setBorder(bool on) { m_border = on; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) { m_borderColor = c; }
    double borderWeight() const { return m_borderPt; }
    void setBorderWeight(double points) { m_borderPt = points; }

private:
    QColor m_fill = Qt::white;
    bool m_border = false;
    QColor m_borderColor = Qt::black;
    double m_borderPt = 0.75;
};

class Image : public Element {
public:
    Image() : Element(ElementKind::Image) {}
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    void clear() { m_image = QImage(); }
    // Stretch: fill the box (without keeping the aspect ratio unless asked); otherwise the
    // image keeps its size at its own resolution. Centre: centred in the box when smaller.
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool on) { m_keepAspect = on; }
    bool center() const { return m_center; }
    void setCenter(bool on) { m_center = on; }

private:
    QImage m_image;
    bool m_stretch = true;
    bool m_keepAspect = false;
    bool m_center = true;
};

// A check-box glyph: a square, ticked or not.
class CheckBox : public Element {
public:
    CheckBox() : Element(ElementKind::CheckBox) {}
    bool isChecked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

private:
    bool m_checked = false;
    QColor m_color = Qt::black;
};

// Page number, page count and print date-time.
class SystemVariable : public TextElement {
public:
    enum class Variable { PageNumber, PageCount, PageNofM, PrintDate, PrintTime, PrintDateTime };
    SystemVariable() : TextElement(ElementKind::SystemVariable) {}
    Variable variable() const { return m_variable; }
    void setVariable(Variable v) { m_variable = v; }
    // For the date kinds, in the layouts' notation; empty: "dd/mm/yyyy", "hh:nn",
    // "dd/mm/yyyy hh:nn". For PageNofM the pattern with %1 and %2, "%1 de %2" by default.
    const QString &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &f) { m_format = f; }

private:
    Variable m_variable = Variable::PageNumber;
    QString m_format;
};

// A list inside a band: its own data, groups, detail and summary, placed at its top (or below
// the element it shifts relative to) and running over as many pages as it needs.
class SubReport : public Element {
public:
    SubReport();
    ~SubReport() override;
    ReportBody &body() { return *m_body; }
    const ReportBody &body() const { return *m_body; }

private:
    std::unique_ptr<ReportBody> m_body;
};

} // namespace platform::report
