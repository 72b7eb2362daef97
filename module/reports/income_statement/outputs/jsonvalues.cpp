/*
 * Writes tables and single values as JSON by appending text to a byte array, so a number's digits
 * go out as they stand instead of passing through a JSON tree's double. datasetsToJson walks sets,
 * rows and columns and hands each cell to jsonValue with its column's type; names, texts and dates
 * are quoted by jsonString.
 */
#include "module/reports/income_statement/outputs/jsonvalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace module::reports::income_statement {

QByteArray jsonString(const QString &text)
{
    // QJsonDocument quotes and escapes a lone string correctly.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    // The compact array of one text is ["a"], five bytes; dropping the first and the last leaves
    // "a" with its quotes and escapes.
    return array.mid(1, array.size() - 2);
}

namespace {
bool isNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray replicaJson(const QDateTime &replayedUntil)
{
    return "{\"replayed_until\": "
           + (replayedUntil.isValid() ? jsonString(replayedUntil.toUTC().toString(Qt::ISODateWithMs)) : QByteArray("null"))
           + "}";
}

QByteArray jsonValue(const QVariant &value, QMetaType type)
{
    // Tested before the type: an empty cell of a numeric column would otherwise give empty text
    // and leave its key without a value.
    if (value.isNull() || !value.isValid())
        return "null";
    // The column's type decides here, not the value's own, so a figure held as text in a numeric
    // column still goes out without quotes.
    if (isNumber(type)) {
        // JSON has no NaN nor infinity: they are written as null. A double NaN is "nan" to Qt, a
        // numeric one "NaN" to the server.
        const QString text = value.toString();
        if (text.compare(u"NaN", Qt::CaseInsensitive) == 0 || text.contains(u"inf", Qt::CaseInsensitive))
            return "null";
        return text.toLatin1();
    }
    if (value.typeId() == QMetaType::QDate)
        return jsonString(value.toDate().toString(Qt::ISODate));
    if (value.typeId() == QMetaType::QDateTime)
        return jsonString(value.toDateTime().toString(Qt::ISODate));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return jsonString(value.toString());
}

QByteArray datasetsToJson(const QList<QPair<QString, const DatasetTable *>> &datasets)
{
    QByteArray out = "{";
    bool firstSet = true;
    for (const auto &[name, table] : datasets) {
        out += firstSet ? "\n  " : ",\n  ";
        firstSet = false;
        out += jsonString(name) + ": [";
        for (int row = 0; row < table->rowCount(); ++row) {
            out += row == 0 ? "\n    {" : ",\n    {";
            for (int column = 0; column < table->columns.size(); ++column) {
                if (column)
                    out += ", ";
                out += jsonString(table->columns[column].toUpper()) + ": "
                       + jsonValue(table->rows[row].value(column), table->types[column]);
            }
            out += "}";
        }
        // A set without rows closes at once as [], with no line break inside the brackets.
        out += table->rowCount() ? "\n  ]" : "]";
    }
    out += "\n}\n";
    return out;
}

} // namespace module::reports::income_statement
