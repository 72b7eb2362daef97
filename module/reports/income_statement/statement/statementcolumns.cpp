/*
 * Works out, by date arithmetic alone, which dates and companies each column of a statement reads.
 * statementColumns is the way in: it checks the period, lets periodColumns build the columns of
 * the mode, with calendarColumns cutting months and quarters, and then checks the finished columns
 * against the earliest usable date. A refusal is thrown as ColumnsRefused, so the caller gets a
 * complete list or none. The remaining functions translate mode and kind names or read a finished
 * list back, and wholePeriodColumn relies on the order in which the columns are built here.
 */
#include "module/reports/income_statement/statement/statementcolumns.h"

#include <algorithm>

namespace module::reports::income_statement {

namespace {
QString shown(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Counts calendar months, not elapsed ones: 31/01 to 01/02 touches 2.
int monthsTouched(const QDate &from, const QDate &to)
{
    return (to.year() - from.year()) * 12 + (to.month() - from.month()) + 1;
}

void requireOrderedPeriod(const QDate &from, const QDate &to)
{
    // Validity is tested first so that the next message has two real dates to print. Equal dates
    // pass as a period of one day.
    if (!from.isValid() || !to.isValid())
        throw ColumnsRefused(QString::fromUtf8("Informe as datas inicial e final do período para comparar colunas."));
    if (from > to)
        throw ColumnsRefused(QString::fromUtf8("O período de %1 a %2 termina antes de começar.").arg(shown(from), shown(to)));
}
} // namespace

QString columnKindName(StatementColumn::Kind kind)
{
    switch (kind) {
    case StatementColumn::Kind::Period:
        return QStringLiteral("period");
    case StatementColumn::Kind::Month:
        return QStringLiteral("month");
    case StatementColumn::Kind::Total:
        return QStringLiteral("total");
    case StatementColumn::Kind::Quarter:
        return QStringLiteral("quarter");
    case StatementColumn::Kind::Company:
        return QStringLiteral("company");
    case StatementColumn::Kind::Consolidated:
        return QStringLiteral("consolidated");
    case StatementColumn::Kind::Comparison:
        // Comparison leaves the switch for the return below. Without a default label, compilers
        // can warn when a new kind is not handled.
        break;
    }
    return QStringLiteral("comparison");
}

// columnModeFromName searches this list, so a mode missing here could not be chosen by name.
QList<ColumnMode> columnModes()
{
    return {ColumnMode::Period,    ColumnMode::Months,   ColumnMode::PreviousYear,
            ColumnMode::PreviousPeriod, ColumnMode::Companies, ColumnMode::Quarters};
}

bool accumulates(ColumnMode mode)
{
    return mode == ColumnMode::Months || mode == ColumnMode::Quarters;
}

qsizetype wholePeriodColumn(const QList<StatementColumn> &columns)
{
    using Kind = StatementColumn::Kind;
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].kind == Kind::Total || columns[c].kind == Kind::Consolidated)
            return c;
    // Accumulated stretches have no total after them; they are recognised by the last column
    // starting on the same day as the first. Plain months and quarters end in a Total and have
    // already returned above.
    if (!columns.isEmpty() && (columns.last().kind == Kind::Month || columns.last().kind == Kind::Quarter)
        && columns.last().from == columns.first().from)
        return columns.size() - 1;
    // An empty list also gives 0, so the caller must know that there is a column before indexing
    // with it.
    return 0;
}

bool splitsByCompany(const QList<StatementColumn> &columns)
{
    return std::any_of(columns.begin(), columns.end(),
                       [](const StatementColumn &c) { return c.kind == StatementColumn::Kind::Company; });
}

QString columnModeName(ColumnMode mode)
{
    switch (mode) {
    case ColumnMode::Period:
        return QStringLiteral("period");
    case ColumnMode::Months:
        return QStringLiteral("months");
    case ColumnMode::PreviousYear:
        return QStringLiteral("previous-year");
    case ColumnMode::Companies:
        return QStringLiteral("companies");
    case ColumnMode::Quarters:
        return QStringLiteral("quarters");
    case ColumnMode::PreviousPeriod:
        break;
    }
    return QStringLiteral("previous-period");
}

