#pragma once

namespace apps::dre {

// SIGINT and SIGTERM cancel, on the server, the statements the command is waiting for (libpq's
// cancel), so that no session of it keeps waiting for a lock or working after it has gone; the
// run then ends with that failure and the command exits 1. A second signal ends the process at
// once, as without this handling.
void cancelStatementsOnInterrupt();
// True once such a signal has come: whatever the run has written is not put in place.
bool interrupted();

} // namespace apps::dre
