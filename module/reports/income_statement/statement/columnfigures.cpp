/*
 * Builds the ColumnFigures of a statement from the datasets of a run. For several columns, each
 * dataset holds all columns' rows together and splitByColumn deals them out by their 1-based
 * column number. For a single period the four tables are taken whole as the one column. Either way
 * the account places run parallel to the expense rows, one place for each row.
 */
#include "module/reports/income_statement/statement/columnfigures.h"

#include "platform/db/query.h"

namespace module::reports::income_statement {

namespace {
const QString kColumn = QStringLiteral("coluna");
const QString kAccountPlace = QStringLiteral("ordem_conta");

// The rows of each column, without the columns that only sort them into the statement's columns.
// `places`, when given, receives each row's account place.
QList<DatasetTable> splitByColumn(const DatasetTable &all, int columns, QList<QList<qint64>> *places = nullptr)
{
    const int columnIndex = all.column(kColumn);
    const int placeIndex = all.column(kAccountPlace);
    DatasetTable shape;
    QList<int> kept;
    for (int c = 0; c < all.columns.size(); ++c) {
        if (c == columnIndex || c == placeIndex)
            continue;
        kept << c;
        shape.columns << all.columns[c];
        shape.types << all.types[c];
    }
    // Each column starts from the same names and types, so a column that receives no rows is still
    // a well-formed empty table.
    QList<DatasetTable> out(columns, shape);
    if (places)
        *places = QList<QList<qint64>>(columns);
    for (const QList<QVariant> &row : all.rows) {
        // An absent or null column number converts to 0, which the range test below drops. With 3
        // columns, numbers 1 to 3 are kept and go to indexes 0 to 2.
        const qint64 column = row.value(columnIndex).toLongLong();
        if (column < 1 || column > columns)
            continue;
        QList<QVariant> values;
        values.reserve(kept.size());
        for (int c : kept)
            values << row.value(c);
        // The row and its place are appended in the same pass, which keeps entry i of the places
        // matched to row i of the table.
        out[column - 1].rows << values;
        if (places)
            (*places)[column - 1] << row.value(placeIndex).toLongLong();
    }
    return out;
}
} // namespace

QList<ColumnFigures> readColumnFigures(const DreDatasets &datasets, const QList<StatementColumn> &columns)
{
    const int n = int(columns.size());
    QList<QList<qint64>> places;
    const QList<DatasetTable> relatorio = splitByColumn(DatasetTable::of(datasets.columnInventory), n);
    // Account places are asked for here alone, since the other three tables carry none into
    // ColumnFigures.
    const QList<DatasetTable> despesas = splitByColumn(DatasetTable::of(datasets.columnExpenses), n, &places);
    const QList<DatasetTable> lucroBruto = splitByColumn(DatasetTable::of(datasets.columnGrossProfit), n);
    const QList<DatasetTable> lucroLiquido = splitByColumn(DatasetTable::of(datasets.columnNetProfit), n);
    QList<ColumnFigures> out;
    // The braces fill ColumnFigures by position and the four tables share one type, so swapping
    // two of them would still compile.
    for (int c = 0; c < n; ++c)
        out.append({columns[c], relatorio[c], despesas[c], lucroBruto[c], lucroLiquido[c], places[c]});
    return out;
}

ColumnFigures singlePeriodFigures(const DreDatasets &datasets, const StatementColumn &column)
{
    return singlePeriodFigures(column, {DatasetTable::of(datasets.Qr_Relatorio), DatasetTable::of(datasets.Qr_DespesaContabil),
                                        DatasetTable::of(datasets.Qr_LucroBrutoAtualizado),
                                        DatasetTable::of(datasets.Qr_LucroLiquido)});
}

ColumnFigures singlePeriodFigures(const StatementColumn &column, StatementTables tables)
{
    ColumnFigures f{column, std::move(tables.familiesAndGroups), std::move(tables.expenses),
                    std::move(tables.grossProfit), std::move(tables.netProfit), {}};
    // With no places read from the data, rows are numbered from 1: three expense rows get 1, 2, 3,
    // so no two share an account.
    for (int row = 1; row <= f.despesas.rowCount(); ++row)
        f.accountPlaces << row;
    return f;
}

} // namespace module::reports::income_statement
