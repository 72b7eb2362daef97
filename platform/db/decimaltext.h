#pragma once

// Exact decimal numbers as the server prints numeric ("-1234.50"): compared and added digit by
// digit, never through a double, so that a list of amounts sorts and totals to the cent however
// long the amounts are.

#include <QString>
#include <QStringView>

#include <optional>

namespace platform::db {

// True for an optional sign, digits and at most one decimal point with a digit somewhere.
bool isDecimalText(QStringView text);

// -1, 0 or 1 as `a` is less than, equal to or greater than `b`; nothing when either is not
// decimal text. "1.50" equals "1.5", "-0" equals "0".
std::optional<int> compareDecimalText(QStringView a, QStringView b);

// The exact sum, in the same plain form ("-0.25", "1207074802900.7552"); nothing when either is
// not decimal text. Keeps as many decimals as the longer operand has.
std::optional<QString> addDecimalText(QStringView a, QStringView b);

} // namespace platform::db
