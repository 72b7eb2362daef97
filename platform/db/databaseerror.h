#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace platform::db {

// A failure reported by the database server or by libpq. The message is the server's own text,
// ending in the SQLSTATE in parentheses as the error wording on the server expects it; it never
// carries a password (values travel apart from the statement, so the server never echoes one).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = {});

    QString message() const { return QString::fromUtf8(what()); }
    QString sqlState() const { return m_sqlState; }

    // The session is gone: the connection broke, or the server ended or refused it.
    bool sessionLost() const;
    // The statement was stopped before it ended: cancelled, or it waited too long for a lock.
    bool interrupted() const;
    // A hot standby cancelled the statement, or ended the session, because the WAL it replays
    // removes or locks what the statement was reading: nothing is wrong with the request, and
    // the same run again reads a newer snapshot.
    bool recoveryConflict() const;

private:
    QString m_sqlState;
};

// True for a failure after which a run cannot go on as if nothing had happened: a session lost
// or a statement interrupted. Whoever would otherwise swallow a failure (a logo that could not
// be read, say) passes these on.
bool endsRun(const std::exception &failure);

} // namespace platform::db
