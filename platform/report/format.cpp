/*
 * Turns field values into display text by way of a small decimal type, so rounding works on
 * decimal digits rather than on binary fractions. A format string is split and parsed once into
 * sections; a value then becomes a Decimal, formatNumber picks a section by sign and zero, and
 * applySection rounds, pads, groups and adds the literals. formatValue is the entry that
 * dispatches on the variant's type and hands dates and times to formatDateTime, which reads the
 * raw format text instead of the sections. Nothing here keeps state between calls.
 */
#include "platform/report/format.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace platform::report {

namespace {

// Cuts the format at each ';' outside quotes. The quote characters stay in the pieces because
// parseSection needs them to tell literals from placeholders. An unclosed quote runs to the end,
// swallowing later semicolons.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is added even when empty, so the result has at least one entry and "0;" gives
    // "0" and "".
    out << current;
    return out;
}

// Reduces one section to counts and literals in a single pass. "#,##0.00" gives thousands on,
// minInt 1, minDec 2 and maxDec 2; in "0.0%" the '%' is only suffix text and does not scale the
// value.
NumberFormat::Section parseSection(const QString &text)
{
    NumberFormat::Section s;
    bool seenPoint = false;
    int decPlaceholders = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString literal;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            literal = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            // Landing on the closing quote lets the loop's ++i step past it; without one, the rest
            // of the text is the literal and the loop ends.
            i = end < 0 ? text.size() : end;
        } else if (c == u'0' || c == u'#') {
            s.hasDigits = true;
            if (seenPoint) {
                ++decPlaceholders;
                // Takes the position of the last '0', not the number of zeros: "0.#0" must show
                // two decimals, so minDec is 2.
                if (c == u'0')
                    s.minDec = decPlaceholders;
            } else if (c == u'0') {
                ++s.minInt;
            }
            continue;
        } else if (c == u',' && !seenPoint) {
            // Only a ',' before the point is a grouping flag; after it, a ',' or a second '.' is
            // literal text.
            s.thousands = true;
            continue;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        } else {
            literal = c;
        }
        (s.hasDigits ? s.suffix : s.prefix) += literal;
    }
    s.maxDec = decPlaceholders;
    return s;
}

// Rounds half away from zero to `decimals` places.
Decimal rounded(Decimal d, int decimals)
{
    // Looks at the first dropped digit only, which is enough for rounding half away from zero: in
    // 2.675 to two places it is the '5'. This must be read before the truncation below removes it.
    const bool up = d.fracDigits.size() > decimals && d.fracDigits.at(decimals) >= '5';
    if (d.fracDigits.size() > decimals)
        d.fracDigits.truncate(decimals);
    if (up) {
        // Adds one across the point by joining both parts. 9.996 to two places truncates to "999",
        // carries to "1000" and splits again into "10" and "00". For 0.5 to none the joined text
        // is empty, so the prepended '1' is the whole result.
        QByteArray all = d.intDigits + d.fracDigits;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all[i] == '9') {
            all[i] = '0';
            --i;
        }
        if (i < 0)
            all.prepend('1');
        else
            all[i] = char(all[i] + 1);
        // Splitting from the right keeps the point in place even when the carry made the number
        // one digit longer.
        d.intDigits = all.left(all.size() - decimals);
        d.fracDigits = all.right(decimals);
    }
    // Restores the Decimal form that isZero() relies on: no outer zeros, so zero is two empty
    // strings. Callers pad again where the format wants zeros.
    while (!d.fracDigits.isEmpty() && d.fracDigits.endsWith('0'))
        d.fracDigits.chop(1);
    qsizetype lead = 0;
    while (lead < d.intDigits.size() && d.intDigits.at(lead) == '0')
        ++lead;
    d.intDigits.remove(0, lead);
    // A value such as -0.004 cut to two places must not keep its minus.
    if (d.isZero())
        d.negative = false;
    return d;
}

// Accepts an optional sign, digits and one point, with blanks around. "5." and ".5" pass; "", "-",
// "." and exponents or group separators fail. On failure *out is left as it was.
bool parseDecimalText(QStringView text, Decimal *out)
{
    text = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            (point ? d.fracDigits : d.intDigits) += char(c.unicode());
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    d = rounded(d, int(d.fracDigits.size())); // normalises leading/trailing zeros and -0
    *out = d;
    return true;
}

// Goes through text to get the digits a person expects: 0.1 + 0.2 becomes 0.3 at 15 significant
// digits. NaN and infinities give zero.
Decimal fromDouble(double v)
{
    Decimal d;
    if (!std::isfinite(v))
        return d;
    // Room for the longest fixed form: about 309 integer digits for the largest double, or some
    // 325 characters for the tiniest ones.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string_view s(buf, size_t(res.ptr - buf));
    // The general form switches to an exponent for very large or small values, and
    // parseDecimalText rejects exponents. 1e15 is therefore written again in fixed form, as
    // 1000000000000000.
    if (s.find('e') != std::string_view::npos) {
        res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        s = std::string_view(buf, size_t(res.ptr - buf));
    }
    parseDecimalText(QString::fromLatin1(s.data(), qsizetype(s.size())), &d);
    return d;
}

