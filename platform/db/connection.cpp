#include "platform/db/connection.h"

#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "platform/db/runscope.h"

#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::db {

namespace {
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

// The libpq connection a Qt PostgreSQL driver carries, or null.
PGconn *pgConnOf(QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QString libpqText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One statement with text parameters on a session, outside the query layer (its queries belong
// to a named connection); throws DatabaseError with the server's text when it fails.
Result execText(PGconn *conn, const char *sql, const std::vector<QByteArray> &values)
{
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    Result result(PQexecParams(conn, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DatabaseError(libpqText(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn)),
                            result ? QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QString());
    return result;
}

QByteArray milliseconds(int value)
{
    return QByteArray::number(value) + "ms";
}

ConnectionParameters withDefaults(ConnectionParameters parameters)
{
    const auto has = [&parameters](const char *keyword) {
        for (const auto &p : parameters)
            if (p.first == keyword)
                return true;
        return false;
    };
    // Text travels as UTF-8 whatever the environment says; the identifier quoting relies on it.
    if (!has("client_encoding"))
        parameters.append(std::make_pair(QByteArray("client_encoding"), QByteArray("UTF8")));
    if (!has("application_name") && !has("fallback_application_name"))
        parameters.append(std::make_pair(QByteArray("fallback_application_name"), QByteArray("korva-dre")));
    return parameters;
}

// A new libpq session from keyword/value parameters (the module's defaults added); null when out
// of memory, otherwise to be checked with PQstatus and freed with PQfinish.
PGconn *connectTo(const ConnectionParameters &given)
{
    const ConnectionParameters parameters = withDefaults(given);
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &p : parameters) {
        keywords.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname = 0: a dbname value is a name, never a second connection string.
    return PQconnectdbParams(keywords.data(), values.data(), 0);
}
}

Connection::Connection(const QString &databaseName)
    : m_databaseName(databaseName)
{
    registry().insert(databaseName.toLower(), this);
}

Connection::~Connection()
{
    closeDatasets();
    for (Query *query : std::as_const(m_queries))
        query->m_connection = nullptr;
    drop();
    if (registry().value(m_databaseName.toLower()) == this)
        registry().remove(m_databaseName.toLower());
}

Connection *Connection::find(const QString &databaseName)
{
    return registry().value(databaseName.toLower(), nullptr);
}

QList<Connection *> Connection::all()
{
    return registry().values();
}

void Connection::setParams(const QStringList &lines)
{
    if (holdsHandle())
        throw DatabaseError(QStringLiteral("A lista de parâmetros só pode ser trocada sem conexão."));
    m_params = lines;
}

std::optional<QString> Connection::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return std::nullopt;
}

void Connection::setOwnConnectionParameters(const ConnectionParameters &parameters)
{
    m_ownParameters = parameters;
}

bool Connection::holdsHandle() const
{
    return m_adopted ? !m_hostDriver.isNull() : m_own != nullptr;
}

void Connection::adopt(void *handle)
{
    // The handle is checked against the open connections of this process before it is used,
    // so a stray value is refused instead of being dereferenced.
    if (handle) {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.driver() != handle)
                continue;
            if (!db.isOpen())
                throw DatabaseError(QStringLiteral("A conexão recebida do programa principal está fechada."));
            PGconn *conn = pgConnOf(db.driver());
            if (!conn || PQstatus(conn) != CONNECTION_OK)
                throw DatabaseError(QStringLiteral("A conexão recebida do programa principal não é uma conexão "
                                                   "PostgreSQL aberta."));
            drop();
            m_hostDriver = db.driver();
            m_adopted = true;
            m_lostReason.reset();
            return;
        }
    }
    throw DatabaseError(QStringLiteral("O identificador recebido não é uma conexão de banco de dados aberta."));
}

void Connection::drop()
{
    if (m_adopted)
        restoreLockTimeout();
    else
        closeOwn();
    m_hostDriver.clear();
    m_adopted = false;
    m_lostReason.reset();
    m_lockTimeoutInForce = 0;
}

void Connection::closeOwn()
{
    if (!m_own)
        return;
    closeDatasets();
    PQfinish(m_own);
    m_own = nullptr;
}

