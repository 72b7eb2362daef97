#pragma once
// Finding typed text in a laid-out document, as a reader means it: "vendas" finds "VENDAS",
// "credito" finds "Crédito", and an amount is found whether or not the thousands separators are
// typed ("1794678,38" and "1.794.678,38" both find "1.794.678,38"). It reads the text the pages
// printed (the document's own text primitives), never a new rendering, so what is found is what
// the page shows.
//
//     TextFinder finder(*document, QLocale().groupSeparator().front());  // once per document
//     const std::vector<TextMatch> hits = finder.find(u"receita");       // page order, top down

#include "platform/report/document.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace platform::report {

// Text folded for comparison, and where each folded character came from in the original.
struct FoldedText {
    QString text;
    // origin[i]: index in the original of text[i]; one more entry, the original's length, so that
    // a match [b, e) maps back to [origin[b], origin[e]).
    std::vector<qsizetype> origin;
};

// Letters lose their accents (canonical decomposition without its marks) and their case, a
// non-breaking space becomes a space, and `groupSeparator` between two digits is dropped.
FoldedText foldForFind(QStringView text, QChar groupSeparator = u'.');

// Every occurrence of `needle` in `text`, compared folded, left to right and not overlapping:
// start and length in `text`'s own characters. None for a needle that folds to nothing.
std::vector<std::pair<qsizetype, qsizetype>> findInText(QStringView text, QStringView needle,
                                                        QChar groupSeparator = u'.');

struct TextMatch {
    int page = -1;      // 0-based
    int primitive = -1; // index among the page's primitives
    qsizetype start = 0, length = 0; // in the primitive's text
    QRectF box;         // the matched characters on the page, in dots
};

class TextFinder {
public:
    // Folds the document's text once; `document` must outlive the finder.
    explicit TextFinder(const Document &document, QChar groupSeparator = u'.');
    ~TextFinder();
    TextFinder(const TextFinder &) = delete;
    TextFinder &operator=(const TextFinder &) = delete;

    const Document &document() const { return m_document; }
    // In page order, each page's matches in the order its text was laid out.
    std::vector<TextMatch> find(QStringView needle) const;

private:
    struct Entry {
        int page;
        int primitive;
        FoldedText folded;
    };
    QRectF boxOf(const Entry &entry, qsizetype start, qsizetype length) const;

    const Document &m_document;
    QChar m_groupSeparator;
    std::vector<Entry> m_entries;
    struct Fonts;
    std::unique_ptr<Fonts> m_fonts;
};

} // namespace platform::report
