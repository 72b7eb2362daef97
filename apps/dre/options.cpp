#include "apps/dre/options.h"

#include <QRegularExpression>

namespace apps::dre {

QDate parseDate(const QString &text)
{
    static const QRegularExpression br(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto m = br.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

bool parseOptions(const QStringList &args, Options *o, QString *error)
{
    auto value = [&](int &i, const QString &name, QString *out) {
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QStringLiteral("--"))) {
            *error = QStringLiteral("falta o valor de %1").arg(name);
            return false;
        }
        *out = args.at(++i);
        return true;
    };
    QString from, to, companies;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--companies") { if (!value(i, a, &companies)) return false; }
        else if (a == u"--from") { if (!value(i, a, &from)) return false; }
        else if (a == u"--to") { if (!value(i, a, &to)) return false; }
        else if (a == u"--db") { if (!value(i, a, &o->db)) return false; }
        else if (a == u"--json") { if (!value(i, a, &o->json)) return false; }
        else if (a == u"--pdf") { if (!value(i, a, &o->pdf)) return false; }
        else if (a == u"--xlsx") { if (!value(i, a, &o->xlsx)) return false; }
        else if (a == u"--cost-objects") o->costObjects = true;
        else { *error = QStringLiteral("argumento desconhecido: %1").arg(a); return false; }
    }
    if (companies.isEmpty()) { *error = QStringLiteral("informe --companies (ex.: 1,2)"); return false; }
    for (const QString &c : companies.split(u',')) {
        bool ok = false;
        c.trimmed().toDouble(&ok);
        if (!ok) { *error = QStringLiteral("código de empresa inválido em --companies: '%1'").arg(c); return false; }
        o->companies << c.trimmed();
    }
    if (from.isEmpty() || to.isEmpty()) { *error = QStringLiteral("informe --from e --to (dd/mm/aaaa ou aaaa-mm-dd)"); return false; }
    o->from = parseDate(from);
    if (!o->from.isValid()) { *error = QStringLiteral("data inválida em --from: '%1'").arg(from); return false; }
    o->to = parseDate(to);
    if (!o->to.isValid()) { *error = QStringLiteral("data inválida em --to: '%1'").arg(to); return false; }
    if (o->from > o->to) { *error = QStringLiteral("--from é posterior a --to"); return false; }
    if (o->json.isEmpty() && o->pdf.isEmpty() && o->xlsx.isEmpty()) { *error = QStringLiteral("informe --json ARQUIVO|-, --pdf ARQUIVO ou --xlsx ARQUIVO"); return false; }
    return true;
}

} // namespace apps::dre