// The match is exact, including case; an unknown name gives nullopt and leaves the refusal to the
// caller.
std::optional<ColumnMode> columnModeFromName(QStringView name)
{
    for (ColumnMode mode : columnModes())
        if (name == columnModeName(mode))
            return mode;
    return std::nullopt;
}

namespace {
// The calendar stretches of `months` months each that [from, to] touches, cut at its ends, then
// the whole period; accumulated, each stretch starts on `from` and the last is the whole period.
QList<StatementColumn> calendarColumns(StatementColumn::Kind kind, int months, const QDate &from, const QDate &to,
                                       bool accumulated)
{
    // Numbers the stretches from year 0 and subtracts, the division dropping the part of a
    // stretch. For quarters, 15/02/2024 to 10/07/2024 gives 24294 / 3 - 24289 / 3 + 1 = 8098 -
    // 8096 + 1 = 3.
    const int stretches = (to.year() * 12 + to.month() - 1) / months - (from.year() * 12 + from.month() - 1) / months + 1;
    // (the months have said so already, in their own words)
    if (stretches > kMaxMonthColumns)
        throw ColumnsRefused(QString::fromUtf8("O período de %1 a %2 abrange %3 trimestres; o demonstrativo trimestre a "
                                               "trimestre mostra no máximo %4. Escolha um período menor.")
                                 .arg(shown(from), shown(to))
                                 .arg(stretches)
                                 .arg(kMaxMonthColumns));
    QList<StatementColumn> columns;
    QDate start = from;
    while (start <= to) {
        // Snaps to the first month of the calendar stretch: for quarters, August gives (8 - 1) / 3
        // * 3 + 1 = 7, so the stretch ends on 30/09 even when the period starts in mid-August.
        const int firstMonth = (start.month() - 1) / months * months + 1;
        const QDate stretchEnd = QDate(start.year(), firstMonth, 1).addMonths(months).addDays(-1);
        const QDate end = std::min(stretchEnd, to);
        // start keeps walking from stretch to stretch even when accumulated; only the column's own
        // first day is held at the start of the period.
        columns.append({kind, accumulated ? from : start, end});
        start = end.addDays(1);
    }
    // The last accumulated column already runs from the first day to the last, so a total would
    // repeat it.
    if (!accumulated)
        columns.append({StatementColumn::Kind::Total, from, to});
    return columns;
}

// Every column reads its opening stock on the eve of its start, and the dates go to the server
// as ISO text, which has no year before 1: a column must start after 01/01/0001.
void requireRepresentable(const QList<StatementColumn> &columns, const QDate &from, const QDate &to)
{
    static const QDate first(1, 1, 1);
    for (const StatementColumn &c : columns) {
        // The columns are tested, not the period, because a comparison starts earlier: a period in
        // June of year 1 is fine by itself, but its previous year is not. The message still names
        // the period that was asked for.
        if (c.from.isValid() && c.from > first && c.to.isValid())
            continue;
        throw ColumnsRefused(
            QString::fromUtf8(c.kind == StatementColumn::Kind::Comparison
                                  ? "A comparação com o período de %1 a %2 começaria antes de 02/01/0001; o "
                                    "demonstrativo em colunas lê o estoque da véspera de cada coluna a partir de "
                                    "01/01/0001. Escolha um período posterior."
                                  : "O período de %1 a %2 começa antes de 02/01/0001; o demonstrativo em colunas lê "
                                    "o estoque da véspera de cada coluna a partir de 01/01/0001. Escolha um período "
                                    "posterior.")
                .arg(shown(from), shown(to)));
    }
}

// Declared ahead for statementColumns; the unnamed namespace reopened below is the same one, so
// this is the function defined there.
QList<StatementColumn> periodColumns(ColumnMode mode, const QDate &from, const QDate &to,
                                     const QList<qint64> &companies, bool accumulated);
} // namespace

