#include "platform/db/databaseerror.h"

namespace platform::db {

DatabaseError::DatabaseError(const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString())
    , m_sqlState(sqlState)
{
}

bool DatabaseError::sessionLost() const
{
    // Class 08 (connection exception); 57P01 to 57P03: the server ended the session (an
    // administrator, a crash of another backend, a server going down).
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01")
           || m_sqlState == QLatin1String("57P02") || m_sqlState == QLatin1String("57P03");
}

bool DatabaseError::interrupted() const
{
    return m_sqlState == QLatin1String("57014") || m_sqlState == QLatin1String("55P03");
}

bool DatabaseError::recoveryConflict() const
{
    // 40001 is also a serialization failure on a primary; the server's text tells them apart. A
    // session the standby ended may reach the client as a connection lost, its text kept.
    return (m_sqlState == QLatin1String("40001") || sessionLost())
           && message().contains(QLatin1String("conflict with recovery"));
}

bool endsRun(const std::exception &failure)
{
    const auto *error = dynamic_cast<const DatabaseError *>(&failure);
    return error && (error->sessionLost() || error->interrupted());
}

} // namespace platform::db
