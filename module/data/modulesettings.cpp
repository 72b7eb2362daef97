#include "module/data/modulesettings.h"

#include "platform/app/failure.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

namespace module::data {

namespace {

// Spaces and tabs at either end; other characters (a non-breaking space, say) belong to the value.
QString trimBlanks(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text.toString();
}

// The settings file as an administrator writes it by hand: "[section]" lines, "key = value"
// lines, comment lines starting with ";" or "#", blank lines. A value is all that follows the
// first "=", spaces and tabs around it removed and every other character kept: a password or a
// connection text may hold ",", ";", "#", "\" or "=" (an INI reader that splits lists at commas
// or ends a value at a semicolon would lose them without a word). A value in double quotes is
// what the quotes hold, \" and \\ standing for " and \, so that blanks at either end can be kept.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QString section;
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            QString text = trimBlanks(QString::fromUtf8(line));
            if (text.startsWith(QChar(0xfeff))) // a byte order mark some editors write
                text = trimBlanks(QStringView(text).mid(1));
            if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
                continue;
            if (text.startsWith(u'[') && text.endsWith(u']')) {
                section = trimBlanks(QStringView(text).mid(1, text.size() - 2));
                continue;
            }
            const qsizetype eq = text.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString key = trimBlanks(QStringView(text).left(eq));
            m_values.insert(section.isEmpty() ? key : section + u'/' + key, unquoted(trimBlanks(QStringView(text).mid(eq + 1))));
        }
    }

    // The value of "section/key"; invalid when the file does not have it.
    QVariant value(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? QVariant() : QVariant(*it);
    }

private:
    static QString unquoted(const QString &value)
    {
        if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
            return value;
        QString out;
        for (qsizetype i = 1; i + 1 < value.size(); ++i) {
            if (value.at(i) == u'\\' && i + 2 < value.size() && (value.at(i + 1) == u'"' || value.at(i + 1) == u'\\'))
                ++i;
            out += value.at(i);
        }
        return out;
    }

    QHash<QString, QString> m_values;
};

} // namespace

QString ModuleSettings::filePath()
{
    QString path = qEnvironmentVariable("KORVA_SETTINGS");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/korva/dre.conf");
    return path;
}

ModuleSettings ModuleSettings::load()
{
    const QString path = filePath();
    const SettingsFile file(path);
    // The environment's value, else the file's, with the name a message gives the setting.
    struct Given { QString value; QString name; };
    auto setting = [&](const char *variable, const char *key) -> Given {
        if (qEnvironmentVariableIsSet(variable))
            return {qEnvironmentVariable(variable), QString::fromLatin1(variable)};
        const QVariant v = file.value(QStringLiteral("database/") + QLatin1StringView(key));
        if (!v.isValid())
            return {};
        return {v.toString(), QStringLiteral("%1 (em %2)").arg(QLatin1StringView(key), path)};
    };

    ModuleSettings s;
    const Given conninfo = setting("KORVA_DRE_DB", "conninfo");
    s.conninfo = conninfo.value;
    s.conninfoSource = conninfo.value.isEmpty() ? QString() : conninfo.name;
    s.rolePassword = setting("KORVA_ROLE_PASSWORD", "role_password").value;
    bool ok = false;
    const int sessions = setting("KORVA_DRE_SESSIONS", "sessions").value.toInt(&ok);
    if (ok && sessions >= 1)
        s.sessions = sessions;
    // Whole seconds from one: a wait without end is what the lock timeout is there to prevent,
    // and a standby further behind than the user accepts is refused, never read as if it were
    // current; a value read some other way (2s as 2, 1.5 as 1) would be a bound nobody set.
    auto seconds = [&](const Given &given, int fallback) {
        const QString text = given.value.trimmed();
        if (text.isEmpty())
            return fallback;
        const bool digits = text.size() <= 5 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                                return c >= u'0' && c <= u'9';
                            });
        const int value = digits ? text.toInt() : 0;
        if (value >= 1 && value <= kMaxLockTimeoutSeconds)
            return value;
        // The first setting refused is the one named; the user mends them one at a time.
        if (s.problem.isEmpty())
            s.problem = QString::fromUtf8("Configuração inválida: %1 = '%2'; informe segundos inteiros de 1 a %3.")
                            .arg(given.name, platform::app::quotedValue(given.value))
                            .arg(kMaxLockTimeoutSeconds);
        return fallback;
    };
    s.lockTimeoutSeconds = seconds(setting("KORVA_DRE_LOCK_TIMEOUT", "lock_timeout"), s.lockTimeoutSeconds);
    const Given replica = setting("KORVA_DRE_REPLICA", "replica");
    s.replica = replica.value;
    s.replicaSource = replica.value.isEmpty() ? QString() : replica.name;
    s.replicaMaxLagSeconds = seconds(setting("KORVA_DRE_REPLICA_MAX_LAG", "replica_max_lag"), s.replicaMaxLagSeconds);
    return s;
}

} // namespace module::data
