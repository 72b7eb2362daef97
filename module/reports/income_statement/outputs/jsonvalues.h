#pragma once

#include "module/reports/income_statement/statement/incomestatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

// The JSON text of values and of datasets, apart from the statement model, so a writer of plain
// tables needs nothing else.
namespace module::reports::income_statement {

// A JSON string, quoted and escaped.
QByteArray jsonString(const QString &text);
// A value by its column's type: numbers as their exact text (NaN and infinity as null, JSON has
// neither), dates in ISO form, null for none.
QByteArray jsonValue(const QVariant &value, QMetaType type);

// The value of the "replica" key of a statement or list read on a hot standby:
// {"replayed_until": "<ISO 8601, UTC>"}, null inside when the standby has replayed nothing yet.
QByteArray replicaJson(const QDateTime &replayedUntil);

// One JSON object whose keys are the dataset names, each an array of row objects keyed by the
// upper-case column names. Numbers are written as the server's exact decimal text.
QByteArray datasetsToJson(const QList<QPair<QString, const DatasetTable *>> &datasets);

} // namespace module::reports::income_statement
