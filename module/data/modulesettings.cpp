#include "module/data/modulesettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace module::data {

ModuleSettings ModuleSettings::load()
{
    QString path = qEnvironmentVariable("KORVA_SETTINGS");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/korva/dre.conf");
    const QSettings file(path, QSettings::IniFormat);

    ModuleSettings s;
    s.conninfo = qEnvironmentVariable("KORVA_DRE_DB", file.value(QStringLiteral("database/conninfo")).toString());
    s.rolePassword = qEnvironmentVariable("KORVA_ROLE_PASSWORD",
                                          file.value(QStringLiteral("database/role_password")).toString());
    bool ok = false;
    const int sessions = qEnvironmentVariable("KORVA_DRE_SESSIONS",
                                              file.value(QStringLiteral("database/sessions")).toString()).toInt(&ok);
    if (ok && sessions >= 1)
        s.sessions = sessions;
    // Whole seconds, at least one: a wait without end is what the setting is there to prevent.
    const int lockTimeout = qEnvironmentVariable("KORVA_DRE_LOCK_TIMEOUT",
                                                 file.value(QStringLiteral("database/lock_timeout")).toString())
                                .trimmed().toInt(&ok);
    if (ok && lockTimeout >= 1 && lockTimeout <= 24 * 60 * 60)
        s.lockTimeoutSeconds = lockTimeout;
    return s;
}

} // namespace module::data
