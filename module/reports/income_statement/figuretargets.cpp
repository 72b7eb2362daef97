/*
 * Turns a field printed on the report into the target that identifies its figure. The field's
 * source picks the branch: a statement line is found by field name, while list fields are resolved
 * by reading the printed row again from the statement's own tables. The statement passed must
 * therefore hold the same rows, in the same order, as the one printed. Anything that is not a
 * figure yields nullopt.
 */
#include "module/reports/income_statement/figuretargets.h"

#include "module/reports/income_statement/statementlists.h"

namespace module::reports::income_statement {

namespace {

bool isNull(const QVariant &value)
{
    return value.isNull() || !value.isValid();
}

std::optional<qint64> wholeNumber(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    // Parsing goes through text, so integer and string values both work; "12" gives 12, while
    // "12.5" or "abc" gives nullopt.
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The result points into `columns` and is valid only as long as that list's elements are.
const ListColumnSpec *figureColumn(const QList<ListColumnSpec> &columns, const QString &field)
{
    for (const ListColumnSpec &column : columns)
        if (column.isFigure() && column.field.compare(field, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

} // namespace

std::optional<ExplainTarget> figureTarget(const IncomeStatement &statement, const PrintedField &printed)
{
    ExplainTarget target;
    if (printed.source == kStatementLinesSource) {
        const StatementLine *line = statement.line(printed.field);
        if (!line || line->spec.field.isEmpty() || line->spec.note)
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Line;
        target.field = line->spec.field.toUpper();
        return target;
    }
    if (printed.source == kFamilyGroupsSource) {
        const DatasetTable &rows = statement.familiesAndGroups();
        const ListColumnSpec *column = figureColumn(familyGroupColumns(), printed.field);
        if (!column || printed.row < 0 || printed.row >= rows.rowCount())
            return std::nullopt;
        target.kind = ExplainTarget::Kind::FamilyGroup;
        target.field = column->field.toUpper();
        // A group's code repeats from family to family: the row is named by both. The loose
        // titles' row has neither.
        const std::optional<qint64> group = wholeNumber(rows.value(printed.row, QStringLiteral("CODIGO_GRUPO")));
        // A group code that isn't a whole number also lands here, not just a null one.
        if (!group) {
            target.ungrouped = true;
            return target;
        }
        target.group = *group;
        target.family = wholeNumber(rows.value(printed.row, QStringLiteral("CODIGO_FAMILIA")));
        return target;
    }
    if (printed.source == kExpensesSource) {
        const DatasetTable &rows = statement.expenses();
        // The column is only checked, not stored: every figure in an expense row leads to the same
        // target.
        if (!figureColumn(expenseColumns(), printed.field) || printed.row < 0 || printed.row >= rows.rowCount())
            return std::nullopt;
        const QVariant account = rows.value(printed.row, QStringLiteral("CODIGO_EMPENHO"));
        if (isNull(account))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Expense;
        target.account = account.toString();
        // Without the cost-object break, the account alone identifies the expense.
        if (statement.heading().costObjects)
            target.costObject = wholeNumber(rows.value(printed.row, QStringLiteral("CODIGO_OBJETO_CUSTO")));
        return target;
    }
    return std::nullopt;
}

} // namespace module::reports::income_statement
