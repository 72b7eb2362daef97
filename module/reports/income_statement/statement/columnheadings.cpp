/*
 * Words the headings of a statement's columns and decides which column layout and analyses apply.
 * Titles are derived from a column's kind together with its closing date or its company, and dates
 * are written in a fixed day/month/year form. A column whose needed dates are invalid gets an
 * empty text or list, not an error.
 */
#include "module/reports/income_statement/statement/columnheadings.h"

#include "module/reports/income_statement/statement/incomestatement.h"

namespace module::reports::income_statement {

QString shortCompanyName(const QString &name)
{
    // As many whole words as fit a column's title; a first word longer than that is cut.
    constexpr int room = 16;
    // simplified() turns runs of white space into single spaces, so the lengths summed below match
    // the text that is built.
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    QString out;
    for (const QString &word : words) {
        if (out.isEmpty()) {
            out = word.left(room);
            continue;
        }
        // The 1 is the joining space. "Casa do Norte Comercial" grows to 4, 7, then 13 characters;
        // the last word would make 23, so "Casa do Norte" is returned. The loop stops there, so a
        // later short word is not pulled forward past a skipped one.
        if (out.size() + 1 + word.size() > room)
            break;
        out += u' ' + word;
    }
    return out;
}

QString columnTitle(const StatementColumn &column)
{
    switch (column.kind) {
    case StatementColumn::Kind::Month: {
        // The month's own name, not the locale's: the statement is printed in Portuguese. Named by
        // its last day, which an accumulated column shares with the month it closes.
        static const char *const months[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};
        // Month 0 marks an invalid date and is turned away below, before month - 1 indexes the
        // array.
        const int month = column.to.isValid() ? column.to.month() : 0;
        if (month < 1)
            return QString();
        return QString::fromLatin1(months[month - 1]) + u'/' + QString::number(column.to.year());
    }
    case StatementColumn::Kind::Quarter: {
        if (!column.to.isValid())
            return QString();
        // The integer division groups months by three: August gives (8 - 1) / 3 + 1 = 3, December
        // 11 / 3 + 1 = 4.
        return QString::fromUtf8("%1º tri/%2").arg((column.to.month() - 1) / 3 + 1).arg(column.to.year());
    }
    case StatementColumn::Kind::Company: {
        // Padded to at least two digits, never cut: 7 becomes "07" and 123 stays "123".
        const QString code = QStringLiteral("%1").arg(column.company, 2, 10, QLatin1Char('0'));
        const QString name = shortCompanyName(column.companyName);
        return name.isEmpty() ? code : code + u' ' + name;
    }
    case StatementColumn::Kind::Consolidated:
        return QStringLiteral("Consolidado");
    case StatementColumn::Kind::Total:
        return QStringLiteral("Total");
    case StatementColumn::Kind::Comparison:
        return QString::fromUtf8("Comparação");
    case StatementColumn::Kind::Period:
        break;
    }
    // Reached by Kind::Period, which leaves the switch by its break.
    return QString::fromUtf8("Período");
}

bool printsInColumns(const IncomeStatement &statement)
{
    return statement.columns().size() > 1;
}

StatementAnalysis shownAnalysis(const IncomeStatement &statement)
{
    StatementAnalysis shown = statement.analysis();
    shown.horizontal = shown.horizontal && statement.columns().size() > 1;
    return shown;
}

QString columnDates(const StatementColumn &column)
{
    if (!column.from.isValid() || !column.to.isValid())
        return QString();
    return column.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
           + column.to.toString(QStringLiteral("dd/MM/yyyy"));
}

QStringList columnDateLines(const StatementColumn &column)
{
    if (!column.from.isValid() || !column.to.isValid())
        return {};
    // The same format as columnDates, split after the "a"; a change to one has to be made in the
    // other.
    return {column.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a"),
            column.to.toString(QStringLiteral("dd/MM/yyyy"))};
}

} // namespace module::reports::income_statement