QList<StatementColumn> statementColumns(ColumnMode mode, const QDate &from, const QDate &to,
                                        const QList<qint64> &companies, bool accumulated)
{
    // Returns before the checks, so the dates of this single column may be null or out of order.
    if (mode == ColumnMode::Period)
        return {{StatementColumn::Kind::Period, from, to}};
    // Must come before the columns are built: the month and day counts below assume two valid
    // dates in order.
    requireOrderedPeriod(from, to);
    // periodColumns ignores the flag for the other modes, so without this refusal the request
    // would be dropped silently.
    if (accumulated && !accumulates(mode))
        throw ColumnsRefused(QString::fromUtf8("O demonstrativo acumulado é feito mês a mês ou trimestre a trimestre."));
    const QList<StatementColumn> columns = periodColumns(mode, from, to, companies, accumulated);
    requireRepresentable(columns, from, to);
    return columns;
}

namespace {
QList<StatementColumn> periodColumns(ColumnMode mode, const QDate &from, const QDate &to,
                                     const QList<qint64> &companies, bool accumulated)
{
    using Kind = StatementColumn::Kind;
    switch (mode) {
    case ColumnMode::Companies: {
        QList<qint64> codes;
        // Keeps the first appearance of each code, so the columns follow the caller's order. The
        // limit below counts distinct companies: 13 codes with one repeated still fit.
        for (qint64 code : companies)
            if (!codes.contains(code))
                codes << code;
        if (codes.isEmpty())
            throw ColumnsRefused(QString::fromUtf8("Informe as empresas do demonstrativo empresa a empresa."));
        if (codes.size() > kMaxCompanyColumns)
            throw ColumnsRefused(QString::fromUtf8("A lista tem %1 empresas; o demonstrativo empresa a empresa mostra "
                                                   "no máximo %2. Escolha menos empresas.")
                                     .arg(codes.size())
                                     .arg(kMaxCompanyColumns));
        QList<StatementColumn> columns;
        for (qint64 code : codes)
            columns.append({Kind::Company, from, to, code, {}});
        // The company stays 0 here, which stands for all the companies of the run.
        columns.append({Kind::Consolidated, from, to});
        return columns;
    }
    case ColumnMode::Quarters:
        return calendarColumns(Kind::Quarter, 3, from, to, accumulated);
    case ColumnMode::Months: {
        // Checked before calendarColumns, whose own refusal speaks of quarters. With stretches of
        // one month both counts agree, so that one cannot be reached from here.
        const int months = monthsTouched(from, to);
        if (months > kMaxMonthColumns)
            throw ColumnsRefused(QString::fromUtf8("O período de %1 a %2 abrange %3 meses; o demonstrativo mês a mês "
                                                   "mostra no máximo %4. Escolha um período menor.")
                                     .arg(shown(from), shown(to))
                                     .arg(months)
                                     .arg(kMaxMonthColumns));
        return calendarColumns(Kind::Month, 1, from, to, accumulated);
    }
    case ColumnMode::PreviousYear:
        // QDate takes 29/02 to 28/02 in a year without it.
        return {{Kind::Period, from, to}, {Kind::Comparison, from.addYears(-1), to.addYears(-1)}};
    case ColumnMode::PreviousPeriod: {
        // Both ends count: 11/03 to 20/03 is 10 days, compared with 01/03 to 10/03.
        const qint64 days = from.daysTo(to) + 1;
        return {{Kind::Period, from, to}, {Kind::Comparison, from.addDays(-days), from.addDays(-1)}};
    }
    case ColumnMode::Period:
        break;
    }
    return {{Kind::Period, from, to}};
}
} // namespace

QList<QDate> stockDates(const QList<StatementColumn> &columns)
{
    QList<QDate> dates;
    for (const StatementColumn &c : columns)
        dates << c.from.addDays(-1) << c.to;
    // std::unique drops only neighbouring repeats, hence the sort. Repeats are usual: the closing
    // date of January is the opening date of February, and a total adds no date of its own.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

} // namespace module::reports::income_statement
