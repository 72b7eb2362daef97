#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlDriver;
typedef struct pg_conn PGconn;

namespace platform::db {

class Query;

// libpq keyword/value connection parameters, in order.
using ConnectionParameters = QList<std::pair<QByteArray, QByteArray>>;

// A named database connection that queries bind to by name (compared without regard to case).
// It either adopts a connection the host opened in this process, whose handle is the address of
// that connection's QSqlDriver (the driver carries the host's libpq connection), or opens one by
// itself from its connection settings and then runs its after-connect handler. Dropping an
// adopted handle never closes the host's connection.
//
// A connection of its own fails closed: when the after-connect handler fails (a wrong role
// password, say), the new session is closed at once and nothing runs on it; the next query tries
// again from scratch. A session of its own that the server ended is reopened on the next query.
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
    // of an open PostgreSQL connection of this process.
    void adopt(void *handle);
    // Lets go of the adopted handle or closes the connection opened by itself.
    void drop();
    bool holdsHandle() const;
    bool isAdopted() const { return m_adopted; }

    // Where a connection of its own goes: libpq keywords ("host=... dbname=... user=...").
    // Parsed by libpq when the connection opens; never re-joined into a string.
    void setOwnConnectionInfo(const QString &conninfo) { m_conninfo = conninfo; }
    void setOwnConnectionParameters(const ConnectionParameters &parameters);
    void setAfterConnect(Handler handler) { m_afterConnect = std::move(handler); }

    // The libpq session every query runs on; opens a connection of its own when none is held.
    PGconn *handle();

    // The parameters libpq used for the live session (host, port, dbname, user, …), so another
    // session can be opened to the same place as the same user.
    ConnectionParameters liveParameters();
    // Another session to the same database as the same user, under another name, prepared by the
    // same after-connect handler (role check included). Throws DatabaseError when it cannot open.
    std::unique_ptr<Connection> openSibling(const QString &databaseName);

    // Closes every query bound to this connection.
    void closeDatasets();

private:
    friend class Query;
    void attach(Query *query) { m_queries.insert(query); }
    void detach(Query *query) { m_queries.remove(query); }
    void openOwn();
    void closeOwn();
    // After a failed statement: a session of its own that the server ended is let go, so the
    // next query opens a new one.
    void forgetIfBroken();
    // The session held now, without opening one; null when none.
    PGconn *handleIfHeld() const;

    QString m_databaseName;
    QStringList m_params;
    QString m_conninfo;
    std::optional<ConnectionParameters> m_ownParameters;
    Handler m_afterConnect;
    PGconn *m_own = nullptr;
    QPointer<QSqlDriver> m_hostDriver;
    bool m_adopted = false;
    QSet<Query *> m_queries;
};

// Parses libpq connection info ("key=value …" or a postgresql:// URI) with libpq itself. Throws
// DatabaseError with libpq's reason when the text is malformed.
ConnectionParameters parseConnectionString(const QString &conninfo);
// The same, as a map of the keywords that carry a value.
QMap<QString, QString> parseConnInfo(const QString &conninfo);

// A Qt PostgreSQL connection registered under connectionName, set up from libpq connection info
// parsed by libpq (for a host program, whose session the module then adopts). Not opened yet.
// Throws DatabaseError for malformed info or a value Qt's option list cannot carry intact.
QSqlDatabase addDatabaseFromConnInfo(const QString &connectionName, const QString &conninfo);

} // namespace platform::db
