/*
 * Builds the JSON text by hand, so the layout stays fixed and decimal amounts are copied as text
 * rather than passed through a floating-point number. Both public functions rest on jsonString for
 * quoting and jsonValue for cells. statementToJson takes the finished text of datasetsToJson,
 * reopens its closing brace and appends the statement, so the two must agree on how that text
 * ends.
 */
#include "apps/dre/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace apps::dre {

namespace {
QByteArray jsonString(const QString &text)
{
    // QJsonDocument quotes and escapes a lone string correctly.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: the text a"b is serialised as ["a\"b"], and what remains is
    // "a\"b" with its own quotes.
    return array.mid(1, array.size() - 2);
}

bool isNumber(QMetaType type)
{
    // A type outside this list does not get the unquoted number form.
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

// The column's declared type, not the type held by the value, decides whether the text goes out
// unquoted. A decimal that arrives as the string 1234.50 in a numeric column is therefore written
// 1234.50, trailing zero included.
QByteArray jsonValue(const QVariant &value, QMetaType type)
{
    if (value.isNull() || !value.isValid())
        return "null";
    if (isNumber(type)) {
        const QString text = value.toString();
        // JSON has no literal for these, and writing them bare would make the whole document
        // unparseable.
        if (text == u"NaN" || text.contains(u"inf", Qt::CaseInsensitive))
            return "null";
        return text.toLatin1();
    }
    if (value.typeId() == QMetaType::QDate)
        return jsonString(value.toDate().toString(Qt::ISODate));
    // Qt::ISODate leaves out milliseconds, so a fraction of a second does not reach the output.
    if (value.typeId() == QMetaType::QDateTime)
        return jsonString(value.toDateTime().toString(Qt::ISODate));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return jsonString(value.toString());
}
}

QByteArray datasetsToJson(const QList<QPair<QString, const module::reports::income_statement::DatasetTable *>> &datasets)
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
        // An empty dataset closes on the same line, as [], and keeps its key.
        out += table->rowCount() ? "\n  ]" : "]";
    }
    // statementToJson removes exactly these three bytes; change this ending and its chop together.
    out += "\n}\n";
    return out;
}

namespace {
// Exact decimal text written as a JSON number; null for none.
QByteArray numbers(const QList<QVariant> &values)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        // Passing double only selects the number branch of jsonValue; a value held as text is not
        // converted.
        out += jsonValue(values[i], QMetaType::fromType<double>());
    }
    return out + "]";
}

// The statement as its lines read, one amount per column, and the columns' dates.
QByteArray statementLinesToJson(const module::reports::income_statement::IncomeStatement &statement)
{
    using module::reports::income_statement::columnKindName;
    QByteArray out = "{\"columns\": [";
    for (qsizetype c = 0; c < statement.columns().size(); ++c) {
        const auto &column = statement.columns()[c];
        out += c ? ",\n      " : "\n      ";
        out += "{\"kind\": " + jsonString(columnKindName(column.kind))
               + ", \"from\": " + jsonString(column.from.toString(QStringLiteral("dd/MM/yyyy")))
               + ", \"to\": " + jsonString(column.to.toString(QStringLiteral("dd/MM/yyyy"))) + "}";
    }
    out += "\n    ],\n    \"lines\": [";
    bool first = true;
    for (const auto &line : statement.lines()) {
        if (line.spec.field.isEmpty())
            continue; // the note under the expense total has no amount
        out += first ? "\n      {" : ",\n      {";
        first = false;
        out += "\"field\": " + jsonString(line.spec.field) + ", \"caption\": " + jsonString(line.spec.caption)
               + ", \"amounts\": " + numbers(line.amounts);
        // The key is left out when the analysis was not asked for, rather than written as an empty
        // array.
        if (statement.analysis().vertical)
            out += ", \"vertical\": " + numbers(line.vertical);
        if (statement.analysis().horizontal)
            out += ", \"horizontal\": " + numbers(line.horizontal);
        out += "}";
    }
    return out + "\n    ]}";
}
} // namespace

QByteArray statementToJson(const module::reports::income_statement::IncomeStatement &statement)
{
    // The four datasets as they have always been written, then the statement under its own key.
    QByteArray out = datasetsToJson(statement.datasets());
    // Leaves the object open after the last dataset's bracket. The comma added next is valid JSON
    // only because at least one dataset comes before it.
    out.chop(3); // "\n}\n"
    out += ",\n  \"statement\": " + statementLinesToJson(statement) + "\n}\n";
    return out;
}

} // namespace apps::dre
