/*
 * Reads decimal text into a whole number of digits plus a count of decimal places, then sums,
 * compares and prints on integers, so no amount passes through binary floating point. Short values
 * take a quick path in machine integers, while longer ones, or ones with spaces around them, are
 * read into GMP integers. A running sum is held in two parts on one scale, the GMP digits and a
 * 128-bit pending part, and its true value is both added together. The pending part therefore has
 * to be carried into the digits before the sum's scale changes, and whatever reads the sum has to
 * go through total.
 */
#include "module/reports/income_statement/statement/exactdecimal.h"

#include <QByteArray>

namespace module::reports::income_statement {

namespace {
// A decimal of up to 18 digits, as its text gives it.
struct ShortDecimal
{
    // The value is magnitude / 10^scale, negated when negative is set: "-12.50" gives 1250, true
    // and 2.
    unsigned long long magnitude = 0;
    bool negative = false;
    unsigned long scale = 0;
};

// The text of a decimal of up to 18 digits read without a copy of the text (a list of many rows
// sums its amounts so); false for anything else, which the general reading below takes (more
// digits, spaces around it, or no decimal at all).
bool readShortDecimal(QStringView text, ShortDecimal *out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    unsigned long long magnitude = 0;
    int digits = 0;
    unsigned long scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Leading and trailing zeros count towards the 18 too. Below 10^18 the magnitude fits
            // in 64 bits, so the multiplication cannot overflow.
            if (++digits > 18)
                return false;
            magnitude = magnitude * 10 + (c - u'0');
            scale += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    *out = {magnitude, negative, scale};
    return true;
}

bool readShortDecimal(const QVariant &value, ShortDecimal *out)
{
    // The cast of constData is valid only for a variant that holds a QString, so the type is
    // tested first; other types go to the general reading through toString.
    return value.typeId() == QMetaType::QString && !value.isNull()
           && readShortDecimal(QStringView(*static_cast<const QString *>(value.constData())), out);
}

void setInt128(mpz_ptr out, __int128 value)
{
    // Negating after the cast to unsigned keeps the lowest 128-bit value well defined, which
    // negating the signed value would not.
    const unsigned __int128 magnitude = value < 0 ? -static_cast<unsigned __int128>(value)
                                                  : static_cast<unsigned __int128>(value);
    static_assert(sizeof(unsigned long) >= 8, "64 bits in an unsigned long");
    // GMP takes an unsigned long at a time, so the high half goes in first, is shifted up 64 bits,
    // and the low half is added.
    mpz_set_ui(out, static_cast<unsigned long>(magnitude >> 64));
    mpz_mul_2exp(out, out, 64);
    mpz_add_ui(out, out, static_cast<unsigned long>(magnitude & 0xFFFFFFFFFFFFFFFFULL));
    if (value < 0)
        mpz_neg(out, out);
}
} // namespace

// Returns false for null and for text that is not a plain decimal, exponents and group separators
// included. Callers that want null to count as zero test for it before calling.
bool parseDecimal(const QVariant &value, ExactDecimal *out)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (ShortDecimal d; readShortDecimal(value, &d)) {
        mpz_set_ui(out->digits.get(), static_cast<unsigned long>(d.magnitude));
        if (d.negative)
            mpz_neg(out->digits.get(), out->digits.get());
        out->scale = d.scale;
        return true;
    }
    const QByteArray text = value.toString().trimmed().toLatin1();
    QByteArray digits;
    unsigned long scale = 0;
    bool point = false;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // Only the minus is kept, since mpz_set_str does not accept a leading plus.
        if (text[i] == '-')
            digits += '-';
        ++i;
    }
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
            scale += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any)
        return false;
    out->scale = scale;
    return mpz_set_str(out->digits.get(), digits.constData(), 10) == 0;
}

// Multiplies by 10^places. The matching scale is the caller's to raise, or the number changes its
// value.
void scaleUp(mpz_ptr value, unsigned long places)
{
    if (places == 0)
        return;
    BigInt power;
    mpz_ui_pow_ui(power.get(), 10, places);
    mpz_mul(value, value, power.get());
}

bool DecimalSum::add(const QVariant &value)
{
    return accumulate(value, false);
}

bool DecimalSum::subtract(const QVariant &value)
{
    return accumulate(value, true);
}

bool DecimalSum::accumulate(const QVariant &value, bool negate)
{
    // A null adds nothing and still counts as success; false is kept for text that cannot be read.
    if (value.isNull() || !value.isValid())
        return true;
    // A value of up to 18 digits on the sum's scale, or up to 18 places under it, is added to
    // the pending part in machine arithmetic (each term under 10^36); the pending part is carried
    // into the digits before another term could overflow it.
    if (ShortDecimal s; readShortDecimal(value, &s) && s.scale <= m_scale && m_scale - s.scale <= 18) {
        // 2^125 is about 4.2 * 10^37, so a pending part below it plus one term under 10^36 stays
        // well inside the signed 128-bit range.
        constexpr __int128 carryAt = static_cast<__int128>(1) << 125;
        if (m_pending >= carryAt || m_pending <= -carryAt)
            carryPending();
        __int128 term = static_cast<__int128>(s.magnitude);
        // Brings the term to the sum's scale: "2.5" on a scale of 4 goes from 25 to 25000.
        for (unsigned long i = s.scale; i < m_scale; ++i)
            term *= 10;
        // Subtracting a negative value adds it, hence the comparison of the two flags.
        m_pending += (s.negative != negate) ? -term : term;
        return true;
    }
    // The pending part is on the present scale, so it must join the digits before they are scaled
    // up below.
    carryPending();
    ExactDecimal d;
    if (!parseDecimal(value, &d))
        return false;
    if (d.scale > m_scale) {
        scaleUp(m_digits.get(), d.scale - m_scale);
        m_scale = d.scale;
    } else {
        scaleUp(d.digits.get(), m_scale - d.scale);
    }
    if (negate)
        mpz_sub(m_digits.get(), m_digits.get(), d.digits.get());
    else
        mpz_add(m_digits.get(), m_digits.get(), d.digits.get());
    return true;
}

