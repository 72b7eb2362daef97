/*
 * Converts between the text of a numeric edit box and its value, and decides what a character key
 * does to that text. A value is printed by fixedPoint in C notation and localise then puts in the
 * locale's separators; StrToValue goes the other way. A key travels in a KeyStep through
 * FilterKey, ToggleSign, HandleDecimalKey and LimitDecimals, which may edit the text, change the
 * key or cancel it. FilterKey has to come first, because the later steps compare the key with the
 * locale's separator it puts in. No state is kept between calls.
 */
#include "module/forms/numeditlogic.h"

#include <charconv>
#include <limits>
#include <string>

namespace module::forms::numedit {

QChar decimalSeparator(const QLocale &locale)
{
    const QString s = locale.decimalPoint();
    return s.isEmpty() ? QChar(u'.') : s.at(0);
}

QChar groupSeparator(const QLocale &locale)
{
    const QString s = locale.groupSeparator();
    return s.isEmpty() ? QChar(u',') : s.at(0);
}

long double StrToValue(const QString &text, const QLocale &locale)
{
    const QChar separator = decimalSeparator(locale);
    // The leading 0 gives empty text the value 0 and lets ",5" parse as "0.5" under a decimal
    // comma.
    std::string accumulator = "0";
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            accumulator += char(c.unicode());
        } else if (c == separator && !hasSeparator) {
            accumulator += '.';
            hasSeparator = true;
        }
    }
    long double value = 0;
    // from_chars takes a point in any locale, which is why the loop stores '.' whatever the
    // separator was. With a decimal comma, "1.234,56" arrives here as "01234.56".
    const auto [end, error] = std::from_chars(accumulator.data(), accumulator.data() + accumulator.size(), value,
                                              std::chars_format::fixed);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Out of range either way: a whole part of thousands of digits is too large, and the
        // largest value is the nearest; a fraction of thousands of leading zeros is too small,
        // and 0 is the nearest. The whole part alone tells which.
        const std::string wholePart = accumulator.substr(0, accumulator.find('.'));
        value = wholePart.find_first_not_of('0') == std::string::npos ? 0.0L
                                                                        : std::numeric_limits<long double>::max();
    }
    // When no digit or separator was found the accumulator is still "0", so a lone "-" reads as
    // plain 0, not negative zero.
    if (accumulator != "0" && text.startsWith(u'-'))
        value = -value;
    return value;
}

