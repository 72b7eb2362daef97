#include "apps/dre/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apps::dre {

namespace {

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

} // namespace

QString checkOutputPath(const QString &path, QString *error)
{
    if (path.isEmpty() || path.contains(QChar(0))) {
        *error = refused(path, QStringLiteral("nome de arquivo inválido"));
        return {};
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT) {
            *error = refused(path, systemError(errno));
            return {};
        }
        // A new file: its folder must be there; the name itself must be a name.
        const QFileInfo info(path);
        if (path.endsWith(u'/') || info.fileName().isEmpty() || info.fileName() == u"." || info.fileName() == u"..") {
            *error = refused(path, QStringLiteral("nome de arquivo inválido"));
            return {};
        }
        if (!writableFolder(info.absolutePath(), path, error))
            return {};
        return info.absoluteFilePath();
    }
    QString target = path;
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(name.constData(), real) == nullptr || ::stat(real, &st) != 0) {
            *error = refused(path, QStringLiteral("link simbólico sem destino"));
            return {};
        }
        target = QFile::decodeName(real);
    }
    if (!S_ISREG(st.st_mode)) {
        *error = refused(path, S_ISDIR(st.st_mode) ? QStringLiteral("é uma pasta")
                                                   : QStringLiteral("não é um arquivo comum"));
        return {};
    }
    const QFileInfo info(target);
    if (!writableFolder(info.absolutePath(), path, error))
        return {};
    return info.absoluteFilePath();
}

bool checkOutputPaths(const QStringList &paths, QStringList *resolved, QString *error)
{
    QStringList identities;
    resolved->clear();
    for (const QString &path : paths) {
        if (path.isEmpty() || path == u"-") {
            resolved->append(path);
            continue;
        }
        const QString target = checkOutputPath(path, error);
        if (target.isEmpty())
            return false;
        const QString id = identity(target);
        if (identities.contains(id)) {
            *error = QStringLiteral("%1 foi dado para duas saídas").arg(path);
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

StagedFile::StagedFile(QString target) : m_target(std::move(target)) {}

StagedFile::~StagedFile()
{
    if (!m_temporary.isEmpty() && !m_committed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

bool StagedFile::create(QString *error)
{
    const QFileInfo info(m_target);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + u"/." + info.fileName() + u".XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        *error = QStringLiteral("não foi possível criar um arquivo temporário ao lado de %1: %2")
                     .arg(m_target, systemError(errno));
        return false;
    }
    ::close(fd);
    m_temporary = QFile::decodeName(pattern);
    return true;
}

bool StagedFile::write(const QByteArray &bytes, QString *error)
{
    const int fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok)
        *error = QStringLiteral("não foi possível gravar %1: %2").arg(m_target, systemError(failure));
    return ok;
}

bool StagedFile::commit(QString *error)
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st;
    if (::stat(target.constData(), &st) == 0) {
        ::chmod(temporary.constData(), st.st_mode & 07777);
        // Keeps the owner when allowed to (a root run replacing a user's file); harmless otherwise.
        [[maybe_unused]] const int owned = ::chown(temporary.constData(), st.st_uid, st.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.constData(), 0666 & ~mask);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        *error = QStringLiteral("não foi possível gravar %1: %2").arg(m_target, systemError(errno));
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace apps::dre
