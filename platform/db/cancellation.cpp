#include "platform/db/cancellation.h"

#include "platform/db/databaseerror.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::db::cancellation {

namespace {
std::atomic<bool> s_requested{false};
// Both ends of a pipe: a request from a signal handler or another thread writes a byte, so a
// thread blocked in poll() on the sessions' sockets wakes up. Made once, before the first wait.
std::atomic<int> s_wakeRead{-1};
std::atomic<int> s_wakeWrite{-1};

std::function<void()> &whileWaiting()
{
    static std::function<void()> callback;
    return callback;
}
std::chrono::milliseconds s_interval{100};

int wakeDescriptor()
{
    int fd = s_wakeRead.load();
    if (fd >= 0)
        return fd;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    s_wakeWrite.store(ends[1]);
    s_wakeRead.store(ends[0]);
    return ends[0];
}

void drain(int fd)
{
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}
}

void request() noexcept
{
    s_requested.store(true);
    const int fd = s_wakeWrite.load();
    if (fd >= 0) {
        const int saved = errno;
        const char byte = 1;
        // A full pipe already wakes the waiter; nothing more to say then.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        errno = saved;
    }
}

bool requested() noexcept
{
    return s_requested.load();
}

void clear() noexcept
{
    s_requested.store(false);
    const int fd = s_wakeRead.load();
    if (fd >= 0)
        drain(fd);
}

void setWhileWaiting(std::function<void()> callback, std::chrono::milliseconds interval)
{
    whileWaiting() = std::move(callback);
    s_interval = interval.count() > 0 ? interval : std::chrono::milliseconds(1);
}

} // namespace platform::db::cancellation

namespace platform::db::detail {

void waitForServer(const int *sockets, int count)
{
    namespace c = cancellation;
    const bool fresh = c::s_wakeRead.load() < 0;
    const int wake = c::wakeDescriptor();
    // A request made before the pipe existed wrote nothing to it; the caller may not have seen it.
    if (fresh && c::requested())
        return;
    std::vector<pollfd> fds;
    fds.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
        fds.push_back({sockets[i], POLLIN, 0});
    if (wake >= 0)
        fds.push_back({wake, POLLIN, 0});
    const bool callback = bool(c::whileWaiting());
    const int timeout = callback ? int(c::s_interval.count()) : -1;
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeout);
    if (ready < 0 && errno != EINTR)
        throw DatabaseError(QStringLiteral("Falha ao aguardar o servidor de banco de dados."));
    if (wake >= 0 && (fds.back().revents & POLLIN))
        c::drain(wake);
    if (ready == 0 && callback)
        c::whileWaiting()();
}

} // namespace platform::db::detail
