#pragma once

#include "module/reports/income_statement/statement/composition.h"

#include <QByteArray>

namespace module::reports::income_statement {

// A composition as JSON: {"target", "title", "total", "amount" (the key of the column that adds
// up to the total, null for none), "columns" (keys), "captions", "rows"}, each row an array in
// the order of "columns". Amounts are numbers written as the server's exact decimal text, dates
// ISO text, a missing value null. Written in one pass, so a list of any length costs its length.
QByteArray compositionToJson(const Composition &composition);

} // namespace module::reports::income_statement
