#include "platform/report/textfind.h"

#include "platform/report/paginator.h"

namespace platform::report {

namespace {

// The letter under its accents: "é" is "e" followed by a mark once decomposed, "ǘ" two levels.
QChar baseLetter(QChar c)
{
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts.front() == c)
            break;
        c = parts.front();
    }
    return c;
}

} // namespace

FoldedText foldForFind(QStringView text, QChar groupSeparator)
{
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(size_t(text.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = text[i];
        // "1.794.678,38" and "1794678,38" are the same amount; a separator typed last ("1.") is
        // on its way to the next digit.
        if (c == groupSeparator && i > 0 && text[i - 1].isDigit() && (i + 1 == n || text[i + 1].isDigit()))
            continue;
        if (c.unicode() < 0x80) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
        } else {
            if (c.isMark()) // an accent already apart from its letter
                continue;
            c = baseLetter(c).toCaseFolded();
            if (c.unicode() == 0x00A0 || c.unicode() == 0x202F)
                c = u' ';
        }
        out.text.append(c);
        out.origin.push_back(i);
    }
    out.origin.push_back(n);
    return out;
}

namespace {

std::vector<std::pair<qsizetype, qsizetype>> occurrences(const FoldedText &folded, const QString &needle)
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    if (needle.isEmpty())
        return found;
    for (qsizetype at = folded.text.indexOf(needle); at >= 0; at = folded.text.indexOf(needle, at + needle.size())) {
        const qsizetype begin = folded.origin[size_t(at)];
        // The last folded character's own origin, plus one: a separator dropped just after the
        // match is not part of it.
        const qsizetype end = folded.origin[size_t(at + needle.size() - 1)] + 1;
        found.emplace_back(begin, end - begin);
    }
    return found;
}

} // namespace

std::vector<std::pair<qsizetype, qsizetype>> findInText(QStringView text, QStringView needle, QChar groupSeparator)
{
    return occurrences(foldForFind(text, groupSeparator), foldForFind(needle, groupSeparator).text);
}

struct TextFinder::Fonts {
    std::vector<std::unique_ptr<Paginator::FontInfo>> byStyle;
};

TextFinder::TextFinder(const Document &document, QChar groupSeparator)
    : m_document(document), m_groupSeparator(groupSeparator), m_fonts(std::make_unique<Fonts>())
{
    m_fonts->byStyle.resize(document.textStyles().size());
    for (int p = 0; p < document.pageCount(); ++p) {
        const Page &page = document.page(p);
        const std::vector<Primitive> &items = page.primitives();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == PrimitiveKind::Text && items[i].textLength > 0)
                m_entries.push_back({p, int(i), foldForFind(page.textView(items[i]), groupSeparator)});
    }
}

TextFinder::~TextFinder() = default;

std::vector<TextMatch> TextFinder::find(QStringView needle) const
{
    std::vector<TextMatch> matches;
    const QString folded = foldForFind(needle, m_groupSeparator).text;
    if (folded.trimmed().isEmpty())
        return matches;
    for (const Entry &entry : m_entries)
        for (const auto &[start, length] : occurrences(entry.folded, folded))
            matches.push_back({entry.page, entry.primitive, start, length, boxOf(entry, start, length)});
    return matches;
}

QRectF TextFinder::boxOf(const Entry &entry, qsizetype start, qsizetype length) const
{
    const Page &page = m_document.page(entry.page);
    const Primitive &p = page.primitives()[size_t(entry.primitive)];
    std::unique_ptr<Paginator::FontInfo> &font = m_fonts->byStyle.at(p.style);
    if (!font)
        font = Paginator::makeFontInfo(m_document.textStyles()[p.style].font);
    // Measured as the page was laid out: the same grid, the same unshaped advances.
    const QStringView text = page.textView(p);
    const double left = p.x + font->width(text.first(start));
    const double width = font->width(text.sliced(start, length));
    return QRectF(left, p.y - font->ascent, width, font->lineSpacing);
}

} // namespace platform::report
