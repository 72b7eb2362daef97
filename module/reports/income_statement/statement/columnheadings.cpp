#include "module/reports/income_statement/statement/columnheadings.h"

#include "module/reports/income_statement/statement/incomestatement.h"

namespace module::reports::income_statement {

QString columnTitle(const StatementColumn &column)
{
    switch (column.kind) {
    case StatementColumn::Kind::Month: {
        // The month's own name, not the locale's: the statement is printed in Portuguese.
        static const char *const months[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};
        const int month = column.from.isValid() ? column.from.month() : 0;
        if (month < 1)
            return QString();
        return QString::fromLatin1(months[month - 1]) + u'/' + QString::number(column.from.year());
    }
    case StatementColumn::Kind::Total:
        return QStringLiteral("Total");
    case StatementColumn::Kind::Comparison:
        return QString::fromUtf8("Comparação");
    case StatementColumn::Kind::Period:
        break;
    }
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
    return {column.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a"),
            column.to.toString(QStringLiteral("dd/MM/yyyy"))};
}

} // namespace module::reports::income_statement
