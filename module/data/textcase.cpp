#include "module/data/textcase.h"

#include <QList>

#include <string>

namespace module::data {

namespace {
// One character for one, by the letter's own simple case mapping: "ß" stays "ß", as it does in
// the server's Upper, so the two sides of a comparison are changed alike.
QString mapLetters(const QString &text, char32_t (*map)(char32_t))
{
    std::u32string letters;
    letters.reserve(size_t(text.size()));
    for (const uint letter : text.toUcs4())
        letters.push_back(map(char32_t(letter)));
    return QString::fromUcs4(letters.data(), qsizetype(letters.size()));
}
} // namespace

QString upperCased(const QString &text)
{
    return mapLetters(text, [](char32_t letter) { return QChar::toUpper(letter); });
}

QString lowerCased(const QString &text)
{
    return mapLetters(text, [](char32_t letter) { return QChar::toLower(letter); });
}

} // namespace module::data
