// Session parameter rows, any names and values, some not the host's: each row the module takes
// becomes one "NAME=VALUE" line whose value is found under its own name and nowhere else, and
// the language comes only from a row named LANGUAGE; no line break, "=" or mark in a name or a
// value makes a row another setting.
#include "fuzz/fuzzinput.h"
#include "module/host/sessionrows.h"
#include "platform/db/connection.h"

namespace {

struct Row
{
    QString name; // as stored, "*BDE*" and the setting's name for the host's rows
    QString value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QString mark = QStringLiteral("*BDE*");
    QList<Row> rows;
    QStringList probes{QStringLiteral("LANGUAGE"), QStringLiteral("DEFAULT COMPANY")};
    for (int n = in.byte() % 8; n > 0 && !in.atEnd(); --n) {
        const uint8_t form = in.byte();
        // As the host writes "--set NAME=VALUE" (split at the first "="), or any row at all.
        Row row;
        if (form & 1) {
            const QString set = in.text();
            const qsizetype eq = set.indexOf(u'=');
            row = {mark + set.left(eq), eq < 0 ? QString() : set.mid(eq + 1)};
        } else {
            row = {(form & 2 ? mark : QString()) + in.text(), in.text()};
        }
        rows << row;
        probes << row.name << QString(row.name).remove(mark) << row.value;
    }

    QStringList lines;
    QList<Row> taken; // the setting's name and value of the rows the module takes
    for (const Row &row : std::as_const(rows)) {
        const std::optional<QString> line = module::host::parameterLine(row.name, row.value);
        const QString setting = QString(row.name).remove(mark); // every mark out, as the host's rule says
        const bool ours = row.name.startsWith(mark) && !setting.contains(u'=');
        if (line.has_value() != ours)
            fuzz::broken(ours ? "a row of the host's left out" : "a row taken that is not the host's", row.name);
        if (line) {
            lines << *line;
            taken << Row{setting, row.value};
        }
    }

    platform::db::Connection connection(QStringLiteral("fuzz_session_parameters"));
    connection.setParams(lines);
    for (const QString &probe : std::as_const(probes)) {
        std::optional<QString> expected;
        for (const Row &row : std::as_const(taken))
            if (row.name.compare(probe, Qt::CaseInsensitive) == 0) {
                expected = row.value;
                break;
            }
        const std::optional<QString> got = connection.param(probe);
        if (got != expected)
            fuzz::broken(expected ? "a row's value not found under its name" : "a value under a name no row has",
                         probe + QStringLiteral(" -> ") + got.value_or(QStringLiteral("(none)")));
    }

    int language = 1;
    for (const Row &row : std::as_const(taken))
        if (row.name.compare(QStringLiteral("LANGUAGE"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int n = row.value.toInt(&ok);
            language = ok ? n : 1;
            break;
        }
    if (module::host::languageFrom(lines) != language)
        fuzz::broken("the language from another row than LANGUAGE's", lines.join(u'|'));
    return 0;
}
