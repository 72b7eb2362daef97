/*
 * Builds and searches the tree of a report layout: a body owns its bands and groups, a group owns
 * its header and footer, a band owns its elements, and a SubReport element owns a further body.
 * Ownership runs downwards through unique_ptr, while plain pointers lead back up to the band,
 * group, body or owner. The add methods set up an element and hand it to the band, and the find
 * methods walk the tree depth first.
 */
#include "platform/report/bands.h"

namespace platform::report {

// ---- elements ----------------------------------------------------------------------------

Element::~Element() = default;

void Element::setGeometry(Length left, Length top, Length width, Length height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

// The rectangle is in millimetres; each side is turned into a Length here, and rectMm() converts
// back.
void Element::setRectMm(const QRectF &r)
{
    setGeometry(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

QRectF Element::rectMm() const
{
    return QRectF(m_left.mm(), m_top.mm(), m_width.mm(), m_height.mm());
}

// The body gets a pointer to this element as its owner, so it must not outlive the element.
SubReport::SubReport() : Element(ElementKind::SubReport), m_body(std::make_unique<ReportBody>(this)) {}
SubReport::~SubReport() = default;

// ---- bands -------------------------------------------------------------------------------

Band::Band(BandKind kind, ReportBody *body, Group *group) : m_kind(kind), m_body(body), m_group(group) {}
Band::~Band() = default;

void Band::adopt(std::unique_ptr<Element> element)
{
    // The link back to the band is set before the move, because the pointer is null afterwards.
    // Elements stay in the order they were added, which is also the order of searches.
    element->m_band = this;
    m_elements.push_back(std::move(element));
}

Label *Band::addLabel(const QString &text, const QRectF &mmRect, const Font &font, Qt::Alignment alignment)
{
    auto e = std::make_unique<Label>();
    e->setText(text);
    e->setRectMm(mmRect);
    e->setFont(font);
    e->setAlignment(alignment);
    return add(std::move(e));
}

DataField *Band::addField(const QString &field, const QRectF &mmRect, const Font &font,
                          Qt::Alignment alignment, const QString &displayFormat)
{
    auto e = std::make_unique<DataField>();
    e->setField(field);
    e->setRectMm(mmRect);
    e->setFont(font);
    e->setAlignment(alignment);
    e->setDisplayFormat(displayFormat);
    return add(std::move(e));
}

// Set up like addField(), but as a Calc that is also given the group it resets with. No kind of
// calculation is chosen here, so Calc's own default decides it.
Calc *Band::addSum(const QString &field, const QRectF &mmRect, const Font &font, Qt::Alignment alignment,
                   const QString &displayFormat, Group *resetGroup)
{
    auto e = std::make_unique<Calc>();
    e->setField(field);
    e->setRectMm(mmRect);
    e->setFont(font);
    e->setAlignment(alignment);
    e->setDisplayFormat(displayFormat);
    e->setResetGroup(resetGroup);
    return add(std::move(e));
}

// The rectangle is in millimetres, the line weight in points.
Line *Band::addLine(const QRectF &mmRect, Qt::Orientation orientation, double weightPt, Qt::PenStyle style)
{
    auto e = std::make_unique<Line>();
    e->setRectMm(mmRect);
    e->setOrientation(orientation);
    e->setWeight(weightPt);
    e->setPenStyle(style);
    return add(std::move(e));
}

Shape *Band::addRect(const QRectF &mmRect, const QColor &fill, bool border)
{
    auto e = std::make_unique<Shape>();
    e->setRectMm(mmRect);
    e->setFillColor(fill);
    e->setBorder(border);
    return add(std::move(e));
}

Image *Band::addImage(const QRectF &mmRect, const QImage &image)
{
    auto e = std::make_unique<Image>();
    e->setRectMm(mmRect);
    e->setImage(image);
    return add(std::move(e));
}

CheckBox *Band::addCheckBox(const QRectF &mmRect, bool checked)
{
    auto e = std::make_unique<CheckBox>();
    e->setRectMm(mmRect);
    e->setChecked(checked);
    return add(std::move(e));
}

SystemVariable *Band::addSystemVariable(SystemVariable::Variable variable, const QRectF &mmRect,
                                        const Font &font, Qt::Alignment alignment)
{
    auto e = std::make_unique<SystemVariable>();
    e->setVariable(variable);
    e->setRectMm(mmRect);
    e->setFont(font);
    e->setAlignment(alignment);
    return add(std::move(e));
}

SubReport *Band::addSubReport(Length top, Length height)
{
    auto e = std::make_unique<SubReport>();
    // Left and width are 0, so only the top and height carry a position.
    e->setGeometry(mm(0), top, mm(0), height);
    // Of the add methods here, this is the one that marks the band as growing.
    m_growing = true;
    return add(std::move(e));
}

// An element's own name is compared before the contents of its subreport. With duplicate names the
// first one met wins, and null means no match at any depth.
Element *Band::findElement(const QString &name) const
{
    for (const auto &e : m_elements) {
        if (e->name() == name)
            return e.get();
        // The kind check is what makes the static_cast valid.
        if (e->kind() == ElementKind::SubReport)
            if (Element *inner = static_cast<SubReport *>(e.get())->body().findElement(name))
                return inner;
    }
    return nullptr;
}

// Looking at the band's direct elements is enough, since a nested subreport can only sit inside
// one of those.
bool Band::hasSubReports() const
{
    for (const auto &e : m_elements)
        if (e->kind() == ElementKind::SubReport)
            return true;
    return false;
}

// ---- groups and bodies -------------------------------------------------------------------

Group::Group(ReportBody *body, const QString &breakField)
    : m_body(body), m_breakField(breakField),
      m_header(std::make_unique<Band>(BandKind::GroupHeader, body, this)),
      m_footer(std::make_unique<Band>(BandKind::GroupFooter, body, this))
{
}

Group::~Group() = default;

// Title, detail and summary are created with the body, so collectBands() can use them without null
// checks; groups start out empty.
ReportBody::ReportBody(SubReport *owner)
    : m_owner(owner),
      m_title(std::make_unique<Band>(BandKind::Title, this)),
      m_detail(std::make_unique<Band>(BandKind::Detail, this)),
      m_summary(std::make_unique<Band>(BandKind::Summary, this))
{
}

ReportBody::~ReportBody() = default;

Group *ReportBody::addGroup(const QString &breakField)
{
    // Held by unique_ptr so that a Group keeps its address when the vector grows; its two bands
    // and the caller hold plain pointers to it.
    m_groups.push_back(std::make_unique<Group>(this, breakField));
    return m_groups.back().get();
}

// Appends to the list without clearing it. With groups A and B the order is title, header A,
// header B, detail, footer A, footer B, summary; footers follow the order of the groups and are
// not reversed.
void ReportBody::collectBands(std::vector<Band *> &out) const
{
    out.push_back(m_title.get());
    for (const auto &g : m_groups)
        out.push_back(g->header());
    out.push_back(m_detail.get());
    for (const auto &g : m_groups)
        out.push_back(g->footer());
    out.push_back(m_summary.get());
}

// Goes through the bands in collectBands() order, so an element in the title is found before one
// of the same name in the detail.
Element *ReportBody::findElement(const QString &name) const
{
    std::vector<Band *> bands;
    collectBands(bands);
    for (Band *b : bands)
        if (Element *e = b->findElement(name))
            return e;
    return nullptr;
}

// Each band's subreports are searched before the next band is compared, so a band nested in the
// title wins over a detail band of the same name.
Band *ReportBody::findBand(const QString &name) const
{
    std::vector<Band *> bands;
    collectBands(bands);
    for (Band *b : bands) {
        if (b->name() == name)
            return b;
        for (const auto &e : b->elements())
            if (e->kind() == ElementKind::SubReport)
                if (Band *inner = static_cast<SubReport *>(e.get())->body().findBand(name))
                    return inner;
    }
    return nullptr;
}

} // namespace platform::report
