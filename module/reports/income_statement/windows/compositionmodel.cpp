/*
 * Presents the rows that make up a figure as a read-only table with a total row at the end. The
 * rows themselves never move: m_order lists the source rows shown, in their present order, and
 * filtering and sorting only rewrite that list. The total is kept as decimal text and worked out
 * again whenever the filter changes. Display text may be rounded by a column's format, while the
 * edit role and the tooltip give the exact digits.
 */
#include "module/reports/income_statement/windows/compositionmodel.h"

#include "module/reports/income_statement/outputs/figuretargets.h"
#include "module/search/searchwindow.h"
#include "platform/db/decimaltext.h"
#include "platform/db/resultmodel.h"

#include <QCollator>
#include <QDateTime>
#include <QFont>

#include <algorithm>

namespace module::reports::income_statement {

namespace {

bool isNull(const QVariant &value)
{
    return value.isNull() || !value.isValid();
}

// The type passed to valueText for the total, which is held as decimal text.
const QMetaType kDecimal(QMetaType::Double);

// The lists' columns of money besides the one that adds up to the figure: each is shown as the
// statement prints money.
bool isMoneyKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("VALOR"),      QStringLiteral("VALOR_ITEM"), QStringLiteral("VALOR_TITULO"),
                                  QStringLiteral("VALOR_PARTE"), QStringLiteral("VALOR_BASE"), QStringLiteral("CREDITO"),
                                  QStringLiteral("DEBITO"),     QStringLiteral("SALDO"),      QStringLiteral("PARCELA")};
    return keys.contains(key);
}

} // namespace

CompositionModel::CompositionModel(const Composition &composition, QObject *parent)
    : QAbstractTableModel(parent)
    , m_composition(composition)
{
    // Starts with the identity order, so row i shows source row i until a filter or a sort changes
    // it.
    m_order.resize(size_t(composition.rows.size()));
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
    m_formats.resize(size_t(composition.columns.size()));
    for (int c = 0; c < composition.columns.size(); ++c) {
        if (!isNumberColumn(c))
            continue;
        // Tested before the money keys, so the column that adds up to the figure takes the
        // figure's own format even when its key is also in that list.
        if (c == composition.amountColumn)
            m_formats[size_t(c)] = platform::report::NumberFormat(figureFormat(composition.target));
        else if (isMoneyKey(composition.columns.at(c)))
            m_formats[size_t(c)] = platform::report::NumberFormat(amountFormat());
    }
    computeTotal();
}

// Maps a shown row to its source row. The total row and anything out of range give -1, so callers
// must rule those out before indexing the rows.
int CompositionModel::sourceRow(int row) const
{
    return row >= 0 && row < shownRows() ? m_order[size_t(row)] : -1;
}

bool CompositionModel::isNumberColumn(int column) const
{
    return module::search::window::columnKind(m_composition.types.value(column)) == search::condition::ColumnKind::Number;
}

bool CompositionModel::isFormattedColumn(int column) const
{
    return column >= 0 && size_t(column) < m_formats.size() && m_formats[size_t(column)].has_value();
}

// Columns without a format, and a negative column index, fall back to the plain text of the value.
QString CompositionModel::formatted(const QVariant &value, int column) const
{
    if (!isFormattedColumn(column))
        return platform::db::valueText(value, m_composition.types.value(column));
    return platform::report::formatValue(*m_formats[size_t(column)], value, QLocale(), true);
}

QString CompositionModel::cellText(int sourceRow, int column) const
{
    return formatted(m_composition.rows.at(sourceRow).value(column), column);
}

QString CompositionModel::exactText(int sourceRow, int column) const
{
    return platform::db::valueText(m_composition.rows.at(sourceRow).value(column), m_composition.types.value(column));
}

QString CompositionModel::shownTotalText() const
{
    return formatted(m_total, m_composition.amountColumn);
}

// keep is called with source row numbers, not shown ones; an empty function removes the filter. If
// it accepts rows 1 and 4, m_order becomes {1, 4}, shown row 1 is source row 4 and the total
// stands at row 2.
void CompositionModel::setFilter(std::function<bool(int)> keep)
{
    beginResetModel();
    m_filtered = bool(keep);
    m_order.clear();
    for (int i = 0; i < int(m_composition.rows.size()); ++i)
        if (!keep || keep(i))
            m_order.push_back(i);
    // The list was just rebuilt in source order, so the last chosen sort has to be applied again.
    // Both this and the new total belong inside the reset, before views read the model.
    applySort();
    computeTotal();
    endResetModel();
}

void CompositionModel::computeTotal()
{
    const int amount = m_composition.amountColumn;
    // With no filter the total delivered with the composition is taken as it is, without adding up
    // the rows. The same holds when there is no amount column to add.
    if (!m_filtered || amount < 0) {
        m_total = m_composition.total.toString();
        return;
    }
    // Adding decimal text avoids the rounding of doubles. Nulls are skipped, a value
    // addDecimalText gives no result for leaves the sum unchanged, and a filter that keeps nothing
    // totals "0".
    QString sum = QStringLiteral("0");
    for (const int row : m_order) {
        const QVariant value = m_composition.rows.at(row).value(amount);
        if (isNull(value))
            continue;
        if (const auto added = platform::db::addDecimalText(sum, value.toString()))
            sum = *added;
    }
    m_total = sum;
}

void CompositionModel::setTotalCaption(const QString &caption)
{
    m_totalCaption = caption;
    const int column = totalCaptionColumn();
    // shownRows() is also the index of the total row, so only the caption's cell is refreshed.
    if (column >= 0)
        emit dataChanged(index(shownRows(), column), index(shownRows(), column));
}

