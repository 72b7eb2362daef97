/*
 * Refuses a period only when both dates are valid and the first is later; equal dates or an
 * invalid one give an empty string.
 */
#include "module/reports/income_statement/statement/periodcheck.h"

namespace module::reports::income_statement {

QString periodError(QDate from, QDate to)
{
    if (from.isValid() && to.isValid() && from > to) {
        const QString shown = QStringLiteral("dd/MM/yyyy");
        return QString::fromUtf8("Período invertido: a data inicial (%1) é posterior à data final (%2).")
            .arg(from.toString(shown), to.toString(shown));
    }
    return QString();
}

} // namespace module::reports::income_statement
