#pragma once

namespace platform::db {

// One run of a report, from its first statement to the last page it prints, on every session
// of the process. While one lives:
// - a session of the module's own that the server ended is not opened again: the statements
//   after the loss fail with the reason the session was lost, so the run ends with it instead of
//   going on in a new session without the rows it staged (between runs, the next statement opens
//   a new session as before);
// - the host's sessions wait for a lock at most their connection's lock timeout, and have their
//   own setting back when it ends;
// - a cancel request made before it began is forgotten, and so is one left when it ends (the run
//   it was meant for is over).
// Runs may nest; only the outermost one counts. One thread, like every use of the connections.
class RunScope
{
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

    static bool active();
};

} // namespace platform::db