// The first column that does not hold the amount: column 1 when the amount is in column 0,
// otherwise column 0. It is -1 when the amount is the only column.
int CompositionModel::totalCaptionColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (c != m_composition.amountColumn)
            return c;
    return -1;
}

int CompositionModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the total, present even when no row passes the filter. A valid parent has
    // no children, as the table is flat.
    return parent.isValid() ? 0 : shownRows() + 1;
}

int CompositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_composition.columns.size());
}

QVariant CompositionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    // Has to be settled first: the total row has no source row, and cellText or exactText would
    // index the rows with -1.
    const bool total = isTotalRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (!total)
            return cellText(sourceRow(index.row()), column);
        if (column == m_composition.amountColumn)
            return shownTotalText();
        return column == totalCaptionColumn() ? QVariant(m_totalCaption) : QVariant();
    case Qt::EditRole:
    case Qt::ToolTipRole:
        // Every digit of an amount, where the grid shows it rounded.
        if (!isFormattedColumn(column) && role == Qt::ToolTipRole)
            return {};
        if (!total)
            return exactText(sourceRow(index.row()), column);
        if (column == m_composition.amountColumn)
            return platform::db::valueText(m_total, kDecimal);
        // The caption is offered for editing roles but not as a tooltip.
        return role == Qt::EditRole && column == totalCaptionColumn() ? QVariant(m_totalCaption) : QVariant();
    case Qt::TextAlignmentRole:
        // The total's caption reads from the left whatever the column holds.
        if (total && column == totalCaptionColumn())
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue((isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole:
        if (total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant CompositionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString caption = m_composition.captions.value(section);
    // A column without a caption is headed by its dataset name.
    return caption.isEmpty() ? m_composition.columns.value(section) : caption;
}

void CompositionModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Column and order are remembered so that setFilter can sort the new selection the same way. A
    // column out of range returns earlier and leaves the present order.
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts m_order by the remembered column. The key arrays for nulls and numbers are indexed by
// source row and sized for all rows, but filled only for those shown.
void CompositionModel::applySort()
{
    const int column = m_sortColumn;
    if (column < 0 || m_order.empty())
        return;
    const auto &rows = m_composition.rows;
    const auto value = [&](int row) { return rows.at(row).value(column); };
    // Keys worked out once per row, not once per comparison: a sort of 100,000 rows makes
    // nearly two million comparisons.
    std::vector<char> nulls(size_t(rows.size()));
    for (const int row : m_order)
        nulls[size_t(row)] = isNull(value(row));
    std::function<int(int, int)> compare;
    std::vector<double> approximate;
    std::vector<QCollatorSortKey> textKeys;
    switch (module::search::window::columnKind(m_composition.types.value(column))) {
    case search::condition::ColumnKind::Number:
        // A double orders two amounts rightly whenever it tells them apart (the conversion never
        // turns a larger number into a smaller double); only ties are compared digit by digit.
        approximate.resize(size_t(rows.size()));
        // A null reads as 0 here, which does no harm because the sort below never passes a null to
        // compare.
        for (const int row : m_order)
            approximate[size_t(row)] = value(row).toString().toDouble();
        compare = [&](int a, int b) {
            const double x = approximate[size_t(a)], y = approximate[size_t(b)];
            if (x != y)
                return x < y ? -1 : 1;
            // "0.1" and "0.10000000000000001" give the same double and are told apart here. Values
            // that cannot be compared count as equal and keep their order.
            return platform::db::compareDecimalText(value(a).toString(), value(b).toString()).value_or(0);
        };
        break;
    case search::condition::ColumnKind::Date:
        compare = [&](int a, int b) {
            const QDateTime x = value(a).toDateTime(), y = value(b).toDateTime();
            return x < y ? -1 : (y < x ? 1 : 0);
        };
        break;
    case search::condition::ColumnKind::Text: {
        QCollator collator;
        // Runs of digits compare as numbers, so "Item 2" comes before "Item 10".
        collator.setNumericMode(true);
        textKeys.reserve(size_t(rows.size()));
        // QCollatorSortKey has no default constructor, so textKeys cannot be sized in advance and
        // grows by appending. keyOf leads from source row to key: if rows 3 and 7 are shown,
        // keyOf[3] is 0 and keyOf[7] is 1.
        std::vector<int> keyOf(size_t(rows.size()), -1);
        for (const int row : m_order) {
            keyOf[size_t(row)] = int(textKeys.size());
            textKeys.push_back(collator.sortKey(value(row).toString()));
        }
        // keyOf is captured by copy because it ends with this case, while compare runs after the
        // switch; textKeys is declared outside and can be held by reference.
        compare = [&textKeys, keyOf](int a, int b) {
            return textKeys[size_t(keyOf[size_t(a)])].compare(textKeys[size_t(keyOf[size_t(b)])]);
        };
        break;
    }
    }
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Being stable, the sort leaves ties in their previous order, so sorting by one column and
    // then another keeps the first order within equal values.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        // Empty values first going up, last going down, as any other smallest value.
        const bool na = nulls[size_t(a)], nb = nulls[size_t(b)];
        // compare runs only when both values are present; two nulls are equal. A null against a
        // value gives -1, which descending order turns into 1, while a tie stays 0 either way.
        int c = na != nb ? (na ? -1 : 1) : (na ? 0 : compare(a, b));
        if (descending)
            c = -c;
        return c < 0;
    });
}

} // namespace module::reports::income_statement
