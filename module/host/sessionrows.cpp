#include "module/host/sessionrows.h"

namespace module::host {

std::optional<QString> parameterLine(const QString &rowName, const QString &value)
{
    // The row is the host's when its name begins with the mark; every mark is taken out of it.
    const QString mark = QStringLiteral("*BDE*");
    if (!rowName.startsWith(mark))
        return std::nullopt;
    const QString name = QString(rowName).remove(mark, Qt::CaseSensitive);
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
