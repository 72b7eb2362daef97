#pragma once

#include "module/reports/income_statement/incomestatement.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace apps::dre {

// One JSON object whose keys are the dataset names, each an array of row objects keyed by the
// upper-case column names. Numbers are written as the server's exact decimal text.
QByteArray datasetsToJson(const QList<QPair<QString, const module::reports::income_statement::DatasetTable *>> &datasets);
// The statement's four datasets, in the order they are opened, each byte for byte as
// datasetsToJson writes it, and the key "statement": the columns (kind, from, to) and the lines
// (field, caption, one amount per column, and the vertical and horizontal analyses when asked).
QByteArray statementToJson(const module::reports::income_statement::IncomeStatement &statement);

} // namespace apps::dre
