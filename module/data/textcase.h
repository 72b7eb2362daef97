#pragma once

#include <QString>

// Text rules with no database behind them, so that what builds statements from a user's text can
// be exercised on its own.
namespace module::data {

// Case conversion of a-z / A-Z only; accented and other letters stay as they are.
QString upperAscii(const QString &text);
QString lowerAscii(const QString &text);

} // namespace module::data
