#pragma once

// Exact decimal arithmetic on the amounts' text (PostgreSQL numeric as the server prints it),
// with whole numbers of any size (GMP), so no binary fraction ever stands in for an amount.

#include <QLocale>
#include <QString>
#include <QVariant>

#include <gmp.h>

namespace module::reports::income_statement {

// A whole number of any size, owned.
class BigInt
{
public:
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

// Reads the plain decimal text PostgreSQL prints for numeric ("-1234.50"); false for anything
// else (null, empty, exponents, NaN).
bool parseDecimal(const QVariant &value, ExactDecimal *out);

// value x 10^places.
void scaleUp(mpz_ptr value, unsigned long places);

// A running sum of decimal texts, kept exact whatever their number and scales: each value costs
// one addition (the sum is rescaled only when a value brings more decimals than seen so far).
class DecimalSum
{
public:
    // Adds a value; a null one adds nothing. False, and nothing added, for a text that is no
    // decimal number.
    bool add(const QVariant &value);
    // Subtracts a value, as add does.
    bool subtract(const QVariant &value);
    // The sum as plain decimal text, with as many decimals as the most precise value added
    // ("0" for an empty sum).
    QString text() const;
    // Whether the sum equals the value numerically (null taken as 0); false for a value that is
    // no decimal number.
    bool equals(const QVariant &value) const;

private:
    bool accumulate(const QVariant &value, bool negate);
    // Carries the pending part into the digits.
    void carryPending();
    // The sum on its scale: the digits and the pending part.
    void total(mpz_ptr out) const;

    BigInt m_digits;
    __int128 m_pending = 0; // added to the digits, on the same scale
    unsigned long m_scale = 0;
};

// A decimal for a reader, in the locale's separators with thousands grouped: rounded half away
// from zero to `places` decimals (at least that many shown), or exactly as it is when `places` is
// negative; null is 0. A text that is no decimal number is returned as it stands, so a message
// still shows what was there.
QString decimalDisplay(const QVariant &value, int places, const QLocale &locale = QLocale());
// An amount as the statement prints money ("1.794.678,38").
inline QString moneyText(const QVariant &value, const QLocale &locale = QLocale())
{
    return decimalDisplay(value, 2, locale);
}

} // namespace module::reports::income_statement
