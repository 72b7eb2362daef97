#include "apps/dre/outputfile.h"

#include "platform/app/failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apps::dre {

namespace {

// Links followed on the way to one output before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;
// A temporary file this old beside a target was left by a run that died before its commit: no
// run keeps one nearly as long between creating it and putting it in place.
constexpr qint64 kLeftoverAgeSeconds = 3600;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString refused(const QString &path, const QString &why)
{
    return QStringLiteral("não é possível gravar em %1: %2").arg(path, why);
}

bool writableFolder(const QString &folder, const QString &path, QString *error)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &st) != 0) {
        *error = refused(path, errno == ENOENT ? QStringLiteral("a pasta %1 não existe").arg(folder)
                                               : QStringLiteral("a pasta %1: %2").arg(folder, systemError(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = refused(path, QStringLiteral("%1 não é uma pasta").arg(folder));
        return false;
    }
    if (::access(name.constData(), W_OK | X_OK) != 0) {
        *error = refused(path, QStringLiteral("sem permissão de escrita na pasta %1").arg(folder));
        return false;
    }
    return true;
}

// A path with its links followed, component by component, under the protected-symlinks rule.
struct Resolution
{
    QByteArray path;         // absolute, no link, no "." or ".."
    bool exists = false;     // the last component exists (then `st` is its stat)
    bool dangling = false;   // the last component came from a link and does not exist
    struct stat st {};
    QString problem;         // why the path cannot be followed; empty when it can
};

Resolution resolve(const QByteArray &given)
{
    Resolution r;
    QByteArray absolute = given;
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    // Components still to walk, the next one last; each marked with whether a link put it there
    // and whether it must be a folder: a link's text ending in "/" (or "/.") names a folder, as
    // it does for the kernel, and never the file of that name.
    struct Piece { QByteArray name; bool fromLink; bool folder; };
    std::vector<Piece> pending;
    auto push = [&pending](const QByteArray &path, bool fromLink, bool folder) {
        const QList<QByteArray> parts = path.split('/');
        bool last = true;
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            if (it->isEmpty() || *it == ".") {
                folder = folder || last;
                continue;
            }
            pending.push_back({*it, fromLink, folder && last});
            last = false;
        }
    };
    push(absolute, false, false);
    QByteArray done; // "" is the root
    int links = 0;
    while (!pending.empty()) {
        const Piece piece = pending.back();
        pending.pop_back();
        if (piece.name == "..") {
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = done + '/' + piece.name;
        struct stat st;
        if (::lstat(next.constData(), &st) != 0) {
            if (errno == ENOENT && pending.empty()) {
                r.path = next;
                r.dangling = piece.fromLink;
                return r;
            }
            r.problem = errno == ENOENT ? QStringLiteral("a pasta %1 não existe").arg(QFile::decodeName(next))
                                        : systemError(errno);
            return r;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks) {
                r.problem = systemError(ELOOP);
                return r;
            }
            struct stat folder;
            const QByteArray folderName = done.isEmpty() ? QByteArray("/") : done;
            if (::stat(folderName.constData(), &folder) != 0) {
                r.problem = systemError(errno);
                return r;
            }
            const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
            if (shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid) {
                r.problem = QStringLiteral("%1 é um link simbólico de outro usuário (uid %2) numa pasta compartilhada; "
                                           "não é seguido")
                                .arg(QFile::decodeName(next))
                                .arg(st.st_uid);
                return r;
            }
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t size = ::readlink(next.constData(), target.data(), size_t(target.size()));
            if (size < 0 || size >= target.size()) {
                r.problem = systemError(size < 0 ? errno : ENAMETOOLONG);
                return r;
            }
            target.truncate(size);
            if (target.startsWith('/'))
                done.clear();
            push(target, true, piece.folder);
            continue;
        }
        if ((!pending.empty() || piece.folder) && !S_ISDIR(st.st_mode)) {
            r.problem = systemError(ENOTDIR);
            return r;
        }
        done = next;
        if (pending.empty()) {
            r.exists = true;
            r.st = st;
        }
    }
    r.path = done.isEmpty() ? QByteArray("/") : done;
    if (!r.exists && ::stat(r.path.constData(), &r.st) == 0)
        r.exists = true; // the root, or a path that ended in ".."
    return r;
}

// What tells two outputs apart: the device and inode of an existing file, the folder's and the
// name of a new one.
QString identity(const QString &resolved)
{
    struct stat st;
    if (::stat(QFile::encodeName(resolved).constData(), &st) == 0)
        return QStringLiteral("i:%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
    const QFileInfo info(resolved);
    return QStringLiteral("n:") + QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
}

// Whether `name` is one of the temporary names staging `fileName` gives: ".NAME.XXXXXX", and the
// workbook writer's own ".<that>.XXXXXX" inside it.
bool isTemporaryOf(const QByteArray &name, const QByteArray &fileName)
{
    // "." and six of mkstemp's letters and digits.
    auto randomPart = [](const QByteArray &text) {
        if (text.size() != 7 || text.front() != '.')
            return false;
        for (const char c : text.sliced(1))
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return false;
        return true;
    };
    const QByteArray own = '.' + fileName;
    if (name.size() == own.size() + 7 && name.startsWith(own))
        return randomPart(name.sliced(own.size()));
    const QByteArray nested = '.' + own;
    return name.size() == nested.size() + 14 && name.startsWith(nested) && randomPart(name.sliced(nested.size(), 7))
        && randomPart(name.sliced(nested.size() + 7));
}

// A run killed before its commit (SIGKILL, a power cut) leaves its temporary files beside the
// targets. The next run staging the same target removes those that are this user's regular
// files, named as staging names them and older than any run keeps one.
void sweepLeftovers(const QString &folder, const QString &fileName)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR *entries = ::fdopendir(dir);
    if (!entries) {
        ::close(dir);
        return;
    }
    const QByteArray own = QFile::encodeName(fileName);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryOf(name, own))
            continue;
        struct stat st;
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > kLeftoverAgeSeconds)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(entries);
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return ok;
}

} // namespace

