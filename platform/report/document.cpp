#include "platform/report/document.h"

#include "platform/report/units.h"

namespace korva::report {

QStringView Page::textView(const Primitive &p) const
{
    if (p.kind != PrimitiveKind::Text)
        return {};
    return QStringView(m_textPool).mid(qsizetype(p.textOffset), qsizetype(p.textLength));
}

QString Page::text(const Primitive &p) const
{
    return textView(p).toString();
}

QStringList Page::texts() const
{
    QStringList out;
    for (const Primitive &p : m_items)
        if (p.kind == PrimitiveKind::Text)
            out << text(p);
    return out;
}

QSizeF Document::paperSizeMm() const
{
    return QSizeF(dotsToMm(m_paper.width()), dotsToMm(m_paper.height()));
}

size_t Document::memoryUsage() const
{
    size_t bytes = sizeof(Document) + m_pages.capacity() * sizeof(Page);
    for (const Page &p : m_pages) {
        bytes += p.primitives().capacity() * sizeof(Primitive);
        bytes += size_t(p.textPool().capacity()) * sizeof(QChar);
        bytes += p.bands().capacity() * sizeof(BandPlacement); // names are shared with the bands
    }
    return bytes;
}

} // namespace korva::report
