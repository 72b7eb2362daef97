#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace apps::dre {

// Where an output may go: an existing regular file (through a symbolic link, the file it names)
// or a new name in an existing, writable folder. Devices, folders, pipes, sockets and dangling
// links are refused, so that neither /dev/null nor a terminal is ever replaced by a file.
// Returns the path to write (links resolved), or an empty string and a message in *error.
QString checkOutputPath(const QString &path, QString *error);

// The same for every output of a run, and no two of them naming the same file (hard links
// included). "-" (standard output) and an empty entry (no such output) are skipped. On success
// `resolved` holds the paths to write, in the order given (the skipped entries as they are).
bool checkOutputPaths(const QStringList &paths, QStringList *resolved, QString *error);

// An output written to a temporary file beside its target and renamed over it only by commit(),
// so that a run that fails half-way leaves every target as it was. The temporary file is removed
// when the object goes without a commit.
class StagedFile
{
public:
    explicit StagedFile(QString target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file (mode 0600 until the commit).
    bool create(QString *error);
    // Where the producer writes; valid after create().
    QString temporaryPath() const { return m_temporary; }
    // Writes the whole content to the temporary file and closes it, checking every step.
    bool write(const QByteArray &bytes, QString *error);
    // Gives the temporary file the target's permissions (a new file: 0666 less the umask) and
    // renames it over the target.
    bool commit(QString *error);

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};

// Writes all of bytes to a file descriptor, retrying short and interrupted writes.
bool writeAll(int fd, const QByteArray &bytes);

} // namespace apps::dre
