#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The host's session parameter rows as the module's parameter lines, text rules only.
namespace module::host {

// The line "NAME=VALUE" of one row the host wrote: its name begins with "*BDE*", and NAME is
// that name with every "*BDE*" taken out. Nothing for a row that is not the host's, or whose
// NAME holds "=": the part before the "=" would be read as its name, another setting.
std::optional<QString> parameterLine(const QString &rowName, const QString &value);

// "LANGUAGE" of the parameter lines: 1 Portuguese, 2 Spanish, 3 English; 1 when missing or not
// a whole number.
int languageFrom(const QStringList &params);

} // namespace module::host
