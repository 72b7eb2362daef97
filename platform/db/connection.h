#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <QMap>

#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlDriver;

namespace platform::db {

class Query;

// A named database connection that queries bind to by name (compared without regard to case).
// It either adopts a connection the host opened in this process, whose handle is the address of
// that connection's QSqlDriver, or opens one by itself from its connection settings and then
// runs its after-connect handler. Dropping an adopted handle never closes the host's connection.
class Connection
{
public:
    using Handler = std::function<void(Connection &)>;

    explicit Connection(const QString &databaseName);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static Connection *find(const QString &databaseName);

    QString databaseName() const { return m_databaseName; }

    // The parameter list: text lines "name=value". It may only be replaced while no handle is held.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines);
    // Value of the first line whose name matches without regard to case.
    std::optional<QString> param(const QString &name) const;

    // Adopts the host's open connection; throws DatabaseError when the handle is not the driver
    // of an open connection of this process.
    void adopt(void *handle);
    // Lets go of the adopted handle or closes the connection opened by itself.
    void drop();
    bool holdsHandle() const { return m_driver != nullptr; }
    bool isAdopted() const { return m_adopted; }

    // Where a connection of its own goes: libpq keywords ("host=... dbname=... user=...").
    void setOwnConnectionInfo(const QString &conninfo) { m_conninfo = conninfo; }
    void setAfterConnect(Handler handler) { m_afterConnect = std::move(handler); }

    // The driver every query runs on; opens a connection of its own when none is held.
    QSqlDriver *driver();

    // Closes every query bound to this connection.
    void closeDatasets();

private:
    friend class Query;
    void attach(Query *query) { m_queries.insert(query); }
    void detach(Query *query) { m_queries.remove(query); }
    void openOwn();

    QString m_databaseName;
    QStringList m_params;
    QString m_conninfo;
    QString m_ownName;
    Handler m_afterConnect;
    QSqlDriver *m_driver = nullptr;
    bool m_adopted = false;
    QSet<Query *> m_queries;
};

// Splits libpq keyword/value connection info; values may be single-quoted.
QMap<QString, QString> parseConnInfo(const QString &conninfo);

// A PostgreSQL connection registered under connectionName and set up from libpq connection
// info (host, port, dbname, user, password; other keywords go through as connect options).
// Not opened yet.
QSqlDatabase addDatabaseFromConnInfo(const QString &connectionName, const QString &conninfo);

} // namespace platform::db
