/*
 * Builds the count text with digit grouping forced on: 1234 gives "Total:1,234" in a US English
 * locale.
 */
#include "module/errors/textototal.h"

namespace module::errors {

QString textoTotal(int count, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QStringLiteral("Total:") + grouped.toString(count);
}

} // namespace module::errors
