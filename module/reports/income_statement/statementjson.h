#pragma once

#include "module/reports/income_statement/incomestatement.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace module::reports::income_statement {

// One JSON object whose keys are the dataset names, each an array of row objects keyed by the
// upper-case column names. Numbers are written as the server's exact decimal text.
QByteArray datasetsToJson(const QList<QPair<QString, const DatasetTable *>> &datasets);
// The statement's four datasets, in the order they are opened.
inline QByteArray statementToJson(const IncomeStatement &statement)
{
    return datasetsToJson(statement.datasets());
}

} // namespace module::reports::income_statement
