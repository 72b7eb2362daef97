#pragma once
// Display formats of report fields. Pure functions: (format, value, locale) -> text.
//
// Number formats follow the layouts' own notation (the one of the suite's original report
// designer): sections "positive;negative;zero"; '0' a digit always shown, '#' a digit shown when
// significant, ',' anywhere in the integer part turns thousands grouping on, the first '.' is the
// decimal point, text in quotes and any other character is copied as it stands. The separators
// printed are those of the locale, not the ',' and '.' of the format. Rounding is half away from
// zero on the decimal value ("2.675" -> "2,68"). An empty format prints the plain number: up to
// 15 significant digits, no grouping, the locale's decimal point.
//
// Date formats use the same notation: d dd ddd dddd, m mm mmm mmmm (minutes right after h/hh),
// yy yyyy, h hh, n nn (minutes), s ss, z zzz; '/' and ':' print as they stand.

#include <QLocale>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform::report {

// A parsed number format; parse once, apply to many values.
class NumberFormat {
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString &format);

    const QString &source() const { return m_source; }
    bool isEmpty() const { return m_sections.empty(); }

    struct Section {
        QString prefix;
        QString suffix;
        int minInt = 0;       // integer digits always shown
        int minDec = 0;       // decimals always shown
        int maxDec = 0;       // decimals at most
        bool thousands = false;
        bool hasDigits = false;
    };
    const std::vector<Section> &sections() const { return m_sections; }

private:
    QString m_source;
    std::vector<Section> m_sections;
};

// A number as a decimal string: exact for text values (PostgreSQL numeric arrives as text),
// 15 significant digits for binary doubles.
struct Decimal {
    bool negative = false;
    QByteArray intDigits;  // no leading zeros; empty for 0
    QByteArray fracDigits; // no trailing zeros
    bool isZero() const { return intDigits.isEmpty() && fracDigits.isEmpty(); }
    double toDouble() const;
};

// Reads a number from a value: the numeric types, and text holding a plain decimal number
// ("-1234.50", C notation, as PostgreSQL prints numeric). False for null and for other text.
bool toDecimal(const QVariant &value, Decimal *out);
bool toNumber(const QVariant &value, double *out);

QString formatNumber(const NumberFormat &format, const Decimal &value, const QLocale &locale);
QString formatNumber(const NumberFormat &format, double value, const QLocale &locale);

// The text of a field value. Null prints nothing. Numbers (and number text, when `numeric` is
// set or a format is given) are formatted; dates print "dd/mm/yyyy"; other text prints as it is.
QString formatValue(const NumberFormat &format, const QVariant &value, const QLocale &locale,
                    bool numeric = false);
QString formatValue(const QString &format, const QVariant &value, const QLocale &locale,
                    bool numeric = false);

// Date and time in the layouts' notation, e.g. "dd/mm/yyyy hh:nn".
QString formatDateTime(const QString &format, const QDateTime &value, const QLocale &locale);

} // namespace platform::report
