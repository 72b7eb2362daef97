#include "platform/db/databaseerror.h"

namespace platform::db {

DatabaseError::DatabaseError(const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString())
    , m_sqlState(sqlState)
{
}

} // namespace platform::db
