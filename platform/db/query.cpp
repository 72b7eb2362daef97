#include "platform/db/query.h"

#include "platform/app/failure.h"
#include "platform/db/cancellation.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/sqlparameters.h"
#include "platform/db/pgvalues_p.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::db {

double Field::asFloat() const
{
    if (isNull())
        return 0.0;
    bool ok = false;
    const double v = m_value.toDouble(&ok);
    if (!ok)
        throw app::ConversionError(QStringLiteral("'%1' não é um valor numérico válido.").arg(m_value.toString()));
    return v;
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    bool ok = false;
    const qint64 v = m_value.toLongLong(&ok);
    if (ok)
        return v;
    return qint64(asFloat());
}

QString Field::asText() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return m_value.toString();
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

namespace {
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server's text, ending in the SQLSTATE in parentheses (what the error wording reads).
DatabaseError errorOf(const PGresult *result, PGconn *conn)
{
    QString message;
    QString state;
    if (result) {
        message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    if (message.isEmpty() && conn)
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Erro de banco de dados.");
    if (state.isEmpty() && conn && PQstatus(conn) != CONNECTION_OK)
        state = QStringLiteral("08006");
    if (!state.isEmpty())
        message += QStringLiteral("\n(%1)").arg(state);
    return DatabaseError(message, state);
}

// Asks the server to stop what the session runs; its result then arrives as an error.
void sendCancel(PGconn *conn)
{
    if (PGcancel *cancel = PQgetCancel(conn)) {
        char buffer[256];
        PQcancel(cancel, buffer, int(sizeof buffer));
        PQfreeCancel(cancel);
    }
}

// The failure of a statement refused because a cancel was requested before it was sent.
DatabaseError cancelledBeforeSending()
{
    return DatabaseError(QStringLiteral("A execução foi cancelada.\n(57014)"), QStringLiteral("57014"));
}

using RowSink = std::function<void(const PGresult *)>;

// The first result of the statement sent on the session, waiting for it while watching the
// cancel request; what else the session sends for it is read and dropped, so the session is
// ready for the next statement. Null when the connection broke (libpq's reason is on the
// session then).
// Read in single-row mode, each row's result goes to onRow as it arrives (until the statement
// fails), and the first result is the one that ends the rows.
Result awaitResult(PGconn *conn, bool cancellable, const RowSink &onRow = {})
{
    Result first;
    const auto keep = [&first, &onRow](PGresult *got) {
        if (first) {
            PQclear(got);
            return;
        }
        if (onRow && PQresultStatus(got) == PGRES_SINGLE_TUPLE) {
            const Result row(got);
            onRow(row.get());
            return;
        }
        first.reset(got);
    };
    bool cancelSent = !cancellable;
    try {
        while (PQconsumeInput(conn)) {
            while (!PQisBusy(conn)) {
                PGresult *got = PQgetResult(conn);
                if (!got)
                    return first;
                keep(got);
            }
            if (cancellation::requested() && !cancelSent) {
                sendCancel(conn);
                cancelSent = true;
            }
            const int socket = PQsocket(conn);
            detail::waitForServer(&socket, 1);
        }
    } catch (...) {
        // What runs while the wait itself failed is stopped, so the session stays usable.
        sendCancel(conn);
        while (PGresult *rest = PQgetResult(conn))
            PQclear(rest);
        throw;
    }
    // The connection broke while reading: libpq turns that into the statement's error result.
    while (PGresult *got = PQgetResult(conn))
        keep(got);
    return first;
}
}

DatabaseError Query::failureOf(const void *opaque, PGconn *conn)
{
    const auto *result = static_cast<const PGresult *>(opaque);
    DatabaseError error = errorOf(result, conn);
    if (error.sqlState() == QLatin1String("57014") && cancellation::requested())
        error = DatabaseError(QStringLiteral("A execução foi cancelada; o servidor interrompeu o comando em andamento.\n")
                                  + error.message(),
                              error.sqlState());
    if (!m_connection)
        return error;
    if (error.sqlState() == QLatin1String("55P03") && conn)
        error = m_connection->lockTimedOut(error, PQbackendPID(conn));
    m_connection->forgetIfBroken(error);
    return error;
}

// Everything libpq needs to send one statement; the byte arrays own the memory the pointers
// point into.
struct Query::Prepared
{
    PGconn *conn = nullptr;
    QByteArray sql;
    std::vector<detail::Parameter> parameters;
    std::vector<Oid> types;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

Query::Query(const QString &databaseName)
    : m_databaseName(databaseName)
{
    m_connection = Connection::find(databaseName);
    if (m_connection)
        m_connection->attach(this);
}

Query::~Query()
{
    if (m_connection)
        m_connection->detach(this);
}

void Query::setDatabaseName(const QString &databaseName)
{
    close();
    if (m_connection)
        m_connection->detach(this);
    m_databaseName = databaseName;
    m_connection = Connection::find(databaseName);
    if (m_connection)
        m_connection->attach(this);
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

void Query::addLine(const QString &line)
{
    close();
    m_sql.append(line);
}

void Query::bind(const QString &name, const QVariant &value)
{
    m_bindings.insert(name.toLower(), value);
}

void Query::open()
{
    run(true);
}

void Query::exec()
{
    run(false);
}

Query::Prepared Query::prepareStatement() const
{
    const QString statementText = text();
    ensureNoNul(statementText, QStringLiteral("O comando SQL"));
    const PositionalStatement statement = toPositional(statementText);

    Prepared p;
    p.sql = statement.sql.toUtf8();
    p.parameters.reserve(size_t(statement.names.size()));
    for (const QString &name : statement.names) {
        const auto it = m_bindings.constFind(name.toLower());
        if (it == m_bindings.cend())
            throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
        if (it->typeId() == QMetaType::QString)
            ensureNoNul(it->toString(), QStringLiteral("O valor informado para '%1'").arg(name));
        p.parameters.push_back(detail::toParameter(*it));
    }
    for (const detail::Parameter &parameter : p.parameters) {
        p.types.push_back(parameter.type);
        p.values.push_back(parameter.null ? nullptr : parameter.bytes.constData());
        p.lengths.push_back(int(parameter.bytes.size()));
        p.formats.push_back(parameter.binary ? 1 : 0);
    }
    return p;
}

Connection &Query::connection()
{
    if (!m_connection) {
        m_connection = Connection::find(m_databaseName);
        if (!m_connection)
            throw DatabaseError(QStringLiteral("Banco de dados '%1' desconhecido.").arg(m_databaseName));
        m_connection->attach(this);
    }
    return *m_connection;
}

Query::Prepared Query::prepare()
{
    close();
    Connection &on = connection();
    Prepared p = prepareStatement();
    p.conn = on.handle();
    return p;
}

namespace {
// Statements that open, end or shape a transaction themselves: never wrapped in one of their own.
bool controlsTransaction(const QString &sql)
{
    static const QRegularExpression control(
        QStringLiteral("^\\s*(begin|start|commit|end|rollback|abort|savepoint|release|prepare\\s+transaction|set\\s+transaction|set\\s+session\\s+characteristics)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

// The statements that open a transaction block.
bool beginsTransaction(const QString &sql)
{
    static const QRegularExpression begin(QStringLiteral("^\\s*(begin|start\\s+transaction)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return begin.match(sql).hasMatch();
}
}

void Query::run(bool keepRows)
{
    Connection &on = connection();
    if (!on.needsOwnTransaction()) {
        runStatement(keepRows);
        return;
    }
    if (controlsTransaction(text())) {
        // A transaction begun by a plain "begin" is prepared like any other of the session.
        const bool begins = beginsTransaction(text());
        runStatement(keepRows);
        if (begins) {
            try {
                on.prepareTransaction();
            } catch (...) {
                on.endOwnTransaction(false);
                throw;
            }
        }
        return;
    }
    on.beginTransaction({QStringLiteral("begin")});
    try {
        runStatement(keepRows);
    } catch (...) {
        on.endOwnTransaction(false);
        throw;
    }
    on.endOwnTransaction(true);
}

void Query::runStatement(bool keepRows)
{
    Prepared p = prepare();
    // Whoever cleans up after a cancelled statement may still end its transaction.
    const bool cancellable = text().trimmed().compare(QLatin1String("rollback"), Qt::CaseInsensitive) != 0;
    if (cancellable && cancellation::requested())
        throw cancelledBeforeSending();
    if (!PQsendQueryParams(p.conn, p.sql.constData(), int(p.parameters.size()), p.types.data(), p.values.data(),
                           p.lengths.data(), p.formats.data(), 0))
        throw failureOf(nullptr, p.conn);
    // The rows are read as they arrive, one result a row: a long list is never held twice, as
    // libpq's result and as values, and is read while the rest of it is still on its way.
    detail::RowReader reader(dateStyle());
    RowSink onRow;
    if (keepRows && PQsetSingleRowMode(p.conn))
        onRow = [this, &reader](const PGresult *row) { takeRow(row, reader); };
    Result result;
    try {
        result = awaitResult(p.conn, cancellable, onRow);
    } catch (...) {
        close();
        throw;
    }
    take(result.get(), keepRows, &reader);
}

detail::DateStyle Query::dateStyle() const
{
    return detail::dateStyleOf(m_connection ? PQparameterStatus(m_connection->handleIfHeld(), "DateStyle") : nullptr);
}

void Query::takeRow(const void *opaque, detail::RowReader &reader)
{
    const auto *row = static_cast<const PGresult *>(opaque);
    if (!reader.started())
        reader.start(row, m_names, m_types);
    reader.read(row, m_rows);
}

void Query::take(void *opaque, bool keepRows, detail::RowReader *reader)
{
    auto *result = static_cast<PGresult *>(opaque);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // Rows read before the statement failed are no part of any answer.
        close();
        throw failureOf(result, m_connection ? m_connection->handleIfHeld() : nullptr);
    }
    if (!keepRows || status != PGRES_TUPLES_OK)
        return;
    std::optional<detail::RowReader> own;
    if (!reader)
        reader = &own.emplace(dateStyle());
    if (!reader->started()) {
        reader->start(result, m_names, m_types);
        m_rows.reserve(PQntuples(result));
    }
    reader->read(result, m_rows);
    m_row = 0;
    m_open = true;
}

void Query::openAll(const QList<Query *> &queries, const QStringList &connections)
{
    if (connections.isEmpty())
        throw DatabaseError(QStringLiteral("Nenhuma conexão para as consultas."));
    // Everything that can be refused without the server is refused before anything is sent.
    std::vector<Prepared> prepared;
    prepared.reserve(size_t(queries.size()));
    for (Query *q : queries) {
        q->close();
        prepared.push_back(q->prepareStatement());
    }
    struct Session
    {
        QString name;
        PGconn *conn = nullptr;
        qsizetype reading = -1; // index of the query it is reading, -1 when free
    };
    std::vector<Session> sessions;
    for (const QString &name : connections) {
        for (const Session &s : sessions)
            if (s.name == name)
                throw DatabaseError(QStringLiteral("Consultas simultâneas precisam de conexões distintas."));
        Connection *c = Connection::find(name);
        if (!c)
            throw DatabaseError(QStringLiteral("Banco de dados '%1' desconhecido.").arg(name));
        sessions.push_back({name, c->handle(), -1});
    }
    // A session of its own outside any transaction reads in one of its own, prepared for it.
    std::vector<Connection *> ownTransactions;
    const auto endOwnTransactions = [&ownTransactions](bool commit) {
        for (Connection *c : ownTransactions)
            c->endOwnTransaction(commit);
        ownTransactions.clear();
    };
    try {
        for (const Session &s : sessions) {
            Connection *c = Connection::find(s.name);
            if (c->needsOwnTransaction()) {
                c->beginTransaction({QStringLiteral("begin")});
                ownTransactions.push_back(c);
            }
        }
    } catch (...) {
        endOwnTransactions(false);
        throw;
    }

    std::vector<Result> results(size_t(queries.size()));
    // Each query's rows are read as they arrive, as a query read alone reads them.
    std::vector<std::optional<detail::RowReader>> readers(size_t(queries.size()));
    qsizetype next = 0;
    std::optional<DatabaseError> failure;
    if (cancellation::requested())
        failure = cancelledBeforeSending();

    // A free session takes the next query of the list.
    const auto dispatch = [&](Session &s) {
        if (next >= queries.size())
            return;
        const qsizetype index = next++;
        Query *q = queries.at(index);
        if (q->m_databaseName != s.name)
            q->setDatabaseName(s.name);
        else
            q->connection();
        const Prepared &p = prepared[size_t(index)];
        if (!PQsendQueryParams(s.conn, p.sql.constData(), int(p.parameters.size()), p.types.data(),
                               p.values.data(), p.lengths.data(), p.formats.data(), 0)) {
            failure = q->failureOf(nullptr, s.conn);
            return;
        }
        if (PQsetSingleRowMode(s.conn))
            readers[size_t(index)].emplace(q->dateStyle());
        s.reading = index;
    };
    const auto cancelAll = [&sessions] {
        for (Session &s : sessions) {
            if (s.reading < 0)
                continue;
            sendCancel(s.conn);
            // Drain what the cancelled statement still sends, so the session stays usable.
            while (PGresult *rest = PQgetResult(s.conn))
                PQclear(rest);
            s.reading = -1;
        }
    };

    for (Session &s : sessions) {
        if (failure)
            break;
        dispatch(s);
    }
    bool cancelSent = false;
    // Each statement gives one result; collect them as they come, first failure wins.
    while (!failure) {
        std::vector<int> sockets;
        std::vector<Session *> waiting;
        for (Session &s : sessions) {
            if (s.reading < 0)
                continue;
            sockets.push_back(PQsocket(s.conn));
            waiting.push_back(&s);
        }
        if (waiting.empty())
            break;
        if (cancellation::requested() && !cancelSent) {
            // Each statement then ends with the server's cancellation, the first one read wins.
            for (Session *s : waiting)
                sendCancel(s->conn);
            cancelSent = true;
        }
        try {
            detail::waitForServer(sockets.data(), int(sockets.size()));
        } catch (const DatabaseError &e) {
            failure = e;
            break;
        }
        for (Session *s : waiting) {
            Query *reader = queries.at(s->reading);
            if (!PQconsumeInput(s->conn)) {
                failure = reader->failureOf(nullptr, s->conn);
                s->reading = -1;
                break;
            }
            bool finished = false;
            while (!PQisBusy(s->conn)) {
                PGresult *got = PQgetResult(s->conn);
                if (!got) {
                    finished = true;
                    break;
                }
                Result &mine = results[size_t(s->reading)];
                if (mine) {
                    PQclear(got);
                    continue;
                }
                std::optional<detail::RowReader> &rows = readers[size_t(s->reading)];
                if (rows && PQresultStatus(got) == PGRES_SINGLE_TUPLE) {
                    const Result row(got);
                    reader->takeRow(row.get(), *rows);
                    continue;
                }
                mine.reset(got);
                const ExecStatusType status = PQresultStatus(got);
                if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                    while (PGresult *rest = PQgetResult(s->conn))
                        PQclear(rest);
                    s->reading = -1;
                    failure = reader->failureOf(got, s->conn);
                    break;
                }
            }
            if (failure)
                break;
            if (finished) {
                s->reading = -1;
                dispatch(*s);
                if (failure)
                    break;
            }
        }
    }
    if (failure) {
        cancelAll();
        endOwnTransactions(false);
        for (Query *q : queries)
            q->close();
        for (const Session &s : sessions)
            if (Connection *c = Connection::find(s.name))
                c->forgetIfBroken(*failure);
        throw *failure;
    }
    for (qsizetype i = 0; i < queries.size(); ++i) {
        std::optional<detail::RowReader> &rows = readers[size_t(i)];
        queries.at(i)->take(results[size_t(i)].get(), true, rows ? &*rows : nullptr);
    }
    endOwnTransactions(true);
}

QList<QList<QVariant>> Query::takeRows()
{
    QList<QList<QVariant>> rows = std::exchange(m_rows, {});
    close();
    return rows;
}

void Query::close()
{
    m_open = false;
    m_rows.clear();
    m_names.clear();
    m_types.clear();
    m_row = 0;
}

void Query::first()
{
    m_row = 0;
}

void Query::next()
{
    if (m_row < m_rows.size())
        ++m_row;
}

void Query::seek(int row)
{
    m_row = qBound(0, row, int(m_rows.size()));
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(const QString &name) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("A consulta está fechada."));
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return field(column);
}

Field Query::field(int column) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("A consulta está fechada."));
    if (m_row >= m_rows.size())
        return Field();
    return Field(m_rows.at(m_row).value(column));
}

} // namespace platform::db