Decimal fromInteger(qlonglong v)
{
    Decimal d;
    d.negative = v < 0;
    // The sign is stripped from the text instead of negating v, which would overflow for the
    // smallest qlonglong.
    const QByteArray digits = QByteArray::number(v);
    d.intDigits = d.negative ? digits.mid(1) : digits;
    if (d.intDigits == "0") {
        d.intDigits.clear();
        d.negative = false;
    }
    return d;
}

// Kept apart from fromInteger so that values above the signed 64-bit maximum keep their digits.
Decimal fromUnsigned(qulonglong v)
{
    Decimal d;
    d.intDigits = QByteArray::number(v);
    if (d.intDigits == "0")
        d.intDigits.clear();
    return d;
}

// Lays out one section. The sign comes from `minus` alone, never from value.negative, so the
// caller decides whether the section's own text already marks a negative. A section without
// placeholders prints just its literals, whatever the value.
QString applySection(const NumberFormat::Section &s, const Decimal &value, const QLocale &locale,
                     bool minus)
{
    QString out = s.prefix;
    if (s.hasDigits) {
        const Decimal r = rounded(value, s.maxDec);
        QString intPart = QString::fromLatin1(r.intDigits);
        // Padding comes before grouping, so added zeros are grouped as well. Zero has no integer
        // digits, and without a '0' placeholder its integer part stays empty.
        if (intPart.size() < s.minInt)
            intPart = QString(s.minInt - intPart.size(), u'0') + intPart;
        if (s.thousands && intPart.size() > 3) {
            const QString sep = locale.groupSeparator();
            QString grouped;
            const qsizetype n = intPart.size();
            for (qsizetype i = 0; i < n; ++i) {
                // Puts a separator wherever the digits left are a multiple of three: with seven
                // digits, before indexes 1 and 4, as in 1.234.567.
                if (i > 0 && (n - i) % 3 == 0)
                    grouped += sep;
                grouped += intPart.at(i);
            }
            intPart = grouped;
        }
        QString frac = QString::fromLatin1(r.fracDigits);
        if (frac.size() < s.minDec)
            frac += QString(s.minDec - frac.size(), u'0');
        // Tests the rounded value, so -0.004 under "0.00" prints without a sign. The sign follows
        // the prefix, next to the digits.
        if (minus && !r.isZero())
            out += locale.negativeSign();
        out += intPart;
        // The point is printed only with decimals after it: 5 under "0.##" is "5".
        if (!frac.isEmpty())
            out += locale.decimalPoint() + frac;
    }
    out += s.suffix;
    return out;
}

QString plainNumber(const Decimal &d, const QLocale &locale)
{
    QString out;
    if (d.negative)
        out += locale.negativeSign();
    out += d.intDigits.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(d.intDigits);
    if (!d.fracDigits.isEmpty())
        out += locale.decimalPoint() + QString::fromLatin1(d.fracDigits);
    return out;
}

// Lists the same types toDecimal reads as numbers; keep both lists in step. Bool and text are left
// out.
bool isNumericType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

NumberFormat::NumberFormat(const QString &format) : m_source(format)
{
    // No sections is the mark of an empty format and makes formatNumber print the plain number.
    // Any other text yields at least one section, so sections[0] exists from then on.
    if (format.isEmpty())
        return;
    // Sections past the third are dropped. The full text stays in m_source for dates.
    for (const QString &section : splitSections(format).mid(0, 3))
        m_sections.push_back(parseSection(section));
}

double Decimal::toDouble() const
{
    QByteArray text = (negative ? "-" : "") + (intDigits.isEmpty() ? QByteArray("0") : intDigits);
    if (!fracDigits.isEmpty())
        text += '.' + fracDigits;
    return text.toDouble();
}

bool toDecimal(const QVariant &value, Decimal *out)
{
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        *out = fromDouble(value.toDouble());
        return true;
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::Char: case QMetaType::SChar:
        *out = fromInteger(value.toLongLong());
        return true;
    case QMetaType::ULongLong: case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong:
    case QMetaType::UChar:
        *out = fromUnsigned(value.toULongLong());
        return true;
    case QMetaType::QString:
        return parseDecimalText(value.toString(), out);
    case QMetaType::QByteArray:
        return parseDecimalText(QString::fromLatin1(value.toByteArray()), out);
    default:
        return false;
    }
}

bool toNumber(const QVariant &value, double *out)
{
    if (value.isNull() || !value.isValid())
        return false;
    // Numeric types convert directly, so a double is not cut to 15 digits here as it would be
    // through Decimal.
    if (isNumericType(value)) {
        *out = value.toDouble();
        return true;
    }
    Decimal d;
    if (!toDecimal(value, &d))
        return false;
    *out = d.toDouble();
    return true;
}

