#pragma once

// The figures of each column of a statement, read from the datasets of a run: the statements of
// several columns hold every column's rows together, each with its column; a single period's run
// holds its one column in the four datasets.

#include "module/reports/income_statement/statement/incomestatement.h"

namespace module::reports::income_statement {

// The columns of a run of DreDatasets::runColumns, each as the four datasets a run of its dates
// alone holds: the same columns, in the same order, with the same rows and values.
QList<ColumnFigures> readColumnFigures(const DreDatasets &datasets, const QList<StatementColumn> &columns);

// The one column of a single period's run (DreDatasets::run).
ColumnFigures singlePeriodFigures(const DreDatasets &datasets, const StatementColumn &column);
// The one column of a single period's four tables, each expense row an account of its own.
ColumnFigures singlePeriodFigures(const StatementColumn &column, StatementTables tables);

} // namespace module::reports::income_statement
