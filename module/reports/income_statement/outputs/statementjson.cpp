#include "module/reports/income_statement/outputs/statementjson.h"

#include "module/reports/income_statement/outputs/jsonvalues.h"

namespace module::reports::income_statement {

namespace {
// Exact decimal text written as a JSON number; null for none.
QByteArray numbers(const QList<QVariant> &values)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += jsonValue(values[i], QMetaType::fromType<double>());
    }
    return out + "]";
}

// The statement as its lines read, one amount per column, and the columns' dates.
QByteArray statementLinesToJson(const IncomeStatement &statement)
{
    QByteArray out = "{\"columns\": [";
    for (qsizetype c = 0; c < statement.columns().size(); ++c) {
        const auto &column = statement.columns()[c];
        out += c ? ",\n      " : "\n      ";
        out += "{\"kind\": " + jsonString(columnKindName(column.kind));
        if (column.kind == StatementColumn::Kind::Company)
            out += ", \"company\": " + QByteArray::number(column.company);
        out += ", \"from\": " + jsonString(column.from.toString(QStringLiteral("dd/MM/yyyy")))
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
        if (statement.analysis().vertical)
            out += ", \"vertical\": " + numbers(line.vertical);
        if (statement.analysis().horizontal)
            out += ", \"horizontal\": " + numbers(line.horizontal);
        out += "}";
    }
    return out + "\n    ]}";
}
} // namespace

QByteArray statementToJson(const IncomeStatement &statement)
{
    // The four datasets as they have always been written, then the statement under its own key.
    QByteArray out = datasetsToJson(statement.datasets());
    out.chop(3); // "\n}\n"
    out += ",\n  \"statement\": " + statementLinesToJson(statement);
    // Only a statement read on a hot standby says so: a primary's JSON is what it always was.
    if (const std::optional<QDateTime> &until = statement.heading().replayedUntil) {
        out += ",\n  \"replica\": " + replicaJson(*until);
    }
    out += "\n}\n";
    return out;
}

} // namespace module::reports::income_statement
