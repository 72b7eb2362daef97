#include "module/forms/detachedlaunch.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace module::forms {

namespace {

// What the watching process tells the module through the pipe.
struct Report
{
    int state;  // LaunchOutcome::State
    int code;   // exit status, or errno when the program could not be started
    int signal; // the signal that ended it, 0 for none
};

void writeAll(int fd, const Report &report)
{
    const char *data = reinterpret_cast<const char *>(&report);
    size_t left = sizeof report;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= size_t(n);
    }
}

long long nowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Runs in the watching child, between fork and _exit: only async-signal-safe calls.
[[noreturn]] void watch(int reportFd, const char *program, char *const argv[], long long settleMs)
{
    int startPipe[2];
    if (::pipe2(startPipe, O_CLOEXEC) != 0) {
        writeAll(reportFd, {int(LaunchOutcome::State::Failed), errno, 0});
        ::_exit(0);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        writeAll(reportFd, {int(LaunchOutcome::State::Failed), errno, 0});
        ::_exit(0);
    }
    if (child == 0) {
        ::close(startPipe[0]);
        // The program starts as from a fresh shell: no signal of the module's blocked or ignored,
        // in a session of its own, so nothing sent to the module's process group reaches it.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::setsid();
        ::execv(program, argv);
        const int error = errno;
        (void)!::write(startPipe[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(startPipe[1]);
    int execError = 0;
    const bool execFailed = ::read(startPipe[0], &execError, sizeof execError) == ssize_t(sizeof execError);
    ::close(startPipe[0]);

    const long long deadline = nowMs() + settleMs;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (execFailed)
                writeAll(reportFd, {int(LaunchOutcome::State::Failed), execError, -1});
            else if (WIFEXITED(status))
                writeAll(reportFd, {int(WEXITSTATUS(status) == 0 ? LaunchOutcome::State::Succeeded
                                                                   : LaunchOutcome::State::Failed),
                                    WEXITSTATUS(status), 0});
            else
                writeAll(reportFd, {int(LaunchOutcome::State::Failed), -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0});
            ::_exit(0);
        }
        if (nowMs() >= deadline) {
            // Still running: this process ends, and the program is handed to the system.
            writeAll(reportFd, {int(LaunchOutcome::State::Running), 0, 0});
            ::_exit(0);
        }
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

LaunchOutcome launchDetached(const QString &program, const QStringList &arguments, std::chrono::milliseconds settle)
{
    // Everything the child needs is made before the fork: a forked child of a threaded process
    // may not allocate.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args;
    args.push_back(path);
    for (const QString &argument : arguments)
        args.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    LaunchOutcome outcome;
    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        return outcome;
    }
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(reportPipe[0]);
        ::close(reportPipe[1]);
        return outcome;
    }
    if (watcher == 0) {
        ::close(reportPipe[0]);
        watch(reportPipe[1], path.constData(), argv.data(), settle.count());
    }
    ::close(reportPipe[1]);
    Report report{int(LaunchOutcome::State::Failed), -1, 0};
    char *into = reinterpret_cast<char *>(&report);
    size_t got = 0;
    while (got < sizeof report) {
        const ssize_t n = ::read(reportPipe[0], into + got, sizeof report - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(reportPipe[0]);
    while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got < sizeof report) {
        outcome.error = QStringLiteral("o processo de acompanhamento terminou sem resposta");
        return outcome;
    }
    outcome.state = LaunchOutcome::State(report.state);
    if (report.signal == -1)
        outcome.error = QString::fromLocal8Bit(std::strerror(report.code));
    else if (outcome.state != LaunchOutcome::State::Running)
        outcome.exitCode = report.code;
    return outcome;
}

} // namespace module::forms
