// Number and date formats of report fields: any format text against any value text.
#include "fuzz/fuzzinput.h"
#include "platform/report/format.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

using namespace platform::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QLocale locale = fuzz::locale(in.byte());
    const uint8_t kind = in.byte();
    const QString formatText = in.text();
    const QString valueText = in.text();

    const NumberFormat format(formatText);
    if (format.sections().size() > 3)
        fuzz::broken("more than three sections", formatText);

    // A value as PostgreSQL's numeric text, and the same bytes as a double and as an integer.
    Decimal d;
    if (toDecimal(QVariant(valueText), &d)) {
        if (d.intDigits.startsWith('0') || d.fracDigits.endsWith('0'))
            fuzz::broken("decimal not normalised", valueText);
        const QString out = formatNumber(format, d, locale);
        if (format.isEmpty() && d.isZero() && out != u"0")
            fuzz::broken("plain zero", out);
    }
    double number = 0;
    std::memcpy(&number, data, std::min(size, sizeof number));
    formatNumber(format, number, locale);
    formatValue(format, QVariant(qlonglong(number == number && std::fabs(number) < 9e18 ? qlonglong(number) : 0)), locale);
    formatValue(format, QVariant(valueText), locale, kind & 1);

    // Any date format on a date and time picked by the input.
    const QDate date = QDate::fromJulianDay(qint64(kind) * 40000 + in.byte() * 157 + 2400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((number == number ? std::fabs(std::fmod(number, 86400000.0)) : 0)));
    formatDateTime(formatText, QDateTime(date, time), locale);
    formatValue(format, QVariant(date), locale);
    return 0;
}
