#pragma once

#include <QString>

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

private:
    QString m_sqlState;
};

} // namespace platform::db
