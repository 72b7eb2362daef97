#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace module::forms {

// How a program started for the user looked after its first moments.
struct LaunchOutcome
{
    enum class State {
        Running,   // still running: it goes on by itself, detached from the module
        Succeeded, // ended with exit status 0 (an opener that handed the file on)
        Failed,    // could not be started, ended with another status or by a signal
    };
    State state = State::Failed;
    int exitCode = -1;   // when it ended by itself
    QString error;       // when it could not be started
    bool started() const { return state != State::Failed; }
};

// Starts `program` (a full path) with `arguments`, detached from the module, and watches it for
// `settle`: a viewer or opener that fails at once (no handler for the file, a program that dies
// while starting) is told apart from one that runs. Blocks for at most `settle`. The program
// outlives the module and is never killed by it.
LaunchOutcome launchDetached(const QString &program, const QStringList &arguments,
                             std::chrono::milliseconds settle);

} // namespace module::forms
