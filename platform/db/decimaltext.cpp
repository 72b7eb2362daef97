/*
 * Turns decimal text into a sign and two digit strings, then compares or adds those strings place
 * by place. Both public operations parse their operands with split first and give nothing if
 * either fails. Comparison looks at signs, then magnitudes. Addition orders the operands by
 * magnitude, pads both to the same number of decimals, works from the last digit up and puts the
 * point back. No state is kept between calls.
 */
#include "platform/db/decimaltext.h"

#include <QList>

#include <algorithm>

namespace platform::db {

namespace {

// A decimal as a sign and its digits on either side of the point; leading zeros of the whole
// part and trailing zeros of the fraction dropped, so that equal numbers have equal parts.
struct Parts
{
    bool negative = false;
    QString whole;
    QString fraction;

    bool isZero() const { return whole.isEmpty() && fraction.isEmpty(); }
};

// Blanks around the text are ignored, and ".5" and "5." both pass; an exponent, a group separator
// or "NaN" gives nothing.
std::optional<Parts> split(QStringView text)
{
    text = text.trimmed();
    Parts p;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        p.negative = text[i] == u'-';
        ++i;
    }
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            (point ? p.fraction : p.whole) += c;
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone sign and a lone point, which the loop lets through.
    if (!digit)
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < p.whole.size() && p.whole[lead] == u'0')
        ++lead;
    p.whole.remove(0, lead);
    while (!p.fraction.isEmpty() && p.fraction.back() == u'0')
        p.fraction.chop(1);
    // "-0.00" has lost all its digits by now; clearing its sign lets callers compare signs without
    // a special case for zero.
    if (p.isZero())
        p.negative = false;
    return p;
}

int compareMagnitude(const Parts &a, const Parts &b)
{
    // With leading zeros gone, the longer whole part is the larger; at equal length, text order is
    // numeric order.
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole); c != 0)
        return c < 0 ? -1 : 1;
    // Fractions compare from the left whatever their length: "5" is above "45" as .5 is above .45.
    const int c = a.fraction.compare(b.fraction);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The digits of a magnitude scaled to `decimals` places, least significant first.
QList<int> digitsOf(const Parts &p, qsizetype decimals)
{
    QString all = p.whole + p.fraction + QString(decimals - p.fraction.size(), u'0');
    QList<int> out;
    out.reserve(all.size() + 1);
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        out << (it->unicode() - u'0');
    return out;
}

// Decimals as written, trailing zeros included: "1.50" has two.
qsizetype writtenDecimals(QStringView text)
{
    // Trimmed as in split, or a trailing blank would count as a decimal.
    text = text.trimmed();
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : text.size() - point - 1;
}

} // namespace

bool isDecimalText(QStringView text)
{
    return split(text).has_value();
}

std::optional<int> compareDecimalText(QStringView a, QStringView b)
{
    const auto x = split(a);
    const auto y = split(b);
    if (!x || !y)
        return std::nullopt;
    if (x->negative != y->negative)
        return x->negative ? -1 : 1;
    const int magnitude = compareMagnitude(*x, *y);
    return x->negative ? -magnitude : magnitude;
}

std::optional<QString> addDecimalText(QStringView a, QStringView b)
{
    const auto x = split(a);
    const auto y = split(b);
    if (!x || !y)
        return std::nullopt;
    const qsizetype decimals = std::max(writtenDecimals(a), writtenDecimals(b));
    // The larger magnitude first: a difference then never goes below zero.
    const bool swap = compareMagnitude(*x, *y) < 0;
    const Parts &big = swap ? *y : *x;
    const Parts &small = swap ? *x : *y;
    QList<int> d = digitsOf(big, decimals);
    const QList<int> e = digitsOf(small, decimals);
    // One more place takes a last carry (9.5 + 0.5 gives 100, read as 10.0) and leaves a whole
    // digit for sums such as 0.25 + 0.25.
    d << 0;
    const bool subtract = big.negative != small.negative;
    int carry = 0;
    for (qsizetype i = 0; i < d.size(); ++i) {
        // The carry is a borrow when subtracting. v stays within -10 to 19, so one correction by
        // ten is enough. For 1.50 and -0.25: 0-5 gives 5 and borrows, 5-1-2 gives 2, 1 stays:
        // 1.25.
        int v = d[i] + (subtract ? -carry : carry) + (i < e.size() ? (subtract ? -e[i] : e[i]) : 0);
        carry = 0;
        if (v < 0) {
            v += 10;
            carry = 1;
        } else if (v > 9) {
            v -= 10;
            carry = 1;
        }
        d[i] = v;
    }
    QString text;
    for (auto it = d.crbegin(); it != d.crend(); ++it)
        text += QChar(u'0' + *it);
    QString whole = text.left(text.size() - decimals);
    const QString fraction = text.right(decimals);
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = whole + (decimals > 0 ? u'.' + fraction : QString());
    // Operands that cancel out, as -5 and 5, must not give "-0".
    const bool zero = std::all_of(out.begin(), out.end(), [](QChar c) { return c == u'0' || c == u'.'; });
    if (big.negative && !zero)
        out.prepend(u'-');
    return out;
}

} // namespace platform::db
