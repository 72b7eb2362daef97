/*
 * Works out percentages and group profit on whole numbers: amounts are parsed into digits and a
 * scale, brought to one scale and, for percentages, divided once, so the only rounding is in
 * roundedQuotient. A percentage with an operand that is no decimal, or with a zero divisor, is
 * null. comparedColumns picks the earlier column for horizontalChange.
 */
#include "module/reports/income_statement/statement/statementanalysis.h"

#include "module/reports/income_statement/statement/exactdecimal.h"

#include <algorithm>

namespace module::reports::income_statement {

namespace {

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
    // Doubling the remainder avoids halving an odd divisor: 5 / 2 leaves q = 2 and r = 1, and 2 >=
    // 2 makes it 3.
    mpz_mul_2exp(r.get(), r.get(), 1);
    BigInt d;
    mpz_abs(d.get(), denominator);
    if (mpz_cmp(r.get(), d.get()) >= 0) {
        // The operands give the sign because the truncated q may be 0: -1 / 2 must become -1, not
        // 1.
        if ((mpz_sgn(n.get()) < 0) != (mpz_sgn(denominator) < 0))
            mpz_sub_ui(q.get(), q.get(), 1);
        else
            mpz_add_ui(q.get(), q.get(), 1);
    }
    // Taken after rounding, so a result of zero carries no minus sign.
    const bool negative = mpz_sgn(q.get()) < 0;
    mpz_abs(q.get(), q.get());
    QByteArray text(qsizetype(mpz_sizeinbase(q.get(), 10) + 2), '\0');
    mpz_get_str(text.data(), 10, q.get());
    text.truncate(qsizetype(qstrlen(text.constData())));
    while (text.size() <= kPercentDecimals)
        text.prepend('0');
    text.insert(text.size() - kPercentDecimals, '.');
    return QString::fromLatin1((negative ? "-" : "") + text);
}

} // namespace

QVariant verticalShare(const QVariant &amount, const QVariant &base)
{
    ExactDecimal a;
    ExactDecimal b;
    if (!parseDecimal(amount, &a) || !parseDecimal(base, &b) || mpz_sgn(b.digits.get()) == 0)
        return {};
    // a / b x 100 = (A x 10^sb x 100) / (B x 10^sa)
    scaleUp(a.digits.get(), b.scale + 2);
    // For 25.0 of 200, A becomes 250 x 100 and B 200 x 10, which is 12.5 percent.
    scaleUp(b.digits.get(), a.scale);
    return roundedQuotient(a.digits.get(), b.digits.get());
}

QVariant horizontalChange(const QVariant &current, const QVariant &earlier)
{
    ExactDecimal c;
    ExactDecimal e;
    if (!parseDecimal(current, &c) || !parseDecimal(earlier, &e) || mpz_sgn(e.digits.get()) == 0)
        return {};
    // both on one scale, then (C - E) x 100 / |E|
    const unsigned long scale = std::max(c.scale, e.scale);
    scaleUp(c.digits.get(), scale - c.scale);
    scaleUp(e.digits.get(), scale - e.scale);
    BigInt change;
    mpz_sub(change.get(), c.digits.get(), e.digits.get());
    mpz_mul_ui(change.get(), change.get(), 100);
    // The absolute base keeps a rise positive: from -50 to -25 is +50 percent.
    mpz_abs(e.digits.get(), e.digits.get());
    return roundedQuotient(change.get(), e.digits.get());
}

QVariant groupGrossProfit(const QVariant &sales, const QVariant &opening, const QVariant &purchases,
                          const QVariant &closing)
{
    // Null sales give no profit at all, while a null stock or purchase counts as zero.
    if (sales.isNull() || !sales.isValid())
        return {};
    DecimalSum profit;
    if (!profit.add(sales) || !profit.subtract(opening) || !profit.subtract(purchases) || !profit.add(closing))
        return {};
    return profit.text();
}

// A month or quarter is compared only with a neighbour of its own kind: Month, Month, Company
// gives -1, 0, -1.
QList<int> comparedColumns(const QList<StatementColumn> &columns)
{
    using Kind = StatementColumn::Kind;
    int comparison = -1;
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].kind == Kind::Comparison)
            comparison = int(c);
    QList<int> out;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if ((columns[c].kind == Kind::Month || columns[c].kind == Kind::Quarter) && c > 0
            && columns[c - 1].kind == columns[c].kind)
            out << int(c - 1);
        else if (columns[c].kind == Kind::Period)
            out << comparison;
        else
            out << -1;
    }
    return out;
}

} // namespace module::reports::income_statement
