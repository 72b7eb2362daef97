#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

// The benchmarks' view of their own memory, as the kernel reports it for this process.
namespace bench {

// A "Key:" line of /proc/self/status in kB (VmRSS:, VmHWM: ...); -1 when unreadable.
inline long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new peak: VmHWM falls back to the current resident size.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace bench
