#include "platform/db/databaseerror.h"

namespace platform::db {

DatabaseError::DatabaseError(const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString())
    , m_sqlState(sqlState)
{
}

DatabaseError DatabaseError::fromSqlError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Erro de banco de dados.");
    return DatabaseError(text, error.nativeErrorCode());
}

} // namespace platform::db
