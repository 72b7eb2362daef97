/*
 * Works out the statement's percentages and a group's gross profit on exact decimals. Amounts come
 * in as decimal text, parse turns them into a GMP whole number with a decimal scale, scaleUp
 * brings operands to a common power of ten, and decimalText turns the result back into text, so no
 * step passes through a double. An operand that cannot be used gives an empty QVariant rather than
 * a zero. The last function does no arithmetic: it pairs columns by index for the comparison.
 */
#include "module/reports/income_statement/statementanalysis.h"

#include <gmp.h>

#include <algorithm>

namespace module::reports::income_statement {

namespace {

// A whole number of any size (GMP), owned.
class BigInt
{
public:
    // mpz_t points at memory GMP allocates, so a copied object would clear the same memory twice;
    // that is why copying is deleted and values are passed as get() pointers.
    BigInt() { mpz_init(m_value); }
    ~BigInt() { mpz_clear(m_value); }
    BigInt(const BigInt &) = delete;
    BigInt &operator=(const BigInt &) = delete;
    mpz_ptr get() { return m_value; }
    mpz_srcptr get() const { return m_value; }

private:
    mpz_t m_value;
};

// A decimal as digits and a scale: value = digits / 10^scale.
struct ExactDecimal
{
    BigInt digits;
    unsigned long scale = 0;
};

// Reads the plain decimal text PostgreSQL prints for numeric ("-1234.50"); nothing for anything
// else (null, empty, exponents, NaN).
bool parse(const QVariant &value, ExactDecimal *out)
{
    if (value.isNull() || !value.isValid())
        return false;
    const QByteArray text = value.toString().trimmed().toLatin1();
    QByteArray digits;
    unsigned long scale = 0;
    bool point = false;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            digits += '-';
        // The plus sign is stepped over without being kept, because mpz_set_str takes a leading
        // minus but rejects a plus.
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
    // "-1234.50" leaves digits -123450 and scale 2; trailing zeros count, so the scale follows the
    // text and not the value.
    out->scale = scale;
    return mpz_set_str(out->digits.get(), digits.constData(), 10) == 0;
}

// Multiplies in place by 10^places and leaves the scale field of an ExactDecimal alone, so callers
// must take the new scale into account themselves. Zero places multiplies by one.
void scaleUp(mpz_ptr value, unsigned long places)
{
    BigInt power;
    mpz_ui_pow_ui(power.get(), 10, places);
    mpz_mul(value, value, power.get());
}

// digits / 10^scale as decimal text ("-0.05").
QString decimalText(mpz_srcptr digits, unsigned long scale)
{
    BigInt magnitude;
    mpz_abs(magnitude.get(), digits);
    // GMP asks for two bytes beyond the digits, for a sign and the terminator. mpz_sizeinbase may
    // overstate the length by one, hence the truncation to the real string length.
    QByteArray text(qsizetype(mpz_sizeinbase(magnitude.get(), 10) + 2), '\0');
    mpz_get_str(text.data(), 10, magnitude.get());
    text.truncate(qsizetype(qstrlen(text.constData())));
    if (scale > 0) {
        // Pads until one digit stands before the point: digits 5 with scale 2 become "005", then
        // "0.05".
        while (text.size() <= qsizetype(scale))
            text.prepend('0');
        text.insert(text.size() - qsizetype(scale), '.');
    }
    return QString::fromLatin1((mpz_sgn(digits) < 0 ? "-" : "") + text);
}

// numerator / denominator rounded half away from zero to kPercentDecimals places, as text.
QVariant roundedQuotient(mpz_srcptr numerator, mpz_srcptr denominator)
{
    BigInt n;
    mpz_set(n.get(), numerator);
    scaleUp(n.get(), kPercentDecimals);
    BigInt q;
    BigInt r;
    mpz_tdiv_qr(q.get(), r.get(), n.get(), denominator);
    // |r| >= |d| / 2 rounds the quotient away from zero
    mpz_abs(r.get(), r.get());
    // Doubling the remainder keeps the half test in whole numbers. For -5 / 2 the division
    // truncates to -2 with remainder -1; 2 >= 2, so the result moves on to -3.
    mpz_mul_2exp(r.get(), r.get(), 1);
    BigInt d;
    mpz_abs(d.get(), denominator);
    if (mpz_cmp(r.get(), d.get()) >= 0) {
        // The sign comes from the operands, since a quotient truncated to zero has lost it.
        if ((mpz_sgn(n.get()) < 0) != (mpz_sgn(denominator) < 0))
            mpz_sub_ui(q.get(), q.get(), 1);
        else
            mpz_add_ui(q.get(), q.get(), 1);
    }
    return decimalText(q.get(), kPercentDecimals);
}

} // namespace

QVariant verticalShare(const QVariant &amount, const QVariant &base)
{
    ExactDecimal a;
    ExactDecimal b;
    if (!parse(amount, &a) || !parse(base, &b) || mpz_sgn(b.digits.get()) == 0)
        return {};
    // a / b x 100 = (A x 10^sb x 100) / (B x 10^sa)
    scaleUp(a.digits.get(), b.scale + 2);
    // 12.5 of 50.00 is 125 at scale 1 and 5000 at scale 2: 125 x 10^4 over 5000 x 10^1 gives 25
    // percent.
    scaleUp(b.digits.get(), a.scale);
    return roundedQuotient(a.digits.get(), b.digits.get());
}

QVariant horizontalChange(const QVariant &current, const QVariant &earlier)
{
    ExactDecimal c;
    ExactDecimal e;
    if (!parse(current, &c) || !parse(earlier, &e) || mpz_sgn(e.digits.get()) == 0)
        return {};
    // both on one scale, then (C - E) x 100 / |E|
    const unsigned long scale = std::max(c.scale, e.scale);
    // scale is the larger of the two, so neither unsigned subtraction can wrap.
    scaleUp(c.digits.get(), scale - c.scale);
    scaleUp(e.digits.get(), scale - e.scale);
    BigInt change;
    mpz_sub(change.get(), c.digits.get(), e.digits.get());
    mpz_mul_ui(change.get(), change.get(), 100);
    // Dividing by the absolute value lets the sign follow the direction of the change: from -100
    // to 80 is +180 percent.
    mpz_abs(e.digits.get(), e.digits.get());
    return roundedQuotient(change.get(), e.digits.get());
}

QVariant groupGrossProfit(const QVariant &sales, const QVariant &opening, const QVariant &purchases,
                          const QVariant &closing)
{
    // Each term starts as zero at scale 0, so a null opening, purchases or closing counts as zero.
    // Null sales, or text that does not parse in any term, gives no result.
    ExactDecimal terms[4];
    if (!parse(sales, &terms[0]))
        return {};
    const QVariant *others[] = {&opening, &purchases, &closing};
    for (int i = 0; i < 3; ++i)
        if (!others[i]->isNull() && !parse(*others[i], &terms[i + 1]))
            return {};
    unsigned long scale = 0;
    for (const ExactDecimal &t : terms)
        scale = std::max(scale, t.scale);
    for (ExactDecimal &t : terms)
        scaleUp(t.digits.get(), scale - t.scale);
    BigInt profit;
    mpz_sub(profit.get(), terms[0].digits.get(), terms[1].digits.get());
    mpz_sub(profit.get(), profit.get(), terms[2].digits.get());
    mpz_add(profit.get(), profit.get(), terms[3].digits.get());
    // Sales 100 - opening 30 - purchases 50 + closing 20 gives 40, unrounded and with as many
    // decimals as the longest term.
    return decimalText(profit.get(), scale);
}

// For each column, the index of the column it is measured against, or -1 for none. Month, Month,
// Comparison, Period gives -1, 0, -1, 2.
QList<int> comparedColumns(const QList<StatementColumn> &columns)
{
    using Kind = StatementColumn::Kind;
    // Searched in a pass of its own, so a Period finds its Comparison on either side. The last
    // Comparison wins, and without one the Period gets -1.
    int comparison = -1;
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].kind == Kind::Comparison)
            comparison = int(c);
    QList<int> out;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].kind == Kind::Month && c > 0 && columns[c - 1].kind == Kind::Month)
            out << int(c - 1);
        else if (columns[c].kind == Kind::Period)
            out << comparison;
        else
            out << -1;
    }
    return out;
}

} // namespace module::reports::income_statement
