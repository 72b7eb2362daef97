/*
 * Counts nested runs in one process-wide depth: going from 0 to 1 clears cancel requests and
 * applies the run's lock timeouts, and returning to 0 restores the timeouts, then clears again.
 */
#include "platform/db/runscope.h"

#include "platform/db/cancellation.h"
#include "platform/db/connection.h"

namespace platform::db {

namespace {
int s_depth = 0;
}

RunScope::RunScope()
{
    if (s_depth++ > 0)
        return;
    cancellation::clear();
    for (Connection *connection : Connection::all())
        connection->applyRunLockTimeout();
}

RunScope::~RunScope()
{
    if (--s_depth > 0)
        return;
    for (Connection *connection : Connection::all())
        connection->restoreLockTimeout();
    cancellation::clear();
}

bool RunScope::active()
{
    return s_depth > 0;
}

} // namespace platform::db
