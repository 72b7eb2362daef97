/*
 * Serves the rows of a query to Qt views as a flat table and lays the model's own edits over them.
 * A read goes from a model column through fieldIndex() to a result field, then to rowValue(),
 * which looks in m_edits before asking the query, and valueText() turns the value into what is
 * shown. Edits and resolved field numbers hold only for the result they were made on, so
 * endRefresh() drops the first and rebuilds the second.
 */
#include "platform/db/resultmodel.h"

#include "platform/db/query.h"

#include <QDateTime>

namespace platform::db {

namespace {

// Types that data() aligns to the right when no columns were set; booleans, dates and text stay on
// the left.
bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

quint64 editKey(int row, int field)
{
    // Row in the high half, field in the low: row 2, field 3 gives 8589934595. Going through
    // quint32 keeps a negative field from spreading its sign bits over the row.
    return (quint64(quint32(row)) << 32) | quint32(field);
}

} // namespace

QString valueText(const QVariant &value, QMetaType columnType, const QLocale &locale)
{
    // Must come before the conversions: a typed null, such as a null integer, would otherwise come
    // out as 0.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        // Midnight counts as "date only": 5 March 2024 00:00 gives 05/03/2024, while 14:30 gives
        // 05/03/2024 14:30:00.
        if (dt.time() != QTime(0, 0))
            text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // toString() groups thousands, so the separator is taken out again: with a comma locale 1234.5
    // goes from 1.234,5 to 1234,5.
    case QMetaType::Double:
        // No rounding: as many decimals as the value needs.
        return locale.toString(value.toDouble(), 'f', -1).remove(locale.groupSeparator());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    // With a comma locale "10.50" in a Double column becomes "10,50"; a trip through double would
    // lose the final zero.
    QString text = value.toString();
    // Exact decimal text from the server: keep its digits, show the user's decimal separator.
    if (columnType.id() == QMetaType::Double && value.typeId() != QMetaType::Double)
        text.replace(u'.', locale.decimalPoint());
    return text;
}

ResultModel::ResultModel(Query &query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    refresh();
}

bool ResultModel::isOpen() const
{
    return m_query.isOpen();
}

void ResultModel::setColumns(QList<Column> columns)
{
    // The reset covers the swap because the column count may change, and endRefresh() then looks
    // up the new names. Edits made so far are lost.
    beginRefresh();
    m_columns = std::move(columns);
    endRefresh();
}

void ResultModel::setCheckColumn(int column)
{
    beginRefresh();
    m_checkColumn = column;
    endRefresh();
}

// Needs a beginRefresh() before it. The field numbers are rebuilt before endResetModel(), since
// views may read the model as soon as that signals.
void ResultModel::endRefresh()
{
    m_edits.clear();
    m_fieldIndexes.clear();
    // One entry per column, in the same order. With the query closed each entry is -1, so opening
    // it later takes another refresh before the columns show values.
    for (const Column &column : m_columns)
        m_fieldIndexes.append(isOpen() ? m_query.fieldIndex(column.field) : -1);
    endResetModel();
}

int ResultModel::fieldIndex(int column) const
{
    // Without chosen columns the model column is the field number itself, checked against the open
    // result; otherwise value() answers -1 for a column outside the list.
    if (m_columns.isEmpty())
        return isOpen() && column >= 0 && column < m_query.fieldCount() ? column : -1;
    return m_fieldIndexes.value(column, -1);
}

QString ResultModel::fieldNameAt(int column) const
{
    const int field = fieldIndex(column);
    return field < 0 ? QString() : m_query.fieldName(field);
}

QVariant ResultModel::rowValue(int row, int field) const
{
    if (!isOpen() || row < 0 || row >= m_query.rowCount() || field < 0 || field >= m_query.fieldCount())
        return {};
    // Finding the key is what counts, so an edit that holds a null still hides the query's value.
    const auto edit = m_edits.constFind(editKey(row, field));
    return edit != m_edits.cend() ? *edit : m_query.value(row, field);
}

void ResultModel::setRowValue(int row, int field, const QVariant &value)
{
    if (!isOpen() || row < 0 || row >= m_query.rowCount() || field < 0 || field >= m_query.fieldCount())
        return;
    m_edits.insert(editKey(row, field), value);
    // Several columns may show the same field, and each needs its own signal to repaint. An edit
    // to a field that no column shows is stored without a signal.
    for (int column = 0; column < columnCount(); ++column) {
        if (fieldIndex(column) == field) {
            const QModelIndex changed = index(row, column);
            emit dataChanged(changed, changed);
        }
    }
}

QString ResultModel::rowText(int row, int field) const
{
    return valueText(rowValue(row, field), isOpen() ? m_query.fieldType(field) : QMetaType());
}

QString ResultModel::columnTitle(const QString &fieldName)
{
    // "customer_id" becomes "CUSTOMER_ID"; "Total" has a capital and stays as it is.
    return fieldName == fieldName.toLower() ? fieldName.toUpper() : fieldName;
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for children of a cell, and a table has none.
    return parent.isValid() || !isOpen() ? 0 : m_query.rowCount();
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return isOpen() ? m_query.fieldCount() : 0;
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int field = fieldIndex(index.column());
    // Handled ahead of the other roles so that the box stands alone, without its 1 or 0 written
    // beside it. Null, a missing field or a number other than 1 reads as unticked.
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return rowValue(index.row(), field).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return field < 0 ? QString() : rowText(index.row(), field);
    case Qt::EditRole:
        // The value in its own type, not the formatted text.
        return rowValue(index.row(), field);
    case Qt::TextAlignmentRole: {
        if (!m_columns.isEmpty())
            return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
        const bool number = field >= 0 && isNumber(m_query.fieldType(field).id());
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool ResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    // A partial check state counts as unticked and stores 0.
    const bool ticked = value.toInt() == Qt::Checked;
    setRowValue(index.row(), fieldIndex(index.column()), ticked ? 1 : 0);
    return true;
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings, and sections out of range, get Qt's default answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // Headings of their own stand centred over their columns.
    if (role == Qt::TextAlignmentRole && !m_columns.isEmpty())
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (section == m_checkColumn)
        return QString();
    if (!m_columns.isEmpty())
        return m_columns.at(section).heading;
    return columnTitle(m_query.fieldName(section));
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are never made editable; a tick reaches setData() through the user-checkable flag
    // alone.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == m_checkColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace platform::db
