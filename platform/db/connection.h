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

class DatabaseError;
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
// again from scratch. A session of its own that the server ended is reopened on the next query,
// except while a run is under way (RunScope): a run never goes on in a new session that has
// lost what the old one held (settings, a snapshot), so every later query of the run
// fails with the reason the session was lost.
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

    // How long a statement may wait for a lock another session holds, in milliseconds (0: no
    // bound). A session of its own gets it as it opens; the host's session only for the length
    // of a run (RunScope), and then has its own setting back. A statement that waits longer
    // fails with a message naming the locks other sessions hold.
    void setLockTimeout(int milliseconds) { m_lockTimeout = milliseconds > 0 ? milliseconds : 0; }
    int lockTimeout() const { return m_lockTimeout; }

    // The libpq session every query runs on; opens a connection of its own when none is held.
    PGconn *handle();

    // The parameters libpq used for the live session (host, port, dbname, user, …), so another
    // session can be opened to the same place as the same user.
    ConnectionParameters liveParameters();
    // Another session to the same database as the same user, under another name, prepared by the
    // same after-connect handler (role check included). Throws DatabaseError when it cannot open.
    std::unique_ptr<Connection> openSibling(const QString &databaseName);
    // The same, to another server of the same database (a hot standby of this one): the keywords
    // given replace the live session's ones of the same name, host and hostaddr together (a
    // primary's address beside a standby's name would be a third place).
    std::unique_ptr<Connection> openElsewhere(const QString &databaseName, const ConnectionParameters &instead);

    // True while the session is inside a transaction block (a failed one included).
    bool inTransaction();

    // Prepares every transaction of a session of its own right after it begins (the reading role
    // and the settings the module's statements need, all of them for that transaction only), so
    // that nothing of it stays on the server connection once the transaction ends: behind a
    // pooler in transaction mode the next transaction may be another client's. A statement sent
    // while no transaction is open runs in one of its own, begun and prepared for it and
    // committed after it (rolled back when it fails); the lock timeout, too, is taken in each
    // transaction. The after-connect handler installs it; a new session starts without one.
    void setTransactionSetup(Handler handler) { m_transactionSetup = std::move(handler); }
    bool hasTransactionSetup() const { return bool(m_transactionSetup); }
    // Begins a transaction with the statements given ("begin ...", then whatever must come
    // before its first query, such as "set transaction snapshot ...") and prepares it. The host's
    // session only runs the statements: the host prepares its own session.
    void beginTransaction(const QStringList &statements);

    // Closes every query bound to this connection.
    void closeDatasets();

    // Every connection object of the process.
    static QList<Connection *> all();

private:
    friend class Query;
    friend class RunScope;
    void attach(Query *query) { m_queries.insert(query); }
    void detach(Query *query) { m_queries.remove(query); }
    void openOwn();
    void closeOwn();
    // True when a statement must run in a transaction of its own, prepared (see
    // setTransactionSetup): a session of its own with a setup, outside any transaction.
    bool needsOwnTransaction();
    void prepareTransaction();
    // Ends the transaction begun for one statement (or a set read at once) on this session.
    void endOwnTransaction(bool commit);
    // After a failed statement: a session the server ended is let go (one of its own is
    // reopened by the next query outside a run), and `failure` is kept as the reason.
    void forgetIfBroken(const DatabaseError &failure);
    // The session held now, without opening one; null when none.
    PGconn *handleIfHeld() const;
    // The failure every statement gets once the session is lost.
    DatabaseError lostSession() const;
    // The failure of a statement that waited too long for a lock: the server's text, with the
    // relations other sessions hold locked in a mode that stops reads or writes, asked on a
    // session of its own (the waiting one may be inside a failed transaction).
    DatabaseError lockTimedOut(const DatabaseError &server, int waitingPid);
    // The host's session during a run: the lock timeout set, and later its own value back.
    void applyRunLockTimeout();
    void restoreLockTimeout();

    QString m_databaseName;
    QStringList m_params;
    QString m_conninfo;
    std::optional<ConnectionParameters> m_ownParameters;
    Handler m_afterConnect;
    Handler m_transactionSetup;
    PGconn *m_own = nullptr;
    QPointer<QSqlDriver> m_hostDriver;
    bool m_adopted = false;
    QSet<Query *> m_queries;
    int m_lockTimeout = 0;
    // The lock timeout in force on the session now (0 when it is not ours to say).
    int m_lockTimeoutInForce = 0;
    std::optional<QString> m_hostLockTimeout;
    std::optional<QString> m_lostReason;
    PGconn *m_lostSession = nullptr; // the session the reason is about
    QString m_lostState;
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
