// Session parameter rows, as the host leaves them (NAME=VALUE split at the first "=") and the
// module reads them back as "NAME=VALUE" lines: every row's value is found under its own name,
// and no name finds a value no row gave it.
#include "fuzz/fuzzinput.h"
#include "platform/db/connection.h"

namespace {

struct Row
{
    QString name;
    QString value;
};

// The text the module makes of the rows and the lines it reads out of it.
QStringList linesOf(const QList<Row> &rows)
{
    QString text;
    for (const Row &row : rows)
        text += QString(row.name).remove(QStringLiteral("*BDE*")) + u'=' + row.value + QStringLiteral("\r\n");
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The rows that format carries as it stands: a line break ends a row, "=" ends a name and "*BDE*"
// is taken out of names.
bool carried(const Row &row)
{
    return !row.name.contains(QStringLiteral("\r\n")) && !row.value.contains(QStringLiteral("\r\n"))
           && !row.name.contains(u'=') && !row.name.contains(QStringLiteral("*BDE*"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    QList<Row> rows;
    QStringList probes{QStringLiteral("LANGUAGE"), QStringLiteral("DEFAULT COMPANY")};
    for (int n = in.byte() % 8; n > 0 && !in.atEnd(); --n) {
        // As the host reads "--set NAME=VALUE".
        const QString set = in.text();
        const qsizetype eq = set.indexOf(u'=');
        if (eq <= 0)
            continue;
        const Row row{set.left(eq), set.mid(eq + 1)};
        if (!carried(row))
            return 0;
        rows << row;
        probes << row.name << row.value;
    }
    platform::db::Connection connection(QStringLiteral("fuzz_session_parameters"));
    connection.setParams(linesOf(rows));
    for (const QString &probe : std::as_const(probes)) {
        std::optional<QString> expected;
        for (const Row &row : std::as_const(rows))
            if (row.name.compare(probe, Qt::CaseInsensitive) == 0) {
                expected = row.value;
                break;
            }
        const std::optional<QString> got = connection.param(probe);
        if (got != expected)
            fuzz::broken(expected ? "a row's value not found under its name" : "a value under a name no row has",
                         probe + QStringLiteral(" -> ") + got.value_or(QStringLiteral("(none)")));
    }
    return 0;
}
