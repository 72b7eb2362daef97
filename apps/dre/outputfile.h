#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace apps::dre {

// Where an output may go: an existing regular file (through a symbolic link, the file it names)
// or a new name in an existing, writable folder. Devices, folders, pipes, sockets and dangling
// links are refused, so that neither /dev/null nor a terminal is ever replaced by a file.
// Links on the way are followed only as the kernel's protected-symlinks rule would: in a folder
// everyone may write to but only owners may delete from (sticky and world-writable, like /tmp), a
// link is followed only when it belongs to the user or to the folder's owner. Anyone can plant a
// link there, and a run (as root, say) would then overwrite whatever file it names.
// Returns the path to write (links resolved), or an empty string and a message in *error.
QString checkOutputPath(const QString &path, QString *error);

// The same for every output of a run, and no two of them naming the same file (hard links
// included), nor the file standard output writes to: the shell has already truncated that one,
// and what went to standard output would be lost under the file put in place over it. "-"
// (standard output) and an empty entry (no such output) are skipped. On success `resolved` holds
// the paths to write, in the order given (the skipped entries as they are).
bool checkOutputPaths(const QStringList &paths, QStringList *resolved, QString *error);

// An output written to a temporary file beside its target and put in place only by commitAll(),
// so that a run that fails half-way leaves every target as it was. The temporary file is removed
// when the object goes without a commit.
class StagedFile
{
public:
    // `given` is the path as the user gave it (the one messages name and the last check reads
    // again), `target` where checkOutputPath() resolved it to.
    StagedFile(QString given, QString target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file (mode 0600 until the commit), after removing what earlier runs
    // killed before their commit left beside the same target.
    bool create(QString *error);
    // Where a producer that writes by name writes; valid after create(). Hidden: ".NAME.XXXXXX".
    QString temporaryPath() const { return m_temporary; }
    // Writes the whole content to the temporary file, checking every write, and syncs it to disk.
    bool write(const QByteArray &bytes, QString *error);
    // After a producer wrote the temporary file by its name: syncs it to disk, checking.
    bool sync(QString *error);
    // A producer's message about the temporary file, naming the target the user gave instead.
    QString named(const QString &message) const;

private:
    friend bool commitAll(const std::vector<StagedFile *> &files, QString *error);
    QString failure(int error) const;
    // Writes `bytes` when given (over what the file held), then syncs the file to disk.
    bool toDisk(const QByteArray *bytes, QString *error);
    bool place(QString *error);
    void undo();
    void finish();

    QString m_given;
    QString m_target;
    QString m_temporary;
    bool m_placed = false;
    bool m_exchanged = false; // the old target now lies at the temporary name
};

// Puts every staged file in place, or none. Each target is checked again first (a folder made at
// its name while the run went on is refused before anything is replaced); each file then takes
// its target's place by an atomic exchange, and when one cannot, those already exchanged are
// swapped back. A rename over the target replaces the exchange on a file system without it.
bool commitAll(const std::vector<StagedFile *> &files, QString *error);

// Writes all of bytes to a file descriptor, retrying short and interrupted writes.
bool writeAll(int fd, const QByteArray &bytes);

// After the last write to standard output: when it is a file, its data synced to disk like the
// other outputs'; false with errno when that fails. A pipe or a terminal has nothing to sync.
bool syncStandardOutput();

} // namespace apps::dre
