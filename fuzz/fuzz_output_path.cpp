// Where dre may write an output: any path, over a small tree of folders, files, links (some
// owned by other users) and shared sticky folders that the input builds. Everything is made in a
// private folder this process creates once; nothing is written outside it, and the checks under
// test only look.
//
// The reference is the kernel: the path opened (O_PATH, links followed) and named back through
// /proc/self/fd. A link another user planted in a sticky world-writable folder must never be
// followed, whatever the machine's own protected-symlinks setting: a path is taken to go through
// such a link when removing those links changes what the kernel resolves it to.
#include "apps/dre/outputfile.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/privatefolder.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray g_sandbox; // absolute, no link on the way
int g_sandboxFd = -1;

constexpr uid_t kOtherUsers[] = {4242, 4343};

// Names and pieces of paths: a few names (one accented, one with a blank), the dot names, the
// separator, and "@" for the private folder's absolute path.
const char *const kNames[] = {"a", "b", "c", "é", "x y", "o.pdf"};
const char *const kPieces[] = {"a", "b", "c", "é", "x y", "o.pdf", "..", ".", "/", "/", "/", "@"};

QByteArray pathFrom(fuzz::Input &in)
{
    QByteArray out;
    for (int n = 1 + in.byte() % 10; n > 0; --n) {
        const char *piece = kPieces[in.byte() % std::size(kPieces)];
        out += std::strcmp(piece, "@") == 0 ? g_sandbox : QByteArray(piece);
    }
    return out;
}

struct Folder
{
    QByteArray path; // relative to the private folder; "" is the folder itself
    int fd;
};

struct Link
{
    int dirFd;
    QByteArray name;
    uid_t owner;
};

// A link planted by another user in a shared sticky folder, where the kernel's rule (when on)
// would not follow it.
bool planted(const Link &link)
{
    struct stat folder;
    if (::fstat(link.dirFd, &folder) != 0)
        std::abort();
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.owner != ::geteuid() && link.owner != folder.st_uid;
}

// What the kernel makes of a path: the file it writes (an existing regular file, or a new name in
// an existing folder), or a refusal.
struct Outcome
{
    bool accepted = false;
    QByteArray target;
    bool operator==(const Outcome &o) const { return accepted == o.accepted && target == o.target; }
};

QByteArray fdPath(int fd)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

