// The module's settings file ($KORVA_SETTINGS, INI text) as an administrator writes it: any bytes
// at all, and the settings written as "key=value" lines, plain or in double quotes. A value
// written plainly is read as written, every character kept (a password or a connection text may
// hold ",", ";", "#", "\" or "="); one in quotes is read without them, \" and \\ standing for " and \.
#include "fuzz/fuzzinput.h"
#include "fuzz/privatefolder.h"
#include "module/data/modulesettings.h"

#include <QFile>

#include <algorithm>

namespace {

QByteArray g_folder;

// A file of a new name each time: a reader that keeps what it read of a name (QSettings does,
// by size and time) must not see an earlier input's file.
bool writeFile(const QByteArray &bytes)
{
    static quint64 count = 0;
    const QString previous = QString::fromLocal8Bit(g_folder + "/dre" + QByteArray::number(count) + ".conf");
    QFile::remove(previous);
    const QByteArray name = g_folder + "/dre" + QByteArray::number(++count) + ".conf";
    qputenv("KORVA_SETTINGS", name);
    QFile f(QString::fromLocal8Bit(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A value that can stand plainly on its line: one line, no space or tab at either end, no quote
// first.
bool plain(const QString &v)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !v.contains(u'\n') && !v.contains(u'\r') && !v.contains(QChar(0)) && !v.startsWith(u'"')
           && (v.isEmpty() || (!blank(v.front()) && !blank(v.back())));
}

QByteArray quoted(const QString &v)
{
    QByteArray out = v.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + out + '"';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_folder = fuzz::privateFolder("fuzz_settings").path;
    // The environment wins over the file: none of it here.
    qunsetenv("KORVA_DRE_DB");
    qunsetenv("KORVA_ROLE_PASSWORD");
    qunsetenv("KORVA_DRE_SESSIONS");
    qunsetenv("KORVA_DRE_LOCK_TIMEOUT");
    qunsetenv("KORVA_DRE_REPLICA");
    qunsetenv("KORVA_DRE_REPLICA_MAX_LAG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t form = in.byte();
    if (form & 1) {
        // Any bytes.
        QByteArray bytes;
        while (!in.atEnd())
            bytes += char(in.byte());
        if (!writeFile(bytes))
            std::abort();
        const module::data::ModuleSettings s = module::data::ModuleSettings::load();
        if (s.sessions < 1)
            fuzz::broken("fewer than one session", QString::number(s.sessions));
        if (s.lockTimeoutSeconds < 1 || s.lockTimeoutSeconds > 24 * 60 * 60)
            fuzz::broken("a lock wait out of bounds", QString::number(s.lockTimeoutSeconds));
        if (s.replicaMaxLagSeconds < 1 || s.replicaMaxLagSeconds > 24 * 60 * 60)
            fuzz::broken("a replica lag out of bounds", QString::number(s.replicaMaxLagSeconds));
        return 0;
    }

    const QString conninfo = in.text();
    const QString password = in.text();
    const QString sessions = in.text();
    const QString lockTimeout = in.text();
    const QString replica = in.text();
    const QString maxLag = in.text();
    const bool quote = form & 2;
    if (!plain(sessions) || !plain(lockTimeout) || !plain(maxLag))
        return 0;
    if (!quote && !(plain(conninfo) && plain(password) && plain(replica)))
        return 0;
    for (const QString &v : {conninfo, password, replica})
        if (quote && (v.contains(u'\n') || v.contains(u'\r')))
            return 0;
    auto value = [quote](const QString &v) { return quote ? quoted(v) : v.toUtf8(); };
    // Blanks around the "=" and a comment line or another section on the way change nothing.
    const QByteArray equals = form & 4 ? " = " : "=";
    QByteArray text = "; written by hand\n[other]\nconninfo=elsewhere\n[database]\n";
    text += "conninfo" + equals + value(conninfo) + '\n';
    text += (form & 8 ? "\r\n# the role's password\r\n" : "") + QByteArray("role_password") + equals + value(password) + '\n';
    text += "sessions" + equals + sessions.toUtf8() + '\n';
    text += "lock_timeout" + equals + lockTimeout.toUtf8() + '\n';
    text += "replica" + equals + value(replica) + '\n';
    text += "replica_max_lag" + equals + maxLag.toUtf8() + '\n';
    if (!writeFile(text))
        std::abort();
    const module::data::ModuleSettings s = module::data::ModuleSettings::load();
    bool ok = false;
    const int n = sessions.toInt(&ok);
    const int expectedSessions = ok && n >= 1 ? n : 2;
    if (s.conninfo != conninfo)
        fuzz::broken("connection text read otherwise", text);
    if (s.rolePassword != password)
        fuzz::broken("password read otherwise", text);
    if (s.sessions != expectedSessions)
        fuzz::broken("sessions read otherwise", text);
    // Whole seconds from 1 to a day, in ASCII digits; anything else given is refused, named
    // (the lock wait first when both are refused).
    auto wholeSeconds = [](const QString &text) {
        const QString given = text.trimmed();
        const bool digits = !given.isEmpty() && given.size() <= 5
                            && std::all_of(given.cbegin(), given.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int seconds = digits ? given.toInt() : 0;
        return std::make_pair(given.isEmpty(), seconds >= 1 && seconds <= 24 * 60 * 60 ? seconds : 0);
    };
    const auto [lockEmpty, lockSeconds] = wholeSeconds(lockTimeout);
    const auto [lagEmpty, lagSeconds] = wholeSeconds(maxLag);
    if (s.lockTimeoutSeconds != (lockSeconds ? lockSeconds : 60))
        fuzz::broken("lock wait read otherwise", text);
    if (s.replicaMaxLagSeconds != (lagSeconds ? lagSeconds : 300))
        fuzz::broken("replica lag read otherwise", text);
    const bool lockRefused = !lockEmpty && !lockSeconds;
    const bool lagRefused = !lagEmpty && !lagSeconds;
    if (s.problem.isEmpty() == (lockRefused || lagRefused))
        fuzz::broken("a setting refused otherwise", text);
    const char *named = lockRefused ? "lock_timeout" : "replica_max_lag";
    if (!s.problem.isEmpty() && !s.problem.contains(QLatin1StringView(named)))
        fuzz::broken("a refusal that does not name the setting", s.problem);
    if (s.replica != replica)
        fuzz::broken("replica read otherwise", text);
    return 0;
}
