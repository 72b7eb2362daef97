/*
 * Checks what ModuleSettings::load() makes of a hand-written file and of the environment. Both
 * tests work alike: a row's bytes go into a file of its own in one temporary directory,
 * KORVA_SETTINGS is pointed at that file, and the loaded fields are compared. The replica test
 * also sets environment variables around the load, since those override the file. Unusable numbers
 * fall back to defaults, 2 sessions or a lag of 300 seconds; a refused lag is also reported in the
 * problem text.
 */
#include "module/data/modulesettings.h"

#include <QTemporaryDir>
#include <QTest>

using module::data::ModuleSettings;

// The settings file as an administrator writes it by hand, read through $KORVA_SETTINGS.
class tst_ModuleSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Values inherited from the shell that starts the tests could otherwise stand in for what
        // the rows write to the file.
        for (const char *name : {"KORVA_DRE_DB", "KORVA_ROLE_PASSWORD", "KORVA_DRE_SESSIONS", "KORVA_DRE_REPLICA",
                                 "KORVA_DRE_REPLICA_MAX_LAG"})
            qunsetenv(name);
    }

    void file_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("sessions");
        // The name ends at the first equals sign, so conninfo keeps host=/tmp dbname=x whole.
        QTest::newRow("plain") << QByteArray("[database]\nconninfo=host=/tmp dbname=x\nrole_password=s3nha\nsessions=3\n")
                               << "host=/tmp dbname=x" << "s3nha" << 3;
        // Every character of a value is kept: no list at a comma, no comment at a semicolon, no
        // escape at a backslash.
        QTest::newRow("a comma") << QByteArray("[database]\nconninfo = host=a,b port=5432,5433\nrole_password = x,y\n")
                                 << "host=a,b port=5432,5433" << "x,y" << 2;
        // Outside quotes the backslash stays as it is, and the carriage return of a Windows line
        // end is not part of the value.
        QTest::newRow("semicolon, hash, backslash, equals") << QByteArray("[database]\r\nrole_password = a;b#c\\d=e\r\n")
                                                            << "" << "a;b#c\\d=e" << 2;
        // Inside quotes an escape is resolved: backslash and quote become a quote, two backslashes
        // become one, and the blanks at both ends stay.
        QTest::newRow("in quotes, blanks kept") << QByteArray("[database]\nrole_password=\" a\\\"b\\\\ \"\n")
                                                << "" << " a\"b\\ " << 2;
        QTest::newRow("another section, comments") << QByteArray("; comment\n[other]\nconninfo=no\n[database]\n# x\nconninfo=yes\n")
                                                   << "yes" << "" << 2;
        QTest::newRow("sessions not a number") << QByteArray("[database]\nsessions=dois\n") << "" << "" << 2;
        QTest::newRow("sessions below one") << QByteArray("[database]\nsessions=0\n") << "" << "" << 2;
    }
    void file()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, conninfo);
        QFETCH(QString, password);
        QFETCH(int, sessions);
        // A new name for each row.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        // Closing flushes the bytes to the file, so load() below reads the complete text.
        f.close();
        qputenv("KORVA_SETTINGS", QFile::encodeName(path));
        const ModuleSettings s = ModuleSettings::load();
        QCOMPARE(s.conninfo, conninfo);
        QCOMPARE(s.rolePassword, password);
        QCOMPARE(s.sessions, sessions);
    }

    // The standby the report reads on and the lag accepted: from the file, the environment first,
    // none as the default five minutes; a lag the module cannot take is refused, the setting named.
    void replica_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("environment"); // "replica|lag", empty for none
        QTest::addColumn<QString>("replica");
        QTest::addColumn<int>("maxLag");
        QTest::addColumn<QString>("refused"); // the setting the problem names; empty: no problem
        const QByteArray file("[database]\nreplica = host=/var/run/standby port=5433 dbname=x\nreplica_max_lag = 30\n");
        QTest::newRow("file") << file << QByteArray() << "host=/var/run/standby port=5433 dbname=x" << 30 << "";
        // Split at the bar, this gives dbname=y and 7, which win over the file's standby and its
        // lag of 30.
        QTest::newRow("environment wins") << file << QByteArray("dbname=y|7") << "dbname=y" << 7 << "";
        QTest::newRow("none") << QByteArray("[database]\nsessions=2\n") << QByteArray() << "" << 300 << "";
        // 86400 seconds, 24 hours of 3600, is the highest lag accepted; 86401 below is refused and
        // 300 is used. The blanks kept by the quotes do not spoil the number.
        QTest::newRow("lag a day, blanks") << QByteArray("[database]\nreplica_max_lag=\" 86400 \"\n") << QByteArray() << "" << 86400 << "";
        QTest::newRow("lag zero") << QByteArray("[database]\nreplica_max_lag=0\n") << QByteArray() << "" << 300
                                  << "replica_max_lag (em";
        QTest::newRow("lag over a day") << QByteArray("[database]\nreplica_max_lag=86401\n") << QByteArray() << "" << 300
                                        << "replica_max_lag (em";
        QTest::newRow("lag with a unit") << QByteArray("[database]\nreplica_max_lag=2s\n") << QByteArray() << "" << 300
                                         << "replica_max_lag (em";
        // The refused 1.5 does not bring back the file's 30: the lag drops to 300, the replica
        // from the environment is kept, and the problem names the variable.
        QTest::newRow("lag a fraction, environment") << file << QByteArray("dbname=y|1.5") << "dbname=y" << 300
                                                     << "KORVA_DRE_REPLICA_MAX_LAG = '1.5'";
    }
    void replica()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, environment);
        QFETCH(QString, replica);
        QFETCH(int, maxLag);
        QFETCH(QString, refused);
        const QString path = m_dir.filePath(QStringLiteral("replica_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')
                                            + QStringLiteral(".conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        f.close();
        qputenv("KORVA_SETTINGS", QFile::encodeName(path));
        if (!environment.isEmpty()) {
            qputenv("KORVA_DRE_REPLICA", environment.split('|').at(0));
            qputenv("KORVA_DRE_REPLICA_MAX_LAG", environment.split('|').at(1));
        }
        const ModuleSettings s = ModuleSettings::load();
        // Cleared before the comparisons, because a failing QCOMPARE leaves the function at once
        // and would hand the variables on to the next row.
        qunsetenv("KORVA_DRE_REPLICA");
        qunsetenv("KORVA_DRE_REPLICA_MAX_LAG");
        QCOMPARE(s.replica, replica);
        QCOMPARE(s.replicaMaxLagSeconds, maxLag);
        if (refused.isEmpty())
            QCOMPARE(s.problem, QString());
        else
            QVERIFY2(s.problem.contains(refused), qPrintable(s.problem));
    }
};

QTEST_GUILESS_MAIN(tst_ModuleSettings)
#include "tst_modulesettings.moc"
