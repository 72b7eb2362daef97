#pragma once
// The laid-out report: pages as lists of drawing primitives in dots (1200 per inch) from the
// paper's top-left corner. Nothing here paints; the page painter draws the same lists to the
// viewer, the printer and the PDF writer.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::report {

enum class PrimitiveKind : std::uint8_t { Text, Line, Rect, Image, CheckBox };

// 32 bytes: a report of thousands of pages keeps every page in memory.
struct Primitive {
    PrimitiveKind kind;
    std::uint8_t flags;  // Text: alignment (1 left, 2 right, 4 centre); CheckBox: 1 = checked
    std::uint16_t style; // Text: font; Line: pen; Rect: fill; Image: image; CheckBox: pen
    float x, y;          // Text: baseline origin; Line: start; others: top-left
    float w, h;          // Text: advance width and line height; Line: end point; others: size
    std::uint32_t textOffset; // Text: into the page's text pool
    std::uint32_t textLength;
};

struct TextStyle {
    QFont font; // point size as designed; resolved for the 1200 dpi grid when measured
    QColor color;
};

struct PenStyle {
    QColor color;
    float widthDots = 0;
    Qt::PenStyle style = Qt::SolidLine;
};

struct FillStyle {
    QColor fill;          // invalid: no fill
    int border = -1;      // a pen, or -1
};

// Where a band landed: for the outline, for tests and for debugging page breaks.
struct BandPlacement {
    QString name;         // the band's name, or its kind ("PageHeader", "Detail", ...)
    float top = 0;        // dots from the paper's top
    float height = 0;
    int row = -1;         // row of its data when it printed (detail and group bands)
    bool reprinted = false; // a group header repeated at the top of a page
};

// A data field as printed: its box on the page and the row and column of the source it showed.
// Kept for every field that printed text, so that a viewer can tell which value lies under a
// point and walk the values in reading order.
struct FieldPlacement {
    float x = 0, y = 0, w = 0, h = 0; // the field's box, dots from the paper's top-left
    int source = -1;  // Document::sourceName()
    int field = -1;   // Document::fieldName(): the column the field reads
    int row = -1;     // the source's row when it printed

    QRectF box() const { return QRectF(x, y, w, h); }
};

enum class FieldMove : std::uint8_t { Left, Right, Up, Down };

class Page {
public:
    const std::vector<Primitive> &primitives() const { return m_items; }
    QString text(const Primitive &p) const; // copy of a text primitive's text
    QStringView textView(const Primitive &p) const;
    const std::vector<BandPlacement> &bands() const { return m_bands; }
    // All text of the page in drawing order, one entry per text primitive (for tests).
    QStringList texts() const;
    const QString &textPool() const { return m_textPool; }

    // The data fields printed on the page, in the order they were laid out.
    const std::vector<FieldPlacement> &fields() const { return m_fields; }
    // The field whose box holds `dots` (the smallest when boxes overlap); -1 for none. Among
    // `only` when given.
    int fieldAt(QPointF dots, const std::vector<int> *only = nullptr) const;
    // Indices of `only` (all fields when null) in reading order: line by line from the top, each
    // line from the left. Boxes whose heights overlap by half the lower one share a line.
    std::vector<int> readingOrder(const std::vector<int> *only = nullptr) const;
    // The field a keyboard move from `from` lands on among `only` (all when null): Left and
    // Right step back and forth in reading order; Up and Down go to the nearest field above or
    // below in the same column (boxes that overlap across), else to the nearest line's closest
    // field. -1 when there is none on this page in that direction.
    int movedField(int from, FieldMove move, const std::vector<int> *only = nullptr) const;

private:
    friend class Paginator;
    friend class Document;
    std::vector<Primitive> m_items;
    QString m_textPool;
    std::vector<BandPlacement> m_bands;
    std::vector<FieldPlacement> m_fields;
};

class Document {
public:
    QSizeF paperSizeDots() const { return m_paper; }
    QSizeF paperSizeMm() const;
    QPageLayout pageLayout() const { return m_layout; }
    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return m_pages.at(size_t(index)); }
    const std::vector<TextStyle> &textStyles() const { return m_textStyles; }
    const std::vector<PenStyle> &pens() const { return m_pens; }
    const std::vector<FillStyle> &fills() const { return m_fills; }
    const std::vector<QImage> &images() const { return m_images; }
    QString title() const { return m_title; }
    QString subject() const { return m_subject; }
    // Names of the sources and columns the pages' field placements refer to.
    const QString &sourceName(int index) const { return m_sourceNames.at(size_t(index)); }
    const QString &fieldName(int index) const { return m_fieldNames.at(size_t(index)); }

    // Bytes held by the pages (primitives, text pools, band lists); for the benchmark.
    size_t memoryUsage() const;

private:
    friend class Paginator;
    QSizeF m_paper;
    QPageLayout m_layout;
    QString m_title;
    QString m_subject;
    std::vector<Page> m_pages;
    std::vector<TextStyle> m_textStyles;
    std::vector<PenStyle> m_pens;
    std::vector<FillStyle> m_fills;
    std::vector<QImage> m_images;
    std::vector<QString> m_sourceNames;
    std::vector<QString> m_fieldNames;
};

} // namespace platform::report
