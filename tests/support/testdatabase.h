#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tests {

// A fresh database cloned from the schema template of the test run, dropped again at the end,
// with a host-style connection as the login user "korva" (the connection a host program hands
// to the module). The cluster and the template come from the environment set by `./run test`:
// KORVA_PGHOST, KORVA_PGPORT, KORVA_PGUSER (a superuser), KORVA_TEST_TEMPLATE.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Empty when the database is ready; otherwise why it is not.
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QString conninfo(const QString &user = QStringLiteral("korva")) const;

    // The host's connection and the handle DBSync takes (its driver).
    QSqlDatabase host() const;
    void *handle() const;

    // Another session of the login user, removed with the test database.
    QSqlDatabase openSession(const QString &tag);

    // Runs statements as the superuser (fixtures); throws std::runtime_error with the server text.
    void admin(const QString &sql, const QVariantList &values = {}) const;
    QVariant adminValue(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement on a given session; returns the first column of every row.
    static QVariantList run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

private:
    QSqlDatabase open(const QString &connectionName, const QString &user, const QString &database) const;

    QString m_name;
    QString m_error;
    QString m_hostName;
    QString m_adminName;
    QStringList m_sessions;
};

} // namespace tests

// Fails the current QtTest function when the database could not be prepared.
#define REQUIRE_DATABASE(db) \
    do { if (!(db).error().isEmpty()) QFAIL(qPrintable((db).error())); } while (false)
