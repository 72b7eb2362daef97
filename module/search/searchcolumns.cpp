/*
 * Builds the list of columns offered for searching and keeps the default selection on the same
 * column once ROWID is removed.
 */
#include "module/search/searchcolumns.h"

namespace module::search::columns {

bool isRowId(const QString &name)
{
    return name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

ColumnChoice columnChoice(const QStringList &resultColumns, int defaultField)
{
    ColumnChoice choice{resultColumns, -1};
    const int selected = defaultField - 1;
    if (selected >= 0 && selected < resultColumns.size())
        choice.selected = selected;

    int rowId = -1;
    for (int i = 0; i < resultColumns.size(); ++i)
        if (isRowId(resultColumns.at(i)))
            rowId = i;
    if (rowId >= 0) {
        choice.names.removeAt(rowId);
        // Removing an entry shifts the later ones down: with ROWID at 0 and defaultField 3,
        // selected goes from 2 to 1.
        if (choice.selected == rowId)
            choice.selected = -1;
        else if (choice.selected > rowId)
            --choice.selected;
    }
    return choice;
}

} // namespace module::search::columns