QString checkOutputPath(const QString &path, QString *error)
{
    if (path.isEmpty() || path.contains(QChar(0))) {
        *error = refused(path, QStringLiteral("nome de arquivo inválido"));
        return {};
    }
    const QFileInfo given(path);
    if (path.endsWith(u'/') || given.fileName().isEmpty() || given.fileName() == u"." || given.fileName() == u"..") {
        *error = refused(path, QStringLiteral("nome de arquivo inválido"));
        return {};
    }
    const Resolution r = resolve(QFile::encodeName(path));
    if (!r.problem.isEmpty()) {
        *error = refused(path, r.problem);
        return {};
    }
    if (r.dangling) {
        *error = refused(path, QStringLiteral("link simbólico sem destino"));
        return {};
    }
    const QString target = QFile::decodeName(r.path);
    if (r.exists && !S_ISREG(r.st.st_mode)) {
        *error = refused(path, S_ISDIR(r.st.st_mode) ? QStringLiteral("é uma pasta")
                                                     : QStringLiteral("não é um arquivo comum"));
        return {};
    }
    if (!writableFolder(QFileInfo(target).absolutePath(), path, error))
        return {};
    return target;
}

bool checkOutputPaths(const QStringList &paths, QStringList *resolved, QString *error)
{
    QStringList identities;
    struct stat out;
    const bool stdoutIsFile = ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode);
    resolved->clear();
    for (const QString &path : paths) {
        if (path.isEmpty() || path == u"-") {
            resolved->append(path);
            continue;
        }
        // No path the system takes is longer; what the messages below would quote whole.
        if (QFile::encodeName(path).size() >= PATH_MAX) {
            *error = QStringLiteral("caminho longo demais: %1").arg(platform::app::quotedValue(path));
            return false;
        }
        const QString target = checkOutputPath(path, error);
        if (target.isEmpty())
            return false;
        const QString id = identity(target);
        if (identities.contains(id)) {
            *error = QStringLiteral("%1 foi dado para duas saídas").arg(path);
            return false;
        }
        struct stat st;
        if (stdoutIsFile && ::stat(QFile::encodeName(target).constData(), &st) == 0 && st.st_dev == out.st_dev
            && st.st_ino == out.st_ino) {
            *error = refused(path, QStringLiteral("é o mesmo arquivo da saída padrão"));
            return false;
        }
        identities.append(id);
        resolved->append(target);
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool syncStandardOutput()
{
    struct stat st;
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    return ::fsync(STDOUT_FILENO) == 0;
}

StagedFile::StagedFile(QString given, QString target) : m_given(std::move(given)), m_target(std::move(target)) {}

StagedFile::~StagedFile()
{
    // Not placed (or swapped back): the temporary file holds this run's output. Placed by an
    // exchange that could not be swapped back: it holds the target's old content, which stays
    // there rather than be lost.
    if (!m_temporary.isEmpty() && !m_placed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

QString StagedFile::failure(int error) const
{
    return QStringLiteral("não foi possível gravar %1: %2").arg(m_given, systemError(error));
}

QString StagedFile::named(const QString &message) const
{
    if (m_temporary.isEmpty())
        return message;
    return QString(message).replace(m_temporary, m_given);
}

bool StagedFile::create(QString *error)
{
    const QFileInfo info(m_target);
    sweepLeftovers(info.absolutePath(), info.fileName());
    QByteArray pattern = QFile::encodeName(info.absolutePath() + u"/." + info.fileName() + u".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("não foi possível criar um arquivo temporário ao lado de %1: %2")
                     .arg(m_given, systemError(errno));
        return false;
    }
    ::close(fd);
    m_temporary = QFile::decodeName(pattern);
    return true;
}

bool StagedFile::write(const QByteArray &bytes, QString *error)
{
    return toDisk(&bytes, error);
}

bool StagedFile::sync(QString *error)
{
    return toDisk(nullptr, error);
}

bool StagedFile::toDisk(const QByteArray *bytes, QString *error)
{
    const int flags = bytes ? O_WRONLY | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    const int fd = ::open(QFile::encodeName(m_temporary).constData(), flags);
    bool ok = fd >= 0 && (!bytes || writeAll(fd, *bytes)) && ::fsync(fd) == 0;
    int failed = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        failed = errno;
    }
    if (!ok)
        *error = failure(failed);
    return ok;
}

bool StagedFile::place(QString *error)
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st;
    const bool replaces = ::lstat(target.constData(), &st) == 0;
    if (replaces) {
        ::chmod(temporary.constData(), st.st_mode & 07777);
        // Keeps the owner when allowed to (a root run replacing a user's file); harmless otherwise.
        [[maybe_unused]] const int owned = ::chown(temporary.constData(), st.st_uid, st.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.constData(), 0666 & ~mask);
    }
    const unsigned flags = replaces ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), flags) == 0) {
        m_placed = true;
        m_exchanged = replaces;
        // An exchange takes whatever is at the name: a folder made there since the last check
        // would now lie at the temporary name. It goes back, and the output fails.
        if (replaces && (::lstat(temporary.constData(), &st) != 0 || !S_ISREG(st.st_mode))) {
            undo();
            *error = refused(m_given, QStringLiteral("deixou de ser um arquivo comum durante a execução"));
            return false;
        }
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        *error = failure(errno);
        return false;
    }
    // A file system without the exchange: a plain rename, which cannot be taken back.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        *error = failure(errno);
        return false;
    }
    m_placed = true;
    m_exchanged = false;
    return true;
}