PGconn *Connection::handle()
{
    if (m_adopted) {
        // The host may close or remove its connection at any time; ask its driver every time.
        PGconn *conn = m_hostDriver && m_hostDriver->isOpen() ? pgConnOf(m_hostDriver) : nullptr;
        if (!conn || PQstatus(conn) != CONNECTION_OK || (m_lostReason && conn == m_lostSession))
            throw lostSession();
        // The host opened its connection again.
        m_lostReason.reset();
        return conn;
    }
    if (m_own && PQstatus(m_own) != CONNECTION_OK) {
        if (!m_lostReason) {
            m_lostReason = libpqText(PQerrorMessage(m_own));
            m_lostState = QStringLiteral("08006");
        }
        closeOwn();
    }
    if (!m_own) {
        if (m_lostReason && RunScope::active())
            throw lostSession();
        m_lostReason.reset();
        openOwn();
    }
    return m_own;
}

DatabaseError Connection::lostSession() const
{
    if (!m_lostReason)
        return DatabaseError(QStringLiteral("A conexão com o servidor de banco de dados foi fechada."), QStringLiteral("08003"));
    QString reason = *m_lostReason;
    if (reason.isEmpty())
        reason = QStringLiteral("sem resposta do servidor");
    return DatabaseError(QStringLiteral("A conexão com o servidor de banco de dados foi perdida: %1").arg(reason),
                         m_lostState.isEmpty() ? QStringLiteral("08006") : m_lostState);
}

PGconn *Connection::handleIfHeld() const
{
    if (m_adopted)
        return m_hostDriver && m_hostDriver->isOpen() ? pgConnOf(m_hostDriver) : nullptr;
    return m_own;
}

void Connection::forgetIfBroken(const DatabaseError &failure)
{
    PGconn *conn = handleIfHeld();
    // libpq may not have read the end of the connection yet when the server's last words arrive.
    if (!conn || (PQstatus(conn) == CONNECTION_OK && !failure.sessionLost()))
        return;
    // The server's own words, without the SQLSTATE line the message ends in.
    QString reason = failure.message();
    if (!failure.sqlState().isEmpty())
        reason.remove(QStringLiteral("\n(%1)").arg(failure.sqlState()));
    m_lostReason = reason.trimmed();
    m_lostSession = conn;
    m_lostState = failure.sqlState().isEmpty() ? QStringLiteral("08006") : failure.sqlState();
    if (!m_adopted)
        closeOwn();
}

void Connection::openOwn()
{
    ConnectionParameters parameters;
    if (m_ownParameters)
        parameters = *m_ownParameters;
    else if (!m_conninfo.trimmed().isEmpty())
        parameters = parseConnectionString(m_conninfo);
    if (parameters.isEmpty())
        throw DatabaseError(QStringLiteral("Não há conexão com o banco de dados e nenhuma configuração "
                                           "de conexão própria foi informada."));
    PGconn *conn = connectTo(parameters);
    if (!conn)
        throw DatabaseError(QStringLiteral("Sem memória para abrir a conexão com o banco de dados."));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = libpqText(PQerrorMessage(conn));
        PQfinish(conn);
        throw DatabaseError(message.isEmpty() ? QStringLiteral("Não foi possível conectar ao banco de dados.")
                                              : message,
                            QStringLiteral("08001"));
    }
    // The server's notices and warnings go where the program's other messages go (libpq would
    // print them bare on stderr); a host's own session keeps the host's choice.
    PQsetNoticeProcessor(
        conn, [](void *, const char *message) { qWarning().noquote() << libpqText(message).trimmed(); }, nullptr);
    m_own = conn;
    m_adopted = false;
    m_lockTimeoutInForce = 0;
    m_transactionSetup = nullptr;
    try {
        // Before anything else runs on it, the after-connect steps included.
        if (m_lockTimeout > 0) {
            execText(conn, "select set_config('lock_timeout', $1, false)", {milliseconds(m_lockTimeout)});
            m_lockTimeoutInForce = m_lockTimeout;
        }
        if (m_afterConnect)
            m_afterConnect(*this);
        // A session whose transactions are prepared one by one takes the lock timeout in each
        // of them, and keeps nothing of its own.
        if (m_transactionSetup && m_lockTimeout > 0)
            execText(conn, "reset lock_timeout", {});
    } catch (...) {
        // A session whose preparation failed (a wrong role password, a missing routine) is
        // closed: nothing may run in it without the suite's role and settings.
        closeOwn();
        throw;
    }
}

ConnectionParameters Connection::liveParameters()
{
    PGconn *conn = handle();
    ConnectionParameters out;
    PQconninfoOption *options = PQconninfo(conn);
    if (!options)
        throw DatabaseError(QStringLiteral("Sem memória para ler os parâmetros da conexão."));
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        out.append({QByteArray(o->keyword), QByteArray(o->val)});
    }
    PQconninfoFree(options);
    return out;
}