Outcome kernelOutcome(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray base = path.mid(slash + 1);
    if (path.isEmpty() || base.isEmpty() || base == "." || base == "..")
        return {};
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const QByteArray target = fdPath(fd);
        ::close(fd);
        if (!regular)
            return {};
        const QByteArray folder = target.left(std::max<qsizetype>(1, target.lastIndexOf('/')));
        return {::access(folder.constData(), W_OK | X_OK) == 0, target};
    }
    struct stat st;
    if (errno != ENOENT || ::lstat(path.constData(), &st) == 0)
        return {}; // another failure, or a link to nothing
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int dirFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    const QByteArray resolved = fdPath(dirFd);
    ::close(dirFd);
    if (::access(resolved.constData(), W_OK | X_OK) != 0)
        return {};
    return {true, (resolved == "/" ? QByteArray() : resolved) + '/' + base};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const fuzz::PrivateFolder &folder = fuzz::privateFolder("fuzz_output_path");
    g_sandbox = folder.path;
    g_sandboxFd = folder.fd;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::emptyFolder(g_sandboxFd);
    static const mode_t folderModes[] = {0755, 01777, 0777, 01755, 0700};
    const bool root = ::geteuid() == 0;
    // The owner of a folder or link: this user or, when allowed to give files away, another.
    auto owner = [&in, root]() -> uid_t {
        const uint8_t b = in.byte() % 3;
        return !root || b == 0 ? ::geteuid() : kOtherUsers[b - 1];
    };
    ::fchmod(g_sandboxFd, folderModes[in.byte() % std::size(folderModes)]);
    ::fchown(g_sandboxFd, owner(), uid_t(-1));

    // The tree: folders, files, links, a hard link, a pipe, each in a folder made before it.
    std::vector<Folder> folders{{QByteArray(), g_sandboxFd}};
    std::vector<QByteArray> files;
    std::vector<Link> links;
    for (int n = in.byte() % 12; n > 0 && !in.atEnd(); --n) {
        const uint8_t kind = in.byte() % 6;
        const Folder &parent = folders[in.byte() % folders.size()];
        const QByteArray name = kNames[in.byte() % std::size(kNames)];
        const QByteArray relative = parent.path.isEmpty() ? name : parent.path + '/' + name;
        switch (kind) {
        case 0: {
            if (::mkdirat(parent.fd, name.constData(), 0755) != 0)
                break;
            const int fd = ::openat(parent.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                break;
            ::fchmod(fd, folderModes[in.byte() % std::size(folderModes)]);
            ::fchown(fd, owner(), uid_t(-1));
            folders.push_back({relative, fd});
            break;
        }
        case 1: {
            const int fd = ::openat(parent.fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                files.push_back(relative);
            }
            break;
        }
        case 2: case 3: {
            const QByteArray target = pathFrom(in);
            if (::symlinkat(target.constData(), parent.fd, name.constData()) != 0)
                break;
            const uid_t linkOwner = owner();
            if (::fchownat(parent.fd, name.constData(), linkOwner, uid_t(-1), AT_SYMLINK_NOFOLLOW) == 0)
                links.push_back({parent.fd, name, linkOwner});
            break;
        }
        case 4:
            if (!files.empty()) {
                const QByteArray existing = files[in.byte() % files.size()];
                if (::linkat(g_sandboxFd, existing.constData(), parent.fd, name.constData(), 0) == 0)
                    files.push_back(relative);
            }
            break;
        default:
            ::mkfifoat(parent.fd, name.constData(), 0644);
            break;
        }
    }
    // A folder whose owner changes after the links in it were made.
    if (root && in.byte() == 0xff)
        ::fchown(folders[in.byte() % folders.size()].fd, kOtherUsers[0], uid_t(-1));

    // Up to three outputs (a "-" or an empty one among them) and, maybe, standard output
    // redirected to one of the files.
    QStringList given;
    for (int n = 1 + in.byte() % 3; n > 0; --n) {
        const uint8_t b = in.byte();
        given << (b == 1 ? QStringLiteral("-") : b == 2 ? QString() : QFile::decodeName(pathFrom(in)));
    }
    const int stdoutFile = !files.empty() && (in.byte() & 1) ? in.byte() % int(files.size()) : -1;

    // The checks under test, from inside the private folder (relative paths start there).
    const int home = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || ::fchdir(g_sandboxFd) != 0)
        std::abort();
    std::vector<QString> targets, errors;
    for (const QString &path : std::as_const(given)) {
        QString error;
        targets.push_back(path.isEmpty() || path == u"-" ? path : apps::dre::checkOutputPath(path, &error));
        errors.push_back(error);
        if (targets.back().isEmpty() == error.isEmpty() && !path.isEmpty())
            fuzz::broken("a target and a message disagree", path);
        if (!error.isEmpty() && !error.startsWith(QStringLiteral("não é possível gravar em ") + path + u':'))
            fuzz::broken("a refusal that does not name the path", error);
    }
    int savedStdout = -1;
    struct stat outFile {};
    if (stdoutFile >= 0) {
        const int fd = ::openat(g_sandboxFd, files[stdoutFile].constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fstat(fd, &outFile);
            savedStdout = ::dup(STDOUT_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    QStringList resolved;
    QString jointError;
    const bool jointOk = apps::dre::checkOutputPaths(given, &resolved, &jointError);
    if (savedStdout >= 0) {
        ::dup2(savedStdout, STDOUT_FILENO);
        ::close(savedStdout);
    }

    // The kernel's view, with the planted links and then without them.
    std::vector<Outcome> withLinks, without;
    for (const QString &path : std::as_const(given))
        withLinks.push_back(kernelOutcome(QFile::encodeName(path)));
    for (const Link &link : links)
        if (planted(link))
            ::unlinkat(link.dirFd, link.name.constData(), 0);
    for (const QString &path : std::as_const(given))
        without.push_back(kernelOutcome(QFile::encodeName(path)));
    if (::fchdir(home) != 0)
        std::abort();
    ::close(home);
    for (size_t i = 1; i < folders.size(); ++i)
        ::close(folders[i].fd);

    // One path at a time.
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString &path = given[i];
        if (path.isEmpty() || path == u"-")
            continue;
        // The kernel refuses a path string of PATH_MAX bytes or more; the walk of the check has
        // no such limit, and what it resolves to is short.
        if (g_sandbox.size() + 1 + QFile::encodeName(path).size() >= PATH_MAX)
            continue;
        const bool throughPlanted = !(withLinks[i] == without[i]);
        const Outcome &expected = withLinks[i];
        const bool accepted = !targets[i].isEmpty();
        if (accepted && throughPlanted)
            fuzz::broken("followed a link another user planted in a shared folder", path);
        if (throughPlanted)
            continue;
        if (accepted != expected.accepted)
            fuzz::broken(accepted ? "accepted what the kernel refuses" : "refused what the kernel accepts",
                         path + QStringLiteral(" | ") + errors[i] + QStringLiteral(" | ") + QFile::decodeName(expected.target));
        if (accepted && QFile::encodeName(targets[i]) != expected.target)
            fuzz::broken("resolved to another file than the kernel", path + QStringLiteral(" -> ") + targets[i]);
    }

    // All together: every one accepted, no two the same file, none the file standard output
    // writes to.
    bool expectedJoint = true;
    QSet<QString> seen;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i].isEmpty() || given[i] == u"-")
            continue;
        if (targets[i].isEmpty()) {
            expectedJoint = false;
            break;
        }
        struct stat st;
        const QByteArray target = QFile::encodeName(targets[i]);
        const bool exists = ::stat(target.constData(), &st) == 0;
        const QString id = exists ? QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino) : targets[i];
        if (seen.contains(id) || (exists && savedStdout >= 0 && st.st_dev == outFile.st_dev && st.st_ino == outFile.st_ino)) {
            expectedJoint = false;
            break;
        }
        seen.insert(id);
    }
    if (jointOk != expectedJoint)
        fuzz::broken(jointOk ? "outputs accepted together that clash" : "outputs refused together that do not clash",
                     given.join(u'|') + QStringLiteral(" | ") + jointError);
    if (jointOk) {
        for (qsizetype i = 0; i < given.size(); ++i)
            if (resolved.value(i) != targets[i])
                fuzz::broken("resolved otherwise together than alone", given[i]);
    }
    return 0;
}
