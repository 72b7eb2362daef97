#include "platform/db/connection.h"

#include "platform/db/databaseerror.h"
#include "platform/db/query.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>

namespace platform::db {

namespace {
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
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

void Connection::setParams(const QStringList &lines)
{
    if (m_driver)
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

void Connection::adopt(void *handle)
{
    // The handle is checked against the open connections of this process before it is used,
    // so a stray value is refused instead of being dereferenced.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == handle && handle) {
            if (!db.isOpen())
                throw DatabaseError(QStringLiteral("A conexão recebida do programa principal está fechada."));
            drop();
            m_driver = db.driver();
            m_adopted = true;
            return;
        }
    }
    throw DatabaseError(QStringLiteral("O identificador recebido não é uma conexão de banco de dados aberta."));
}

void Connection::drop()
{
    if (!m_adopted && !m_ownName.isEmpty()) {
        closeDatasets();
        {
            QSqlDatabase db = QSqlDatabase::database(m_ownName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_ownName);
        m_ownName.clear();
    }
    m_driver = nullptr;
    m_adopted = false;
}

QSqlDriver *Connection::driver()
{
    if (!m_driver)
        openOwn();
    if (!m_driver->isOpen())
        throw DatabaseError(QStringLiteral("A conexão com o servidor de banco de dados foi fechada."));
    return m_driver;
}

void Connection::closeDatasets()
{
    const auto queries = m_queries;
    for (Query *query : queries)
        query->close();
}

void Connection::openOwn()
{
    if (parseConnInfo(m_conninfo).isEmpty())
        throw DatabaseError(QStringLiteral("Não há conexão com o banco de dados e nenhuma configuração "
                                           "de conexão própria foi informada."));
    m_ownName = QStringLiteral("korva-own-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = addDatabaseFromConnInfo(m_ownName, m_conninfo);
    if (!db.open()) {
        const DatabaseError error = DatabaseError::fromSqlError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_ownName);
        m_ownName.clear();
        throw error;
    }
    m_driver = db.driver();
    m_adopted = false;
    if (m_afterConnect)
        m_afterConnect(*this);
}

QSqlDatabase addDatabaseFromConnInfo(const QString &connectionName, const QString &conninfo)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    const QMap<QString, QString> info = parseConnInfo(conninfo);
    QStringList options;
    for (auto it = info.begin(); it != info.end(); ++it) {
        const QString &key = it.key();
        if (key == u"host")
            db.setHostName(it.value());
        else if (key == u"port")
            db.setPort(it.value().toInt());
        else if (key == u"dbname")
            db.setDatabaseName(it.value());
        else if (key == u"user")
            db.setUserName(it.value());
        else if (key == u"password")
            db.setPassword(it.value());
        else
            options << key + u'=' + it.value();
    }
    db.setConnectOptions(options.join(u';'));
    return db;
}

QMap<QString, QString> parseConnInfo(const QString &conninfo)
{
    QMap<QString, QString> out;
    const qsizetype n = conninfo.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && conninfo.at(i).isSpace())
            ++i;
        const qsizetype keyStart = i;
        while (i < n && conninfo.at(i) != u'=' && !conninfo.at(i).isSpace())
            ++i;
        const QString key = conninfo.mid(keyStart, i - keyStart);
        while (i < n && conninfo.at(i).isSpace())
            ++i;
        if (i >= n || conninfo.at(i) != u'=')
            break;
        ++i;
        while (i < n && conninfo.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && conninfo.at(i) == u'\'') {
            ++i;
            while (i < n && conninfo.at(i) != u'\'') {
                if (conninfo.at(i) == u'\\' && i + 1 < n)
                    ++i;
                value += conninfo.at(i++);
            }
            ++i;
        } else {
            while (i < n && !conninfo.at(i).isSpace()) {
                if (conninfo.at(i) == u'\\' && i + 1 < n)
                    ++i;
                value += conninfo.at(i++);
            }
        }
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

} // namespace platform::db
