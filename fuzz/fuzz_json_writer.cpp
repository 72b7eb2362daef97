// dre's JSON: datasets of any names, columns and values of the types a result holds (numeric as
// the server's exact text, floating point, integers, text, dates, times, booleans, bytes, NULL).
// The output must be JSON a reader takes back to the same datasets, rows and values, and every
// numeric value must stand in it as the very text the server sent.
#include "module/reports/income_statement/outputs/jsonvalues.h"
#include "fuzz/fuzzinput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <cstring>

using module::reports::income_statement::DatasetTable;

namespace {

// Numeric and Float stay apart although both columns are declared double, because a numeric cell
// holds the server's text and a float cell a real double. Count must stay last: it is the modulus
// that turns an input byte into a kind.
enum class Kind { Numeric, Float, Int, BigInt, Text, Date, Timestamp, Time, Bool, Bytes, Count };

// The type a column is declared with, which for Numeric differs from the type its cells hold
// (double against QString). The checks below use that difference to tell numeric text from
// ordinary text. Text has no case of its own and takes the default.
QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Numeric: case Kind::Float: return QMetaType::fromType<double>();
    case Kind::Int: return QMetaType::fromType<int>();
    case Kind::BigInt: return QMetaType::fromType<qlonglong>();
    case Kind::Date: return QMetaType::fromType<QDate>();
    case Kind::Timestamp: return QMetaType::fromType<QDateTime>();
    case Kind::Time: return QMetaType::fromType<QTime>();
    case Kind::Bool: return QMetaType::fromType<bool>();
    case Kind::Bytes: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// The server's numeric text: sign, digits, maybe decimals, or one of the special values.
QString numericText(fuzz::Input &in)
{
    const uint8_t shape = in.byte();
    // Values 252 to 255 all give "-Infinity", so the special values take 6 of the 256 shapes.
    if (shape >= 250)
        return shape == 250 ? QStringLiteral("NaN") : shape == 251 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString out = shape & 1 ? QStringLiteral("-") : QString();
    // One byte gives both the sign and the number of decimals: shape 7 is odd, hence "-", and 7 >>
    // 1 gives 3 decimals. The whole part has 1 to 30 digits, the fraction 0 to 30, more than a
    // double can carry exactly.
    const int whole = 1 + in.byte() % 30, decimals = (shape >> 1) % 31;
    // A whole part of several digits never starts with 0, since JSON forbids leading zeros and the
    // text must be able to stand in the output unchanged. A single digit may be 0.
    for (int i = 0; i < whole; ++i)
        out += QChar(u'0' + (i == 0 && whole > 1 ? 1 + in.byte() % 9 : in.byte() % 10));
    if (decimals)
        out += u'.';
    for (int i = 0; i < decimals; ++i)
        out += QChar(u'0' + in.byte() % 10);
    return out;
}

QVariant valueOf(Kind kind, fuzz::Input &in)
{
    // A NULL still carries the column's declared type.
    if (in.byte() % 8 == 0)
        return QVariant(metaTypeOf(kind)); // NULL
    quint64 raw = 0;
    // Reads n bytes, most significant first, and leaves the result in raw as well as returning it.
    // The Float case relies on raw.
    auto bytes = [&in, &raw](int n) {
        raw = 0;
        for (int i = 0; i < n; ++i)
            raw = raw << 8 | in.byte();
        return raw;
    };
    switch (kind) {
    case Kind::Numeric: return numericText(in);
    case Kind::Float: {
        double d;
        bytes(8);
        // Any bit pattern may come out, so NaN, infinities, subnormal numbers and -0 are all
        // possible.
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    case Kind::Int: return int(bytes(4));
    case Kind::BigInt: return qlonglong(bytes(8));
    // Offsets 0 to 3652058 run from 0001-01-01 to 9999-12-31, so the year always has four digits
    // in ISO form.
    case Kind::Date: return QDate(1, 1, 1).addDays(qint64(bytes(3) % 3652059));
    case Kind::Timestamp:
        return QDateTime(QDate(1, 1, 1).addDays(qint64(bytes(3) % 3652059)), QTime::fromMSecsSinceStartOfDay(int(bytes(4) % 86400000)));
    case Kind::Time: return QTime::fromMSecsSinceStartOfDay(int(bytes(4) % 86400000));
    case Kind::Bool: return bool(in.byte() & 1);
    case Kind::Bytes: return in.text().toUtf8();
    default: return in.text();
    }
}

// The number tokens of a JSON text, in order, as written.
QList<QByteArray> numberTokens(const QByteArray &json)
{
    // Scans the raw text because a parsed document would give numbers back as values and lose
    // their spelling, such as the last zero of 1.50. It is called only once the text has parsed as
    // JSON.
    QList<QByteArray> out;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            // Strings are skipped whole, or digits in names and dates would count as numbers. The
            // character after a backslash is skipped too, so an escaped quote does not end the
            // string early.
            for (++i; i < json.size() && json[i] != '"'; ++i)
                if (json[i] == '\\')
                    ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = i;
            while (i < json.size() && std::strchr("0123456789+-.eE", json[i]))
                ++i;
            out << json.mid(start, i - start);
            // Steps back because the outer loop advances again: in "[12,3]" the token 12 ends with
            // i on the comma, and this lets the loop look at that comma next.
            --i;
        }
    }
    return out;
}

[[noreturn]] void wrong(const char *what, const QByteArray &json)
{
    fuzz::broken(what, QString::fromUtf8(json.left(2000)));
}

} // namespace

