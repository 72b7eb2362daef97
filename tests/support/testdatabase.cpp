/*
 * Creates a uniquely named PostgreSQL database from a template, opens an administrator's and a
 * host's connection to it, and drops it on destruction. The connections live in Qt's registry and
 * the object keeps only their names, so accessors look them up each time. Setup failures are
 * stored in m_error rather than thrown, to be checked before use; failing statements in run() do
 * throw.
 */
#include "tests/support/testdatabase.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace tests {

namespace {
// A variable set to an empty string counts as unset and gives the fallback.
QString env(const char *name, const char *fallback = "")
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// Prefers the server's own message; errors that carry none fall back to Qt's combined text.
QString errorText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}
}

TestDatabase::TestDatabase()
{
    // Id128 gives hex digits without dashes, so "t_" plus the first 12 is a valid database name
    // without quotes. The shared tag also keeps the connection names of several instances apart.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
    m_name = QStringLiteral("t_") + tag;
    m_adminName = QStringLiteral("admin-") + tag;
    m_hostName = QStringLiteral("host-") + tag;
    const QString templ = env("KORVA_TEST_TEMPLATE");
    if (qEnvironmentVariable("KORVA_PGHOST").isEmpty() || templ.isEmpty()) {
        m_error = QStringLiteral("KORVA_PGHOST/KORVA_TEST_TEMPLATE not set: run the tests through ./run test");
        return;
    }
    {
        // A database cannot be created from within itself, so this short-lived connection goes to
        // "postgres" instead.
        QSqlDatabase server = open(m_adminName + QStringLiteral("-server"), env("KORVA_PGUSER", "postgres"),
                                   QStringLiteral("postgres"));
        if (!server.isOpen()) {
            m_error = QStringLiteral("cannot reach the test cluster: ") + errorText(server.lastError());
        } else {
            QSqlQuery q(server);
            // SQL takes no bound values for database names, so they are put into the text.
            if (!q.exec(QStringLiteral("create database %1 template %2").arg(m_name, templ)))
                m_error = QStringLiteral("create database: ") + errorText(q.lastError());
        }
        server.close();
    }
    // Runs after the block above because removeDatabase() needs every QSqlDatabase and QSqlQuery
    // on the connection to be gone.
    QSqlDatabase::removeDatabase(m_adminName + QStringLiteral("-server"));
    if (!m_error.isEmpty())
        return;
    QSqlDatabase adminDb = open(m_adminName, env("KORVA_PGUSER", "postgres"), m_name);
    // The user name "korva" also makes open() prepare the session's role and settings.
    QSqlDatabase hostDb = open(m_hostName, QStringLiteral("korva"), m_name);
    if (!adminDb.isOpen() || !hostDb.isOpen())
        m_error = QStringLiteral("cannot open the test database: ") + errorText(hostDb.lastError());
}

// Closes the object's own sessions first, then drops the database from a separate connection,
// since a server does not drop the database a session is connected to.
TestDatabase::~TestDatabase()
{
    QStringList names = m_sessions;
    names << m_hostName << m_adminName;
    for (const QString &n : names) {
        if (QSqlDatabase::contains(n)) {
            // Passing false looks the connection up without reopening it. The temporary is gone by
            // the end of the statement, before the removal below.
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
    }
    if (m_error.isEmpty() || !m_name.isEmpty()) {
        const QString serverName = m_adminName + QStringLiteral("-drop");
        {
            QSqlDatabase server = open(serverName, env("KORVA_PGUSER", "postgres"), QStringLiteral("postgres"));
            QSqlQuery q(server);
            // The force option ends sessions that are still connected, which would otherwise block
            // the drop.
            q.exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
            server.close();
        }
        QSqlDatabase::removeDatabase(serverName);
    }
}

// Registers the connection under the given name and returns it even if opening failed, so callers
// test isOpen().
QSqlDatabase TestDatabase::open(const QString &connectionName, const QString &user, const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(env("KORVA_PGHOST"));
    db.setPort(env("KORVA_PGPORT", "5432").toInt());
    db.setUserName(user);
    db.setDatabaseName(database);
    db.open();
    if (db.isOpen() && user == QStringLiteral("korva")) {
        // A host program prepares its session like this before it hands it to the module: the
        // suite's role, taken in the transaction in which the server checked its password, and
        // the national settings.
        try {
            platform::db::Connection session(QStringLiteral("setup-") + connectionName);
            session.adopt(db.driver());
            platform::db::Query q(session.databaseName());
            q.setSql(QStringLiteral("begin"));
            q.exec();
            q.setSql(QStringLiteral("select korva.verifica_senha_papel('korva_user', :senha)"));
            q.bind(QStringLiteral("senha"), qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
            q.exec();
            // Without "local", the role outlasts the commit and applies to the rest of the
            // session; a rollback would undo it.
            q.setSql(QStringLiteral("set role korva_user"));
            q.exec();
            q.setSql(QStringLiteral("commit"));
            q.exec();
            q.setSql(QStringLiteral("select korva.set_nls_parameters()"));
            q.exec();
        } catch (const std::exception &e) {
            // A failed preparation is only logged: the connection is still returned open and
            // error() does not report it.
            qWarning("test host session not prepared: %s", e.what());
        }
    }
    return db;
}

QString TestDatabase::conninfo(const QString &user) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(env("KORVA_PGHOST"), env("KORVA_PGPORT", "5432"), m_name, user);
}

QSqlDatabase TestDatabase::host() const
{
    return QSqlDatabase::database(m_hostName, false);
}

// The driver belongs to the connection, so the pointer is valid only while that connection stays
// registered.
void *TestDatabase::handle() const
{
    return host().driver();
}

// The tag must differ for each session, as addDatabase() replaces a connection of the same name.
// The name is recorded before opening, so the destructor also removes a session that failed to
// open.
QSqlDatabase TestDatabase::openSession(const QString &tag)
{
    const QString name = m_hostName + u'-' + tag;
    m_sessions << name;
    return open(name, QStringLiteral("korva"), m_name);
}

QVariantList TestDatabase::run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    bool ok;
    // Without values the text is sent directly, so it may hold several statements separated by
    // semicolons; a prepared one may hold only one.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok)
        throw std::runtime_error(errorText(q.lastError()).toStdString());
    QVariantList out;
    // Statements that return no rows, such as an insert, skip the loop and give an empty list.
    while (q.isSelect() && q.next())
        out << q.value(0);
    return out;
}

void TestDatabase::admin(const QString &sql, const QVariantList &values) const
{
    run(QSqlDatabase::database(m_adminName, false), sql, values);
}

QVariant TestDatabase::adminValue(const QString &sql, const QVariantList &values) const
{
    // QList::value(0) gives an invalid QVariant when there are no rows, instead of failing on the
    // index.
    return run(QSqlDatabase::database(m_adminName, false), sql, values).value(0);
}

} // namespace tests
