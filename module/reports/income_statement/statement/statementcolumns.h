#pragma once

// The periods a statement shows side by side. Pure date rules, kept apart from the datasets and
// the windows, so that each mode's columns can be checked without a database.

#include "platform/app/failure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace module::reports::income_statement {

// One column of the statement: the dates its figures are read for, both inclusive, and, for a
// company's column, that company alone (otherwise every company of the run).
struct StatementColumn
{
    enum class Kind { Period, Month, Total, Comparison, Quarter, Company, Consolidated };
    Kind kind = Kind::Period;
    QDate from;
    QDate to;
    qint64 company = 0;     // the company a Company column reads alone
    QString companyName{};  // its name, for the column's title

    friend bool operator==(const StatementColumn &, const StatementColumn &) = default;
};

// "period", "month", "total", "comparison", "quarter", "company", "consolidated": how outputs
// name a column's kind.
QString columnKindName(StatementColumn::Kind kind);

// How the user asks for the columns.
enum class ColumnMode {
    Period,          // one column: the period itself
    Months,          // a column per calendar month the period touches, then the whole period
    PreviousYear,    // the period, then the same dates one year earlier
    PreviousPeriod,  // the period, then as many days ending the day before it starts
    Companies,       // a column per company of the run, then all of them together
    Quarters,        // a column per calendar quarter the period touches, then the whole period
};

// "period", "months", "previous-year", "previous-period", "companies", "quarters": the names the
// batch front end takes.
QString columnModeName(ColumnMode mode);
std::optional<ColumnMode> columnModeFromName(QStringView name);
QList<ColumnMode> columnModes();

// A month-by-month statement shows at most this many months.
inline constexpr int kMaxMonthColumns = 12;
// A company-by-company statement shows at most this many companies (with the consolidated
// column, as many columns as the months and their total print readably in blocks).
inline constexpr int kMaxCompanyColumns = 12;

// Whether a mode's columns may run accumulated from the period's first day.
bool accumulates(ColumnMode mode);

// A period the chosen columns cannot be made of; the message names it, in Portuguese.
class ColumnsRefused : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// The columns of a mode for the period [from, to]. A single period is taken as given, as the
// statement has always taken it; the other modes need both dates, the start not after the end,
// and at most kMaxMonthColumns months, else they throw ColumnsRefused. `companies` are the run's
// company codes in the list's order (a repeated code once), one column each for Companies, at
// most kMaxCompanyColumns. `accumulated` (months and quarters only) starts every column on the
// period's first day; the last one is then the whole period and no total follows it.
QList<StatementColumn> statementColumns(ColumnMode mode, const QDate &from, const QDate &to,
                                        const QList<qint64> &companies = {}, bool accumulated = false);

// The column that reads the whole period for all the run's companies: the total or the
// consolidated column, the last of accumulated months or quarters, or else the first.
qsizetype wholePeriodColumn(const QList<StatementColumn> &columns);

// Whether any column reads one company alone.
bool splitsByCompany(const QList<StatementColumn> &columns);

// The dates the stock of a statement is taken on: for each column the day before its first day
// (its opening stock) and its last day (its closing stock), each date once, in order.
QList<QDate> stockDates(const QList<StatementColumn> &columns);

} // namespace module::reports::income_statement
