#pragma once

#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/jsonvalues.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace module::reports::income_statement {

// The statement's four datasets, in the order they are opened, each byte for byte as
// datasetsToJson writes it, and the key "statement": the columns (kind, from, to) and the lines
// (field, caption, one amount per column, and the vertical and horizontal analyses when asked).
QByteArray statementToJson(const IncomeStatement &statement);

} // namespace module::reports::income_statement
