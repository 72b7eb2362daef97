#pragma once

#include <chrono>
#include <functional>

// Stopping what the sessions of this process are running on the server: a "Cancelar" button, or
// a signal to a batch command. A request stands until it is cleared (a new run clears it): every
// statement then waiting for the server is cancelled there with libpq's cancel, so the server
// stops working on it and lets go of its locks, and fails with the server's reason (SQLSTATE
// 57014); a statement asked to start while the request stands fails the same way without
// reaching the server, but for a ROLLBACK (whoever cleans up may end the transaction).
namespace platform::db::cancellation {

// Safe to call from a signal handler, on any thread.
void request() noexcept;
bool requested() noexcept;
void clear() noexcept;

// Runs about every `interval` on the waiting thread while a statement waits for the server (a
// window processes its events there, so that its "Cancelar" button can call request()). It must
// not run statements itself: the sessions are busy. An empty callback removes it.
void setWhileWaiting(std::function<void()> callback,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(100));

} // namespace platform::db::cancellation

namespace platform::db::detail {

// Blocks until one of the sockets has something to read, a cancel is requested or the
// while-waiting interval has passed (its callback has run then). Throws DatabaseError when the
// wait itself fails.
void waitForServer(const int *sockets, int count);

} // namespace platform::db::detail