void StagedFile::undo()
{
    if (!m_placed)
        return;
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    const bool back = m_exchanged
        ? ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0
        : ::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, temporary.constData(), RENAME_NOREPLACE) == 0;
    if (back) {
        m_placed = false;
        m_exchanged = false;
    }
}

void StagedFile::finish()
{
    if (m_exchanged)
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

bool commitAll(const std::vector<StagedFile *> &files, QString *error)
{
    // The targets were checked before the run; a folder made at an output's name, a link put in
    // place of a file, a folder removed since then is found here, before anything is replaced.
    for (StagedFile *file : files) {
        const QString target = checkOutputPath(file->m_given, error);
        if (target.isEmpty())
            return false;
        if (target != file->m_target) {
            *error = refused(file->m_given, QStringLiteral("o caminho passou a levar a %1 durante a execução").arg(target));
            return false;
        }
    }
    // From the check to the last exchange a few system calls pass; a change in that moment makes
    // an exchange fail, and those already made are swapped back.
    auto rollBack = [&files] {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            (*it)->undo();
    };
    for (StagedFile *file : files) {
        if (!file->place(error)) {
            rollBack();
            return false;
        }
    }
    QSet<QString> folders;
    for (StagedFile *file : files)
        folders.insert(QFileInfo(file->m_target).absolutePath());
    for (const QString &folder : std::as_const(folders)) {
        if (!syncFolder(folder)) {
            *error = QStringLiteral("não foi possível gravar na pasta %1: %2").arg(folder, systemError(errno));
            rollBack();
            return false;
        }
    }
    for (StagedFile *file : files)
        file->finish();
    return true;
}

} // namespace apps::dre