namespace {

// "-1234.50" in C notation, rounded half away from zero on the shortest decimal that reads back
// as the value (so 1234.5 with no decimals is 1235, as a person rounds it), the sign dropped
// when every printed digit is 0.
std::string fixedPoint(long double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // The largest long double has 4933 integer digits.
    std::string shortest(5000, '\0');
    const auto result = std::to_chars(shortest.data(), shortest.data() + shortest.size(), value,
                                      std::chars_format::fixed);
    shortest.resize(std::size_t(result.ptr - shortest.data()));

    const bool negative = !shortest.empty() && shortest.front() == '-';
    if (negative)
        shortest.erase(0, 1);
    const std::size_t point = shortest.find('.');
    std::string integer = shortest.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : shortest.substr(point + 1);
    // The first dropped digit alone decides: 1234.5 with no decimals splits into "1234" and "5",
    // so it goes up. It must be read before the resize, which cuts it off.
    const bool roundUp = fraction.size() > std::size_t(decimals) && fraction[std::size_t(decimals)] >= '5';
    fraction.resize(std::size_t(decimals), '0');

    std::string digits = integer + fraction;
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        // A '0' at the front here means the carry ran through every digit: 9.99 with one decimal
        // gives "99", then "00", then "100", printed as "10.0".
        if (digits.empty() || (i == 0 && digits[0] == '0'))
            digits.insert(digits.begin(), '1');
    }
    // Counted after the carry, so a digit it added belongs to the whole part.
    const std::size_t integerDigits = digits.size() - std::size_t(decimals);
    std::string out = digits.substr(0, integerDigits);
    if (decimals > 0)
        out += '.' + digits.substr(integerDigits);
    if (negative && out.find_first_of("123456789") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

QString localise(const std::string &plain, bool grouped, const QLocale &locale)
{
    QString integer;
    QString fraction;
    bool negative = false;
    std::size_t i = 0;
    if (i < plain.size() && plain[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t point = plain.find('.', i);
    const std::size_t integerEnd = point == std::string::npos ? plain.size() : point;
    for (std::size_t k = i; k < integerEnd; ++k)
        integer += QChar(plain[k]);
    if (point != std::string::npos)
        for (std::size_t k = point + 1; k < plain.size(); ++k)
            fraction += QChar(plain[k]);

    if (grouped) {
        const QChar group = groupSeparator(locale);
        // Working from the right keeps the positions still to come valid: "1234567" is split at 4,
        // then at 1. Stopping at 0 keeps "123" from starting with a separator.
        for (qsizetype pos = integer.size() - 3; pos > 0; pos -= 3)
            integer.insert(pos, group);
    }
    QString out = negative ? QStringLiteral("-") : QString();
    out += integer;
    if (point != std::string::npos)
        out += decimalSeparator(locale) + fraction;
    return out;
}

} // namespace

QString editForm(long double value, int decimals, const QLocale &locale)
{
    return localise(fixedPoint(value, decimals), false, locale);
}

QString displayForm(long double value, int decimals, bool showSeparator, const QLocale &locale)
{
    return localise(fixedPoint(value, decimals), showSeparator, locale);
}

// Refuses, with a beep, the keys a number has no use for, and turns both ',' and '.' into the
// locale's decimal separator, so either key types it.
void FilterKey(KeyStep &step, int decimals, const QLocale &locale)
{
    if (step.cancelled())
        return;
    const QChar separator = decimalSeparator(locale);
    QChar &key = step.key;
    const bool wasSeparatorKey = key == u',' || key == u'.';
    if (wasSeparatorKey)
        key = separator;

    const bool digit = key >= u'0' && key <= u'9';
    const bool separatorKey = wasSeparatorKey && key == separator;
    bool accepted = digit || key == u'-' || separatorKey || key == kBackspace || key == kCopy || key == kPaste
        || key == kCut;
    // In "-5" with the caret at 0 and nothing selected, only another '-' gets through, and
    // ToggleSign uses it to take the sign off.
    if (accepted && StrToValue(step.state.text, locale) < 0) {
        // Nothing can be typed in front of the minus sign.
        accepted = step.state.selStart != 0 || step.state.selLength > 0 || key == u'-';
    }
    if (accepted && separatorKey)
        accepted = decimals != 0;
    if (!accepted)
        step.refuse();
}

// The minus works as a switch from any caret position: it signs a positive value, unsigns a
// negative one and leaves the text of a zero alone. The key is then cancelled without a beep, so
// it is not typed as well.
void ToggleSign(KeyStep &step, const QLocale &locale)
{
    if (step.cancelled() || step.key != u'-')
        return;
    EditState &s = step.state;
    // Also true of an empty box, where both lengths are 0; the minus is then typed as the start of
    // a negative number.
    if (s.wholeTextSelected())
        return; // the minus replaces the text
    const int caret = s.selStart;
    const qsizetype before = s.text.size();
    const long double value = StrToValue(s.text, locale);
    if (value > 0)
        s.text.prepend(u'-');
    else if (value < 0)
        s.text.remove(0, 1);
    // The caret keeps its place among the digits: 2 in "123" becomes 3 in "-123". The lower bound
    // catches a caret in front of the removed sign, which would land on -1.
    s.selStart = qBound(0, caret + int(s.text.size() - before), int(s.text.size()));
    s.selLength = 0;
    step.key = QChar();
}

void HandleDecimalKey(KeyStep &step, int decimals, const QLocale &locale)
{
    const QChar separator = decimalSeparator(locale);
    if (step.cancelled() || step.key != separator)
        return;
    EditState &s = step.state;
    if (s.wholeTextSelected())
        return;
    const qsizetype existing = s.text.indexOf(separator);
    // The key moves the caret past the separator already there, to 3 in "12,34", instead of typing
    // a second one.
    if (existing >= 0) {
        s.selStart = int(existing + 1);
        s.selLength = 0;
        step.key = QChar();
        return;
    }
    const int caret = s.selStart;
    // The separator is still to be inserted at the caret: "123456" with the caret at 2 and two
    // decimals is cut to "1234" and then becomes "12,34".
    if (caret + decimals < s.text.size()) {
        // Whatever would stand after the new separator beyond the decimals allowed is dropped.
        s.text.truncate(caret + decimals);
        s.selStart = caret;
        s.selLength = 0;
    }
}

void LimitDecimals(KeyStep &step, int decimals, const QLocale &locale)
{
    if (step.cancelled())
        return;
    EditState &s = step.state;
    const qsizetype p = s.text.indexOf(decimalSeparator(locale)) + 1; // 1-based, 0 when none
    // Nothing to limit while the caret is in the whole part, the decimals are not yet full, or a
    // selection will make room itself.
    if (p == 0 || s.selStart < p || s.text.size() - p < decimals || s.selLength != 0)
        return;
    const QChar key = step.key;
    if (s.selStart < s.text.size()) {
        // A full decimal part makes room only for a key that adds a character; Backspace, copy
        // and cut inside it would otherwise lose a second digit for nothing.
        if (key == kBackspace || key == kCopy || key == kCut)
            return;
        // The last digit gives way to the new one: in "1,23" with two decimals and the caret at 2,
        // a 9 leads to "1,2" and then "1,92".
        const int caret = s.selStart;
        s.text.chop(1);
        s.selStart = caret;
    } else if (key != kBackspace) {
        step.refuse();
    }
}

KeyStep processKey(const EditState &state, QChar key, int decimals, const QLocale &locale)
{
    KeyStep step{state, key, false};
    FilterKey(step, decimals, locale);
    ToggleSign(step, locale);
    HandleDecimalKey(step, decimals, locale);
    LimitDecimals(step, decimals, locale);
    return step;
}

EditState typeIntoEdit(EditState s, QChar key)
{
    if (key.isNull() || key == kCopy || key == kPaste)
        return s;
    if (key == kBackspace) {
        if (s.selLength > 0) {
            s.text.remove(s.selStart, s.selLength);
        } else if (s.selStart > 0) {
            s.text.remove(s.selStart - 1, 1);
            --s.selStart;
        }
        s.selLength = 0;
        return s;
    }
    // With nothing selected this removes nothing, so typing and cutting can share it.
    s.text.remove(s.selStart, s.selLength);
    s.selLength = 0;
    if (key == kCut)
        return s;
    s.text.insert(s.selStart, key);
    ++s.selStart;
    return s;
}

// A key that is neither accepted nor beeped was carried out by a step itself, as a sign change is,
// so the state may still differ from the one passed in.
KeyOutcome pressKey(const EditState &state, QChar key, int decimals, const QLocale &locale)
{
    const KeyStep step = processKey(state, key, decimals, locale);
    return {typeIntoEdit(step.state, step.key), !step.cancelled(), step.beep};
}

int displayTextX(TextAlignment alignment, int left, int right, int textWidth, int leftMargin)
{
    switch (alignment) {
    case TextAlignment::Left:
        return left + leftMargin;
    case TextAlignment::Right:
        // In an area from 0 to 100, a text 30 wide with a margin of 2 starts at 67 and ends at 96,
        // leaving the margin and one more pixel free.
        return right - textWidth - leftMargin - 1;
    case TextAlignment::Center:
        break;
    }
    return (left + right - textWidth) / 2;
}

} // namespace module::forms::numedit
