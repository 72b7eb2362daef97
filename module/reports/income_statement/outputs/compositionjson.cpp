/*
 * Appends the composition's parts in a fixed order to one byte array, leaving the form of each
 * text and value to jsonString and jsonValue.
 */
#include "module/reports/income_statement/outputs/compositionjson.h"

#include "module/reports/income_statement/outputs/jsonvalues.h"

namespace module::reports::income_statement {

namespace {
QByteArray strings(const QStringList &texts)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + jsonString(texts[i]);
    return out + "]";
}
} // namespace

QByteArray compositionToJson(const Composition &c)
{
    QByteArray out = "{\"target\": " + jsonString(explainTargetText(c.target));
    out += ",\n \"title\": " + jsonString(c.title);
    out += ",\n \"total\": " + jsonValue(c.total, QMetaType::fromType<double>());
    // A negative amountColumn means there is no such column; value() yields an empty key, not an
    // out-of-range access, for an index past the last.
    out += ",\n \"amount\": " + (c.amountColumn >= 0 ? jsonString(c.columns.value(c.amountColumn)) : QByteArray("null"));
    out += ",\n \"columns\": " + strings(c.columns);
    out += ",\n \"captions\": " + strings(c.captions);
    out += ",\n \"rows\": [";
    for (qsizetype r = 0; r < c.rows.size(); ++r) {
        const QList<QVariant> &row = c.rows[r];
        out += r ? ",\n  [" : "\n  [";
        // Counting by columns keeps rows aligned with the keys: with 3 columns, a row of 2 values
        // passes an invalid QVariant third, and a fourth value is dropped.
        for (qsizetype col = 0; col < c.columns.size(); ++col) {
            if (col)
                out += ", ";
            out += jsonValue(row.value(col), c.types.value(col));
        }
        out += "]";
    }
    // With no rows this closes as "[]" on one line.
    out += c.rows.isEmpty() ? "]" : "\n ]";
    // Only a list read on a hot standby says so, as the statement does.
    if (c.replayedUntil)
        out += ",\n \"replica\": " + replicaJson(*c.replayedUntil);
    return out + "}\n";
}

} // namespace module::reports::income_statement
