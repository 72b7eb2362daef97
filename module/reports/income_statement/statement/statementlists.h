#pragma once

#include <QList>
#include <QString>

namespace module::reports::income_statement {

// What a list column holds; it decides how each output writes the cell.
enum class ListValue {
    Code,     // a code, written as text
    Text,     // a name
    Quantity, // units
    Weight,   // quantity in the stock unit, three decimals
    Amount,   // money, two decimals
    Share,    // a percentage, three decimals
};

// A box in millimetres from the list's left edge.
struct ListBox
{
    double left = 0;
    double width = 0;
};

// One column of the family and group list or of the expense list, as every output shows it:
// the report places its heading and figure, the workbook heads and sizes its column. A new
// column is a row in one of the tables below.
struct ListColumnSpec
{
    QString field;         // the dataset column
    QString block;         // the title over a block of columns ("Estoque Inicial"); empty when none
    QString caption;       // the report's heading under the block; empty when the report has none
    QString sheetCaption;  // the workbook's heading, which has no block row to lean on
    ListValue value = ListValue::Text;
    ListBox figure;        // where the report prints the value
    ListBox heading;       // where the report prints the caption
    QString format;        // the report's display format; empty prints the value as it comes
    QString totalFormat;   // the report's format of the list's total; empty when it has no total
    double sheetWidth = 10; // characters
    bool costObject = false; // shown only when the statement breaks by cost object

    bool totalled() const { return !totalFormat.isEmpty(); }
    bool isFigure() const { return value != ListValue::Code && value != ListValue::Text; }
};

// "DEMONSTRATIVO POR FAMILIA E GRUPO": the group's codes and name, then four blocks (opening
// stock, purchases, sales, closing stock) of quantity, stock-unit quantity and value.
// The display format the statement prints money in, on its lines, its lists and its sheets.
QString amountFormat();

const QList<ListColumnSpec> &familyGroupColumns();
// "DEMONSTRATIVO DE DESPESAS": the cost object (when broken down by it), the account, then
// credits, debits, balance and share of the total.
const QList<ListColumnSpec> &expenseColumns();

// Width of the family list's "Grupos" block, where the block columns start, and of each block.
constexpr double kFamilyGroupsWidth = 58.0;
constexpr double kListWidth = 266.7;
constexpr double kFamilyBlockWidth = (kListWidth - kFamilyGroupsWidth) / 4;

} // namespace module::reports::income_statement
