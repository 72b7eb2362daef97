#pragma once

// A folder of this fuzzing process's own, made once under $TMPDIR (or /tmp) with mkdtemp, for
// the targets that must meet real files. It is removed when the process ends, however it ends:
// libFuzzer stops without running exit handlers, and a finding ends the process at once, so a
// child process waits for this one's end and removes the folder then.

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Empties a folder given by descriptor without following any link, whatever the modes left in it.
inline void emptyFolder(int dirFd)
{
    // A descriptor of its own: a duplicate would share the position of earlier listings.
    DIR *dir = ::fdopendir(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        std::abort();
    std::vector<QByteArray> names;
    while (const dirent *e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const QByteArray &name : names) {
        struct stat st;
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                ::fchmod(sub, 0700);
                emptyFolder(sub);
                ::close(sub);
            }
            ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.constData(), 0);
        }
    }
}

struct PrivateFolder
{
    QByteArray path; // absolute, no link on the way
    int fd = -1;
};

// Made on the first call; the same folder afterwards.
inline const PrivateFolder &privateFolder(const char *name)
{
    static const PrivateFolder folder = [name] {
        const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        QByteArray pattern = base + '/' + name + ".XXXXXX";
        char real[PATH_MAX];
        if (!::mkdtemp(pattern.data()) || !::realpath(pattern.constData(), real))
            std::abort();
        PrivateFolder f{QByteArray(real), ::open(real, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        int pipeFds[2];
        if (f.fd < 0 || ::pipe(pipeFds) != 0)
            std::abort();
        const pid_t child = ::fork();
        if (child < 0)
            std::abort();
        if (child == 0) {
            ::close(pipeFds[1]);
            char c;
            while (::read(pipeFds[0], &c, 1) != 0 && errno == EINTR) {
            }
            emptyFolder(f.fd);
            ::rmdir(f.path.constData());
            ::_exit(0);
        }
        ::close(pipeFds[0]);
        return f;
    }();
    return folder;
}

} // namespace fuzz
