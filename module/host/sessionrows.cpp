#include "module/host/sessionrows.h"

namespace module::host {

std::optional<QString> parameterLine(const QString &rowName, const QString &value)
{
    // Only the mark in front is taken away: one inside the name ("LANG*BDE*UAGE") is part of it,
    // or the row would be read as another setting.
    const QString mark = QStringLiteral("*BDE*");
    if (!rowName.startsWith(mark))
        return std::nullopt;
    const QString name = rowName.mid(mark.size());
    if (name.contains(u'='))
        return std::nullopt;
    return name + u'=' + value;
}

int languageFrom(const QStringList &params)
{
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(QStringLiteral("LANGUAGE"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int language = (eq < 0 ? QString() : line.mid(eq + 1)).toInt(&ok);
        return ok ? language : 1;
    }
    return 1;
}

} // namespace module::host
