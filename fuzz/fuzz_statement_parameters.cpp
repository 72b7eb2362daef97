// The run's filters out of text: the company memo, line by line, and a stock-location list.
#include "fuzz/fuzzinput.h"
#include "module/reports/income_statement/companyfilters.h"
#include "platform/app/failure.h"

#include <cmath>

using namespace module::reports::income_statement;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QLocale locale = fuzz::locale(in.byte());
    const QString text = in.text();

    for (const QString &line : text.split(u'\n')) {
        try {
            const std::optional<double> code = companyCode(line, locale);
            if (code && !std::isfinite(*code))
                fuzz::broken("company code not finite", line);
            if (!code && !line.trimmed().isEmpty())
                fuzz::broken("a non-blank line skipped", line);
        } catch (const platform::app::ConversionError &) {
        }
    }

    const QList<int> locations = stockLocations(text);
    const qsizetype expected = text.isEmpty() ? 0 : text.count(u',') + 1;
    if (locations.size() != expected)
        fuzz::broken("one location per piece", text);
    return 0;
}
