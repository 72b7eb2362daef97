/*
 * Turns SIGINT or SIGTERM into a flag and a database cancel request, so the run can stop through
 * its ordinary failure path.
 */
#include "apps/dre/interrupt.h"

#include "platform/db/cancellation.h"

#include <atomic>
#include <csignal>

namespace apps::dre {

namespace {
std::atomic<bool> s_interrupted{false};

void onInterrupt(int)
{
    // Set before the cancel is requested, so whoever handles the cancelled statement's failure
    // already finds interrupted() true.
    s_interrupted.store(true);
    platform::db::cancellation::request();
}
}

void cancelStatementsOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // One-shot: the second signal finds the default action again.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted()
{
    return s_interrupted.load();
}

} // namespace apps::dre
