#pragma once

#include <QString>

// Text rules with no database behind them, so that what builds statements from a user's text can
// be exercised on its own.
namespace module::data {

// Case conversion of every letter, accented ones included, one character for one (the letter's
// simple mapping, as the server's Upper and Lower do it: "ß" stays as it is).
QString upperCased(const QString &text);
QString lowerCased(const QString &text);

} // namespace module::data
