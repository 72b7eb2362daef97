/*
 * Swaps the ORDER BY tail of a query's SQL and reopens it, so repeated sorts replace the clause
 * instead of piling up.
 */
#include "module/forms/titlesort.h"

#include "module/forms/waitcursor.h"
#include "platform/db/query.h"
#include "platform/db/sqlparameters.h"

namespace module::forms {

QStringList sqlSortedBy(const QStringList &lines, const QString &fieldName)
{
    const QString orderByMarker = QString::fromLatin1(kOrderByMarker);
    qsizetype marker = -1;
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        if (lines.at(i).contains(orderByMarker)) {
            marker = i;
            break;
        }
    }
    QStringList out;
    if (marker > 0) {
        out = lines.mid(0, marker);
    } else {
        out = lines;
        out.append(QString::fromLatin1(kWhereMarker));
    }
    out.append(orderByMarker);
    out.append(QStringLiteral("ORDER BY ") + platform::db::quoteIdentifier(fieldName));
    return out;
}

void sortQueryBy(platform::db::Query &query, const QString &fieldName)
{
    const WaitCursor wait;
    query.setSql(sqlSortedBy(query.sql(), fieldName));
    query.open();
}

} // namespace module::forms
