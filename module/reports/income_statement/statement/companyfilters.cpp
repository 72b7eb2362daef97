/*
 * Parses the text of the company and stock-location filters. The two treat bad input differently:
 * an unreadable company line throws, while an unreadable location stays in the list as -1.
 */
#include "module/reports/income_statement/statement/companyfilters.h"

#include "platform/app/failure.h"

#include <cmath>

namespace module::reports::income_statement {

std::optional<double> companyCode(const QString &line, const QLocale &locale)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // "nan" and "inf" read as numbers too, but name no company.
    if (!ok || !std::isfinite(value))
        throw platform::app::ConversionError(QStringLiteral("'%1' não é um código de empresa válido.").arg(line));
    return value;
}

QList<int> stockLocations(const QString &almoxarifados)
{
    QList<int> out;
    if (almoxarifados.isEmpty())
        return out;
    for (const QString &piece : almoxarifados.split(u',')) {
        bool ok = false;
        const int value = piece.trimmed().toInt(&ok);
        // "1, 2,x" gives 1, 2, -1. An empty piece, as in "1,,2", also gives -1, so the result has
        // one entry for each piece and a non-empty text never yields an empty list.
        out.append(ok ? value : -1);
    }
    return out;
}

} // namespace module::reports::income_statement