std::unique_ptr<Connection> Connection::openSibling(const QString &databaseName)
{
    return openElsewhere(databaseName, {});
}

std::unique_ptr<Connection> Connection::openElsewhere(const QString &databaseName, const ConnectionParameters &instead)
{
    const auto given = [&instead](const QByteArray &keyword) {
        return std::any_of(instead.cbegin(), instead.cend(), [&keyword](const auto &p) { return p.first == keyword; });
    };
    const bool placeGiven = given("host") || given("hostaddr");
    ConnectionParameters parameters;
    for (const auto &p : liveParameters())
        if (!given(p.first) && !(placeGiven && (p.first == "host" || p.first == "hostaddr")))
            parameters.append(p);
    parameters += instead;
    auto sibling = std::make_unique<Connection>(databaseName);
    sibling->setParams(m_params);
    sibling->setOwnConnectionParameters(parameters);
    sibling->setAfterConnect(m_afterConnect);
    sibling->setLockTimeout(m_lockTimeout);
    sibling->handle();
    return sibling;
}

bool Connection::inTransaction()
{
    return PQtransactionStatus(handle()) != PQTRANS_IDLE;
}

bool Connection::needsOwnTransaction()
{
    if (m_adopted)
        return false;
    // The session first: opening it is what installs the setup.
    PGconn *conn = handle();
    return m_transactionSetup && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

void Connection::prepareTransaction()
{
    PGconn *conn = handle();
    if (m_lockTimeout > 0) {
        execText(conn, "select set_config('lock_timeout', $1, true)", {milliseconds(m_lockTimeout)});
        m_lockTimeoutInForce = m_lockTimeout;
    }
    if (m_transactionSetup)
        m_transactionSetup(*this);
}

void Connection::beginTransaction(const QStringList &statements)
{
    // What must come before the transaction's first query (a snapshot import) comes first, sent
    // as it stands: a "begin" sent through a query would be prepared at once.
    PGconn *conn = handle();
    for (const QString &statement : statements)
        execText(conn, statement.toUtf8().constData(), {});
    if (m_adopted)
        return;
    try {
        prepareTransaction();
    } catch (...) {
        endOwnTransaction(false);
        throw;
    }
}

void Connection::endOwnTransaction(bool commit)
{
    PGconn *conn = handleIfHeld();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;
    if (commit) {
        execText(conn, "commit", {});
        return;
    }
    // Cleaning up after the failure the caller reports: what fails now is not news.
    try {
        if (PQtransactionStatus(conn) != PQTRANS_IDLE)
            execText(conn, "rollback", {});
    } catch (const DatabaseError &) {
    }
}

void Connection::applyRunLockTimeout()
{
    if (!m_adopted || m_lockTimeout <= 0 || m_hostLockTimeout)
        return;
    PGconn *conn = handleIfHeld();
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQisBusy(conn))
        return;
    try {
        Result r = execText(conn, "select current_setting('lock_timeout'), set_config('lock_timeout', $1, false)",
                            {milliseconds(m_lockTimeout)});
        m_hostLockTimeout = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        m_lockTimeoutInForce = m_lockTimeout;
    } catch (const DatabaseError &) {
        // A session that cannot take it (inside a failed transaction of the host's) fails the
        // run's first statement by itself.
    }
}

void Connection::restoreLockTimeout()
{
    if (!m_hostLockTimeout)
        return;
    const QByteArray previous = m_hostLockTimeout->toUtf8();
    m_hostLockTimeout.reset();
    m_lockTimeoutInForce = 0;
    PGconn *conn = handleIfHeld();
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQisBusy(conn))
        return;
    try {
        // Inside a failed transaction of the host's this fails, and its rollback puts the old
        // value back by itself.
        execText(conn, "select set_config('lock_timeout', $1, false)", {previous});
    } catch (const DatabaseError &) {
    }
}

