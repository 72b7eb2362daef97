#pragma once

#include "platform/db/query.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace apps::dre {

// One JSON object whose keys are the dataset names, each an array of row objects keyed by the
// upper-case column names. Numbers are written as the server's exact decimal text.
QByteArray datasetsToJson(const QList<QPair<QString, const platform::db::Query *>> &datasets);

} // namespace apps::dre