// Input bytes are consumed in a fixed order, so adding, removing or moving a read changes what
// every saved input means. The checks go from the whole text to its numbers and then its
// structure, and the first failure ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    std::vector<DatasetTable> tables(1 + in.byte() % 4);
    QStringList names;
    for (DatasetTable &t : tables) {
        names << in.text();
        std::vector<Kind> kinds;
        for (int c = 1 + in.byte() % 6; c > 0; --c) {
            // kinds, columns and types grow together, so one index serves all three and the cells
            // of each row.
            kinds.push_back(Kind(in.byte() % int(Kind::Count)));
            t.columns << in.text();
            t.types << metaTypeOf(kinds.back());
        }
        for (int r = in.byte() % 4; r > 0; --r) {
            QList<QVariant> row;
            for (Kind k : kinds)
                row << valueOf(k, in);
            t.rows << row;
        }
    }
    QList<QPair<QString, const DatasetTable *>> datasets;
    // Holds pointers into tables, which therefore must not be resized from here on.
    for (size_t i = 0; i < tables.size(); ++i)
        datasets << qMakePair(names[qsizetype(i)], &tables[i]);

    const QByteArray json = module::reports::income_statement::datasetsToJson(datasets);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        wrong("not a JSON object", json);

    // Numbers in order: each finite numeric value as the server's text, each floating-point value
    // as a text that reads back as the same double.
    QList<QByteArray> expected;
    // A double puts an empty entry in expected and its value here, in the same order. Only
    // integers and numeric texts have a fixed spelling to compare.
    QList<double> floats;
    for (const DatasetTable &t : tables)
        for (const QList<QVariant> &row : t.rows)
            for (qsizetype c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                // The declared type decides, not the cell's: text and numeric cells are both
                // QString, and a text cell such as "12" is written inside quotes.
                if (v.isNull() || t.types[c].id() == QMetaType::QString || t.types[c].id() == QMetaType::QDate
                    || t.types[c].id() == QMetaType::QDateTime || t.types[c].id() == QMetaType::QTime
                    || t.types[c].id() == QMetaType::Bool || t.types[c].id() == QMetaType::QByteArray)
                    continue;
                if (v.typeId() == QMetaType::QString) {
                    const QString text = v.toString();
                    // Leaves out NaN, Infinity and -Infinity, which JSON has no number for. The
                    // text is never empty here, as numericText writes at least one digit.
                    if (text.at(0).isDigit() || (text.size() > 1 && text.at(0) == u'-' && text.at(1).isDigit()))
                        expected << text.toLatin1();
                } else if (v.typeId() == QMetaType::Double) {
                    if (std::isfinite(v.toDouble())) {
                        expected << QByteArray();
                        floats << v.toDouble();
                    }
                } else {
                    // Compared as text, so an integer that went through a double is caught:
                    // 9007199254740993 would come out as 9007199254740992.
                    expected << QByteArray::number(v.toLongLong());
                }
            }
    const QList<QByteArray> tokens = numberTokens(json);
    // Must come before the loop, which pairs tokens and expected by index.
    if (tokens.size() != expected.size())
        wrong("numbers lost or gained", json);
    qsizetype f = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!expected[i].isEmpty() && tokens[i] != expected[i])
            wrong("a number not written as the server's text", json);
        if (expected[i].isEmpty()) {
            // f moves only on floating-point entries, keeping floats in step with the empty
            // entries of expected.
            const double want = floats[f++];
            const double got = std::strtod(tokens[i].constData(), nullptr);
            // (Zero's sign is no amount's: -0 may be written as 0.)
            if (got != want)
                wrong("a floating-point number written as another", json);
        }
    }

    // Datasets, rows and text values as they were (unless two datasets or two columns share a
    // name, which an object cannot hold twice).
    const QJsonObject root = doc.object();
    // Comes after the number checks, which need no lookup by name and so also cover datasets that
    // share one.
    if (QSet<QString>(names.begin(), names.end()).size() != names.size())
        return 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        const DatasetTable &t = tables[i];
        const QJsonArray rows = root.value(names[qsizetype(i)]).toArray();
        if (rows.size() != t.rowCount())
            wrong("rows lost or gained", json);
        QStringList keys;
        // The writer's keys are looked up in upper case, so columns "a" and "A" clash. Only that
        // table is then skipped, not the rest.
        for (const QString &c : t.columns)
            keys << c.toUpper();
        if (QSet<QString>(keys.begin(), keys.end()).size() != keys.size())
            continue;
        for (int r = 0; r < t.rowCount(); ++r) {
            const QJsonObject row = rows[r].toObject();
            if (row.size() != keys.size())
                wrong("columns lost or gained", json);
            for (qsizetype c = 0; c < keys.size(); ++c) {
                const QVariant &v = t.rows[r][c];
                const QJsonValue j = row.value(keys[c]);
                // NULL is tested first because it must be JSON null whatever the column's type.
                // Types not named here pass, the numbers among them having been compared as tokens
                // above.
                const bool ok = v.isNull() ? j.isNull()
                    : t.types[c].id() == QMetaType::QString ? j.toString() == v.toString()
                    : t.types[c].id() == QMetaType::QDate ? j.toString() == v.toDate().toString(Qt::ISODate)
                    : t.types[c].id() == QMetaType::Bool ? j.isBool() && j.toBool() == v.toBool()
                    : true;
                if (!ok)
                    wrong("a value written as another", json);
            }
        }
    }
    return 0;
}
