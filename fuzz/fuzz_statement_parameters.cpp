// The run's parameters out of text: the company memo, line by line, a stock-location list, and
// the period as the form's two date editors hold it.
#include "fuzz/fuzzinput.h"
#include "module/reports/income_statement/statement/companyfilters.h"
#include "module/reports/income_statement/statement/periodcheck.h"
#include "platform/app/failure.h"
#include "platform/dates/typeddate.h"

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

    // The period: each editor empty, a date or refused; a reversed period is refused by a
    // one-line message that names both dates, any other is not.
    const QDate today(2026, 6, 15);
    QDate from, to;
    const bool fromOk = platform::dates::readEditorDate(in.text(), &from, today);
    const bool toOk = platform::dates::readEditorDate(in.text(), &to, today);
    if (fromOk && toOk) {
        const QString problem = periodError(from, to);
        const bool reversed = from.isValid() && to.isValid() && from > to;
        if (problem.isEmpty() == reversed)
            fuzz::broken("a period refused or let through wrongly", problem);
        if (reversed && (problem.contains(u'\n') || !problem.contains(from.toString(QStringLiteral("dd/MM/yyyy")))
                         || !problem.contains(to.toString(QStringLiteral("dd/MM/yyyy")))))
            fuzz::broken("a reversed period's message", problem);
    }
    return 0;
}