DatabaseError Connection::lockTimedOut(const DatabaseError &server, int waitingPid)
{
    QStringList held;
    try {
        // A short session of its own, to the same place as the same user: the waiting one may be
        // inside a transaction the failure has aborted.
        ConnectionParameters parameters;
        for (const auto &p : liveParameters())
            if (p.first != "options" && p.first != "connect_timeout")
                parameters.append(p);
        parameters.append({QByteArray("connect_timeout"), QByteArray("5")});
        std::unique_ptr<PGconn, void (*)(PGconn *)> side(connectTo(parameters), PQfinish);
        if (side && PQstatus(side.get()) == CONNECTION_OK) {
            // The modes that stop a read (AccessExclusive) or a write of the staging tables.
            Result r = execText(side.get(),
                                "select n.nspname || '.' || c.relname, l.mode, l.pid"
                                "  from pg_catalog.pg_locks l"
                                "  join pg_catalog.pg_class c on c.oid = l.relation"
                                "  join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
                                " where l.locktype = 'relation' and l.granted"
                                "   and l.database = (select oid from pg_catalog.pg_database"
                                "                      where datname = pg_catalog.current_database())"
                                "   and l.pid <> all (array[$1::integer, pg_catalog.pg_backend_pid()])"
                                "   and l.mode in ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock',"
                                "                  'AccessExclusiveLock')"
                                " order by 1, 3 limit 6",
                                {QByteArray::number(waitingPid)});
            for (int row = 0; row < PQntuples(r.get()); ++row)
                held << QStringLiteral("%1 (%2, sessão %3)")
                            .arg(QString::fromUtf8(PQgetvalue(r.get(), row, 0)), QString::fromUtf8(PQgetvalue(r.get(), row, 1)),
                                 QString::fromUtf8(PQgetvalue(r.get(), row, 2)));
        }
    } catch (const std::exception &) {
        // Naming the holders is a courtesy; the timeout is the failure.
    }
    const QString limit = m_lockTimeoutInForce > 0
        ? QStringLiteral("mais de %1 s").arg(QLocale().toString(m_lockTimeoutInForce / 1000.0, 'g', 6))
        : QStringLiteral("além do limite");
    QString message = QStringLiteral("O comando esperou %1 por um bloqueio mantido por outra sessão e foi interrompido.")
                          .arg(limit);
    if (held.isEmpty())
        message += QStringLiteral(" O bloqueio já não existe; tente de novo.");
    else
        message += QStringLiteral(" Tabelas bloqueadas por outras sessões agora: %1.")
                       .arg(held.mid(0, 5).join(QStringLiteral(", ")) + (held.size() > 5 ? QStringLiteral(", ...") : QString()));
    return DatabaseError(message + u'\n' + server.message(), server.sqlState());
}

void Connection::closeDatasets()
{
    const auto queries = m_queries;
    for (Query *query : queries)
        query->close();
}

ConnectionParameters parseConnectionString(const QString &conninfo)
{
    if (conninfo.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("A configuração de conexão contém um caractere nulo."));
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? libpqText(error) : QStringLiteral("sem memória");
        PQfreemem(error);
        throw DatabaseError(QStringLiteral("Configuração de conexão inválida: %1").arg(reason));
    }
    ConnectionParameters out;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val)
            out.append({QByteArray(o->keyword), QByteArray(o->val)});
    PQconninfoFree(options);
    return out;
}

QMap<QString, QString> parseConnInfo(const QString &conninfo)
{
    QMap<QString, QString> out;
    for (const auto &p : parseConnectionString(conninfo))
        out.insert(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
    return out;
}

QSqlDatabase addDatabaseFromConnInfo(const QString &connectionName, const QString &conninfo)
{
    const ConnectionParameters parameters = parseConnectionString(conninfo);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    QStringList options;
    for (const auto &[keyword, value] : parameters) {
        const QString v = QString::fromUtf8(value);
        // Qt's own fields leave an empty value out (libpq would then take the environment's) and
        // keep the port as a number (a list of ports for a list of hosts, "5432,5433", would
        // become 0): those go with the connect options, as libpq read them.
        if (keyword == "host" && !v.isEmpty())
            db.setHostName(v);
        else if (keyword == "dbname" && !v.isEmpty())
            db.setDatabaseName(v);
        else if (keyword == "user" && !v.isEmpty())
            db.setUserName(v);
        else if (keyword == "password" && !v.isEmpty())
            db.setPassword(v);
        else {
            // Qt splits its options at ';' and passes each on as written: quote the value so it
            // stays one value, and refuse what Qt would split.
            if (v.contains(u';'))
                throw DatabaseError(QStringLiteral("O parâmetro de conexão '%1' não pode conter ';'.")
                                        .arg(QString::fromUtf8(keyword)));
            QString quoted = v;
            quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            options << QString::fromUtf8(keyword) + QStringLiteral("='") + quoted + u'\'';
        }
    }
    db.setConnectOptions(options.join(u';'));
    return db;
}

} // namespace platform::db
