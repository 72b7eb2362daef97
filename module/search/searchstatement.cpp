/*
 * Builds the line list of a search statement and rewrites its search and sort clauses in place.
 * The two marker lines are the fixed points: each rewrite looks them up afresh, because inserting
 * a search line shifts what follows.
 */
#include "module/search/searchstatement.h"

#include "platform/db/sqlparameters.h"

namespace module::search::statement {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // Text made only of blanks has already moved begin up to end, so this loop stops at once and
    // the result is empty.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString orderLine(const QString &column)
{
    return QStringLiteral("ORDER BY ") + platform::db::quoteIdentifier(column);
}

QStringList openLines(const QString &sql, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, InlineViewClose, WhereMarker, OrderByMarker};
    const QString order = trimBlanks(orderField);
    if (!order.isEmpty())
        lines.append(orderLine(order));
    return lines;
}

int markerLine(const QStringList &lines, const QString &marker)
{
    // Runs from the bottom because the caller's own SELECT stands above the anchors and may
    // contain the same text.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return int(i);
    return -1;
}

void replaceSearchLine(QStringList &lines, const QString &searchLine)
{
    int where = markerLine(lines, WhereMarker);
    const int orderBy = markerLine(lines, OrderByMarker);
    if (where < 0) {
        // Lines that lost their anchor still get a search clause in front of the order clause.
        where = orderBy < 0 ? int(lines.size()) : orderBy;
    } else if (orderBy > where) {
        lines.remove(where, orderBy - where);
    }
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, searchLine);
}

void replaceOrderLine(QStringList &lines, const QString &column)
{
    const int orderBy = markerLine(lines, OrderByMarker);
    if (orderBy >= 0)
        lines.remove(orderBy, lines.size() - orderBy);
    lines.append(OrderByMarker);
    lines.append(orderLine(column));
}

} // namespace module::search::statement
