#pragma once

#include <QString>
#include <QStringList>

// The result's columns as the search panel offers them. A ROWID column is the row's address: it
// can be returned but is neither shown nor searched.
namespace module::search::columns {

bool isRowId(const QString &name);

struct ColumnChoice
{
    QStringList names; // the column list, the last ROWID column left out
    int selected = -1; // index into names, -1 for none
};

// defaultField is the 1-based position over all columns, ROWID included; when it points at the
// left-out ROWID column or outside the result, no column is selected.
ColumnChoice columnChoice(const QStringList &resultColumns, int defaultField);

} // namespace module::search::columns
