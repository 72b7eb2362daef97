#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

namespace platform::db {

// A failure reported by the database server or its driver. The message is the server's own
// text; it never carries a password.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = {});
    static DatabaseError fromSqlError(const QSqlError &error);

    QString message() const { return QString::fromUtf8(what()); }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace platform::db
