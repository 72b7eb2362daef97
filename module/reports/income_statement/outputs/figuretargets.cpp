/*
 * Turns a printed figure, given as source, field and row, into the target that explains it, and
 * picks the number format for that target. The source name selects the branch, and each branch
 * rereads the statement by the printed row or field, so the statement passed in must be the one
 * that was printed. Anything that is not an explainable figure yields nullopt. Fields are stored
 * in upper case, and the format lookup finds them again because column matching ignores case.
 */
#include "module/reports/income_statement/outputs/figuretargets.h"

#include "module/reports/income_statement/statement/statementlists.h"

namespace module::reports::income_statement {

namespace {

bool isNull(const QVariant &value)
{
    return value.isNull() || !value.isValid();
}

// Goes through text, so a code held as a number or as a string reads alike. Null, non-numeric text
// and text with a fraction such as "12.5" all give nullopt.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Text columns are passed over even when the name matches, so a caller can use nullptr as "not a
// figure". The result points into `columns` and lasts only as long as that list.
const ListColumnSpec *figureColumn(const QList<ListColumnSpec> &columns, const QString &field)
{
    for (const ListColumnSpec &column : columns)
        if (column.isFigure() && column.field.compare(field, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

} // namespace

std::optional<ExplainTarget> figureTarget(const IncomeStatement &statement, const PrintedField &printed,
                                          int columnsPerBlock)
{
    ExplainTarget target;
    if ((printed.source == kColumnLinesSource || printed.source == kColumnBalancesSource) && columnsPerBlock > 0) {
        // "VALOR_j" of the row of block b is the amount of column b x columnsPerBlock + j.
        static const QString amount = QStringLiteral("VALOR_");
        bool ok = false;
        // Without the prefix `ok` stays false, and toInt clears it for a bad suffix, so the check
        // below covers both cases.
        const int slot = printed.field.startsWith(amount) ? printed.field.mid(amount.size()).toInt(&ok) : -1;
        const bool lines = printed.source == kColumnLinesSource;
        const qsizetype perBlock = lines ? statement.lines().size() : statement.expenseBalances().size();
        // The perBlock test also keeps the division and remainder below from dividing by zero.
        if (!ok || slot < 0 || slot >= columnsPerBlock || perBlock == 0 || printed.row < 0)
            return std::nullopt;
        // Rows repeat the whole list once per block. With 10 lines and 3 columns per block,
        // VALOR_1 in row 12 gives column 12 / 10 * 3 + 1 = 4 and index 2. The division must come
        // first, as it drops the position within the block.
        const qsizetype column = printed.row / perBlock * columnsPerBlock + slot;
        const qsizetype index = printed.row % perBlock;
        // The last block may have spare slots: with 4 columns, 3 per block, its VALOR_1 would be
        // column 4, which does not exist.
        if (column >= statement.columns().size())
            return std::nullopt;
        // The target counts columns from 1, so the zero-based column 4 is stored as 5.
        target.column = int(column) + 1;
        if (lines) {
            const StatementLineSpec &spec = statement.lines()[index].spec;
            if (spec.field.isEmpty() || spec.note)
                return std::nullopt;
            target.kind = ExplainTarget::Kind::Line;
            target.field = spec.field.toUpper();
            return target;
        }
        const ExpenseBalance &balance = statement.expenseBalances()[index];
        if (isNull(balance.codigoEmpenho))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Expense;
        target.account = balance.codigoEmpenho.toString();
        // Set only when the statement breaks by cost object; otherwise the target names the
        // account alone.
        if (statement.heading().costObjects)
            target.costObject = wholeNumber(balance.codigoObjetoCusto);
        return target;
    }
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
        if (!group) {
            target.ungrouped = true;
            return target;
        }
        target.group = *group;
        target.family = wholeNumber(rows.value(printed.row, QStringLiteral("CODIGO_FAMILIA")));
        // A group without a name prints its stock and purchases in a row without a name and its
        // sales in a row "TITULOS AVULSOS" of the same codes: a figure of the row its field's
        // documents are not in (a 0) is named by its row.
        static const QString loose = QStringLiteral("TITULOS AVULSOS");
        // 1 is a nameless row, 2 a loose titles row and 0 an ordinary named one, so 3 - kind is
        // the opposite half of a split group.
        const auto kindOf = [&](int r) {
            const QVariant name = rows.value(r, QStringLiteral("NOME_GRUPO"));
            return isNull(name) ? 1 : name.toString() == loose ? 2 : 0;
        };
        const int kind = kindOf(printed.row);
        if (kind == 0 || !target.family)
            return target;
        // The group counts as split only if another row has the same group and family codes and
        // the opposite kind.
        bool split = false;
        for (int r = 0; r < rows.rowCount() && !split; ++r)
            split = r != printed.row && wholeNumber(rows.value(r, QStringLiteral("CODIGO_GRUPO"))) == target.group
                    && wholeNumber(rows.value(r, QStringLiteral("CODIGO_FAMILIA"))) == target.family && kindOf(r) == 3 - kind;
        const bool sales = target.field.startsWith(QStringLiteral("VENDA_"));
        // Sales belong to kind 2 and other figures to kind 1. A VENDA_ figure in a nameless row of
        // a split group is therefore marked Nameless, while one in the loose titles row needs no
        // mark.
        if (split && sales != (kind == 2))
            target.row = kind == 1 ? ExplainTarget::GroupRow::Nameless : ExplainTarget::GroupRow::LooseTitles;
        return target;
    }
    if (printed.source == kExpensesSource) {
        const DatasetTable &rows = statement.expenses();
        if (!figureColumn(expenseColumns(), printed.field) || printed.row < 0 || printed.row >= rows.rowCount())
            return std::nullopt;
        const QVariant account = rows.value(printed.row, QStringLiteral("CODIGO_EMPENHO"));
        // An expense is identified by its account, so a row without one has no target.
        if (isNull(account))
            return std::nullopt;
        target.kind = ExplainTarget::Kind::Expense;
        target.account = account.toString();
        if (statement.heading().costObjects)
            target.costObject = wholeNumber(rows.value(printed.row, QStringLiteral("CODIGO_OBJETO_CUSTO")));
        return target;
    }
    return std::nullopt;
}

QString figureFormat(const ExplainTarget &target)
{
    // Family and group figures keep their own column's format; other kinds, or a field that
    // matches no figure column, use the amount format.
    if (target.kind == ExplainTarget::Kind::FamilyGroup)
        if (const ListColumnSpec *column = figureColumn(familyGroupColumns(), target.field))
            return column->format;
    return amountFormat();
}

} // namespace module::reports::income_statement