void DecimalSum::carryPending()
{
    if (m_pending == 0)
        return;
    BigInt pending;
    setInt128(pending.get(), m_pending);
    mpz_add(m_digits.get(), m_digits.get(), pending.get());
    m_pending = 0;
}

// Leaves the pending part where it is, so reading a sum does not alter it.
void DecimalSum::total(mpz_ptr out) const
{
    setInt128(out, m_pending);
    mpz_add(out, out, m_digits.get());
}

QString DecimalSum::text() const
{
    BigInt sum;
    total(sum.get());
    BigInt magnitude;
    mpz_abs(magnitude.get(), sum.get());
    // mpz_sizeinbase leaves out the sign and the terminator and may be one too high in base 10,
    // hence the two extra bytes and the cut at the terminator.
    QByteArray digits(qsizetype(mpz_sizeinbase(magnitude.get(), 10) + 2), '\0');
    mpz_get_str(digits.data(), 10, magnitude.get());
    digits.truncate(qsizetype(qstrlen(digits.constData())));
    if (m_scale > 0) {
        // Keeps a digit before the point: 5 on a scale of 2 becomes "005", then "0.05".
        while (digits.size() <= qsizetype(m_scale))
            digits.prepend('0');
        digits.insert(digits.size() - qsizetype(m_scale), '.');
    }
    return QString::fromLatin1((mpz_sgn(sum.get()) < 0 ? "-" : "") + digits);
}

// Compares by value, so 2.5 equals 2.50. A null equals only a zero sum, and unreadable text equals
// none.
bool DecimalSum::equals(const QVariant &value) const
{
    BigInt mine;
    total(mine.get());
    if (value.isNull() || !value.isValid())
        return mpz_sgn(mine.get()) == 0;
    ExactDecimal d;
    if (!parseDecimal(value, &d))
        return false;
    // both on the larger scale
    if (d.scale > m_scale)
        scaleUp(mine.get(), d.scale - m_scale);
    else
        scaleUp(d.digits.get(), m_scale - d.scale);
    return mpz_cmp(mine.get(), d.digits.get()) == 0;
}

// A null is shown as zero and unreadable text is returned as it came. Negative places keep the
// value's own scale.
QString decimalDisplay(const QVariant &value, int places, const QLocale &locale)
{
    ExactDecimal d;
    if (value.isNull() || !value.isValid())
        mpz_set_ui(d.digits.get(), 0);
    else if (!parseDecimal(value, &d))
        return value.toString();
    const unsigned long shown = places < 0 ? d.scale : static_cast<unsigned long>(places);
    if (d.scale > shown) {
        BigInt divisor, remainder;
        mpz_ui_pow_ui(divisor.get(), 10, d.scale - shown);
        // Division truncates towards zero, then a remainder of half the divisor or more moves the
        // result away from zero: -2.345 to two places gives -234 remainder -5, and so -2.35.
        mpz_tdiv_qr(d.digits.get(), remainder.get(), d.digits.get(), divisor.get());
        const int sign = mpz_sgn(remainder.get()); // the dividend's, as truncation keeps it
        mpz_abs(remainder.get(), remainder.get());
        mpz_mul_ui(remainder.get(), remainder.get(), 2);
        if (mpz_cmp(remainder.get(), divisor.get()) >= 0) {
            if (sign < 0)
                mpz_sub_ui(d.digits.get(), d.digits.get(), 1);
            else
                mpz_add_ui(d.digits.get(), d.digits.get(), 1);
        }
    } else {
        scaleUp(d.digits.get(), shown - d.scale);
    }
    // The sign is taken after rounding, so -0.004 to two places is shown as zero without a minus.
    const bool negative = mpz_sgn(d.digits.get()) < 0;
    mpz_abs(d.digits.get(), d.digits.get());
    QByteArray digits(qsizetype(mpz_sizeinbase(d.digits.get(), 10) + 2), '\0');
    mpz_get_str(digits.data(), 10, d.digits.get());
    digits.truncate(qsizetype(qstrlen(digits.constData())));
    while (digits.size() <= qsizetype(shown))
        digits.prepend('0');
    const QString whole = QString::fromLatin1(digits.left(digits.size() - qsizetype(shown)));
    QString out = negative ? locale.negativeSign() : QString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += locale.groupSeparator();
        out += whole[i];
    }
    if (shown > 0)
        out += locale.decimalPoint() + QString::fromLatin1(digits.right(qsizetype(shown)));
    return out;
}

} // namespace module::reports::income_statement
