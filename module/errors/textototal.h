#pragma once

#include <QLocale>
#include <QString>

namespace module::errors {

// The footer of a count column: "Total:" and the count with the locale's thousands separator.
QString textoTotal(int count, const QLocale &locale = QLocale());

} // namespace module::errors
