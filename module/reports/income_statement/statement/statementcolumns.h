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

// One column of the statement: the dates its figures are read for, both inclusive.
struct StatementColumn
{
    enum class Kind { Period, Month, Total, Comparison };
    Kind kind = Kind::Period;
    QDate from;
    QDate to;

    friend bool operator==(const StatementColumn &, const StatementColumn &) = default;
};

// "period", "month", "total", "comparison": how outputs name a column's kind.
QString columnKindName(StatementColumn::Kind kind);

// How the user asks for the columns.
enum class ColumnMode {
    Period,          // one column: the period itself
    Months,          // a column per calendar month the period touches, then the whole period
    PreviousYear,    // the period, then the same dates one year earlier
    PreviousPeriod,  // the period, then as many days ending the day before it starts
};

// "period", "months", "previous-year", "previous-period": the names the batch front end takes.
QString columnModeName(ColumnMode mode);
std::optional<ColumnMode> columnModeFromName(QStringView name);
QList<ColumnMode> columnModes();

// A month-by-month statement shows at most this many months.
inline constexpr int kMaxMonthColumns = 12;

// A period the chosen columns cannot be made of; the message names it, in Portuguese.
class ColumnsRefused : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// The columns of a mode for the period [from, to]. A single period is taken as given, as the
// statement has always taken it; the other modes need both dates, the start not after the end,
// and at most kMaxMonthColumns months, else they throw ColumnsRefused.
QList<StatementColumn> statementColumns(ColumnMode mode, const QDate &from, const QDate &to);

// The dates the stock of a statement is taken on: for each column the day before its first day
// (its opening stock) and its last day (its closing stock), each date once, in order.
QList<QDate> stockDates(const QList<StatementColumn> &columns);

} // namespace module::reports::income_statement