QString formatNumber(const NumberFormat &format, const Decimal &value, const QLocale &locale)
{
    const auto &sections = format.sections();
    if (sections.empty())
        return plainNumber(value, locale);
    // The zero section is for exact zeros: 0.001 under "0.00;-0.00;-" still uses the first section
    // and prints as zero with two decimals.
    if (value.isZero() && sections.size() >= 3)
        return applySection(sections[2], value, locale, false);
    if (value.negative && sections.size() >= 2 && !format.source().isEmpty()) {
        // A blank negative section, as in "0;;-", counts as not given, and the first section with
        // a minus sign serves instead.
        const auto &neg = sections[1];
        if (neg.hasDigits || !neg.prefix.isEmpty() || !neg.suffix.isEmpty()) {
            // The negative section brings its own mark, so it gets the absolute value: -3.5 under
            // "0.00;(0.00)" prints as (3,50) in a comma locale.
            Decimal abs = value;
            abs.negative = false;
            // A negative that rounds to zero prints as zero, through the positive section.
            if (rounded(abs, neg.maxDec).isZero())
                return applySection(sections[0], abs, locale, false);
            return applySection(neg, abs, locale, false);
        }
    }
    return applySection(sections[0], value, locale, value.negative);
}

QString formatNumber(const NumberFormat &format, double value, const QLocale &locale)
{
    return formatNumber(format, fromDouble(value), locale);
}

QString formatValue(const NumberFormat &format, const QVariant &value, const QLocale &locale,
                    bool numeric)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format.source(),
                              QDateTime(value.toDate(), QTime(0, 0)), locale);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString f = format.source();
        // A time of exactly midnight is taken as a date without time and is not printed.
        if (f.isEmpty())
            f = dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                         : QStringLiteral("dd/mm/yyyy hh:nn:ss");
        return formatDateTime(f, dt, locale);
    }
    case QMetaType::QTime:
        // The fixed date only makes the QDateTime valid, since formatDateTime prints nothing for
        // an invalid one.
        return formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format.source(),
                              QDateTime(QDate(2000, 1, 1), value.toTime()), locale);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    const bool textValue = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    // Keeps codes such as "007" intact; with `numeric` set they would print as 7.
    if (textValue && !numeric && format.isEmpty())
        return value.toString();
    Decimal d;
    if (toDecimal(value, &d))
        return formatNumber(format, d, locale);
    return value.toString();
}

// Parses the format on each call; for many values, build one NumberFormat and use the other
// overload.
QString formatValue(const QString &format, const QVariant &value, const QLocale &locale, bool numeric)
{
    return formatValue(NumberFormat(format), value, locale, numeric);
}

QString formatDateTime(const QString &format, const QDateTime &value, const QLocale &locale)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Tells whether an "mm" that follows means minutes. An hour field sets it; other fields and
    // most separators clear it, while ':', ' ' and quoted text leave it alone.
    bool lastWasHour = false;
    const qsizetype n = format.size();
    auto run = [&](qsizetype i) {
        const QChar c = format.at(i).toLower();
        qsizetype j = i;
        while (j < n && format.at(j).toLower() == c)
            ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar raw = format.at(i);
        const QChar c = raw.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(raw, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const qsizetype len = run(i);
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        bool hour = false;
        if (c == u'd') {
            if (len >= 4) out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (len == 2) out += two(date.day());
            else out += QString::number(date.day());
        } else if (c == u'm') {
            // In "hh:mm dd/mm" the first "mm" is minutes and the second the month. Three or more
            // letters give the month name even after an hour.
            if (lastWasHour && len <= 2) {
                out += len == 2 ? two(time.minute()) : QString::number(time.minute());
            } else if (len >= 4) out += locale.monthName(date.month(), QLocale::LongFormat);
            else if (len == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else if (len == 2) out += two(date.month());
            else out += QString::number(date.month());
        } else if (c == u'y') {
            out += len <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (c == u'h') {
            out += len >= 2 ? two(time.hour()) : QString::number(time.hour());
            hour = true;
        } else if (c == u'n') {
            out += len >= 2 ? two(time.minute()) : QString::number(time.minute());
        } else if (c == u's') {
            out += len >= 2 ? two(time.second()) : QString::number(time.second());
        } else if (c == u'z') {
            out += len >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
        } else {
            // Copies the whole run from the format, keeping its original case.
            out += format.mid(i, len);
            i += len;
            // A separator between the hour and "mm" keeps "mm" meaning minutes.
            if (c == u':' || c == u' ')
                continue;
            lastWasHour = false;
            continue;
        }
        lastWasHour = hour;
        i += len;
    }
    return out;
}

} // namespace platform::report
