// The batch front end against the hot standby and the transaction pooler `./run test` starts
// beside the private cluster: the same figures as on the primary, one user's run untouched by
// another's, nothing of a run left on a pooled server connection, and a standby's outputs saying
// how fresh their data are.
#include "module/data/tdatamodule_library.h"
#include "module/reports/income_statement/outputs/compositionjson.h"
#include "module/reports/income_statement/outputs/statementjson.h"
#include "module/reports/income_statement/statement/compositionreader.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {
const QString kDre = QStringLiteral(KORVA_DRE_PATH);

QString env(const char *name) { return qEnvironmentVariable(name); }

struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

// A run of dre started now and read when it ends, so that several can run at once.
class DreProcess
{
public:
    DreProcess(const QStringList &args, const QMap<QString, QString> &extra = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            e.insert(it.key(), it.value());
        m_process.setProcessEnvironment(e);
        m_process.start(kDre, args);
    }
    Run finish()
    {
        m_process.waitForFinished(180000);
        return {m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1, m_process.readAllStandardOutput(),
                QString::fromUtf8(m_process.readAllStandardError())};
    }

private:
    QProcess m_process;
};

Run dre(const QStringList &args, const QMap<QString, QString> &extra = {}) { return DreProcess(args, extra).finish(); }

// Company 1 as in the small fixture (stock, a sale, expenses); companies 2 and 3 with a sale each.
void fixture(const tests::TestDatabase &db)
{
    tests::statement::smallFixture(db);
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, 'Empresa Três Ltda')");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 3)");
    db.admin("insert into korva_ger.param_balanco_empresa values (2, ''), (3, '')");
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
             " values (2, 'F', '2026-05-20', 20), (3, 'F', '2026-07-02', 3.07)");
}

// The JSON's replica key, taken out: what is left is what the primary writes.
const QRegularExpression kReplicaKey(QStringLiteral(",\\n +\"replica\": \\{\"replayed_until\": [^}]*\\}"));
} // namespace

class tst_ReadReplica : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    QString m_standbyAdmin;
    QDateTime m_fixtureWritten;

    QString where(const QString &server) const
    {
        if (server == u"standby")
            return QStringLiteral("host=%1 port=%2 dbname=%3 user=korva").arg(env("KORVA_PGHOST"), env("KORVA_STANDBY_PORT"), m_db->name());
        if (server == u"pool")
            return QStringLiteral("host=%1 port=%2 dbname=%3 user=korva").arg(env("KORVA_POOLHOST"), env("KORVA_POOLPORT"), m_db->name());
        return m_db->conninfo();
    }

    QVariant onStandby(const QString &sql)
    {
        QSqlDatabase db = QSqlDatabase::database(m_standbyAdmin);
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            throw std::runtime_error(q.lastError().text().toStdString());
        return q.value(0);
    }

    // Until the standby has replayed what the primary has written so far.
    bool standbyCaughtUp()
    {
        const QString target = m_db->adminValue("select pg_current_wal_lsn()::text").toString();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (onStandby(QStringLiteral("select coalesce(pg_last_wal_replay_lsn() >= '%1'::pg_lsn, false)").arg(target)).toBool())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    static QStringList period(const QString &companies)
    {
        return {"--companies", companies, "--from", "01/01/2026", "--to", "31/12/2026", "--json", "-"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        if (env("KORVA_STANDBY_PORT").isEmpty() || env("KORVA_POOLPORT").isEmpty())
            QSKIP("the standby and the pooler are started by ./run test");
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_fixtureWritten = QDateTime::currentDateTimeUtc();
        fixture(*m_db);
        m_standbyAdmin = QStringLiteral("standby_admin");
        QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_standbyAdmin);
        s.setConnectOptions(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                .arg(env("KORVA_PGHOST"), env("KORVA_STANDBY_PORT"), m_db->name(), env("KORVA_PGUSER")));
        // The database is new: the standby has it once it has replayed its creation.
        QElapsedTimer t;
        t.start();
        while (!s.open() && t.elapsed() < 60000)
            QTest::qWait(100);
        QVERIFY2(s.isOpen(), qPrintable(s.lastError().text()));
        QVERIFY(standbyCaughtUp());
    }
    void cleanupTestCase()
    {
        if (!m_standbyAdmin.isEmpty()) {
            QSqlDatabase::database(m_standbyAdmin).close();
            QSqlDatabase::removeDatabase(m_standbyAdmin);
        }
        m_db.reset();
    }

    // The standby and the pool give the primary's figures, byte for byte, besides the standby's
    // replica key.
    void sameFiguresAsThePrimary_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("args");
        // "replica": the primary named as the database and the standby by the setting, which
        // gives only the keyword that differs.
        for (const char *server : {"standby", "pool", "replica"}) {
            const QString name = QString::fromLatin1(server);
            QTest::addRow("%s, one period", server) << name << period("1,2,3") + QStringList{"--cost-objects"};
            QTest::addRow("%s, months", server) << name << period("1,2") + QStringList{"--columns", "months"};
            QTest::addRow("%s, explain", server) << name << period("1,3") + QStringList{"--explain", "RECEITAS_VENDAS"};
        }
    }
    void sameFiguresAsThePrimary()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, args);
        const Run primary = dre(QStringList{"--db", where("primary")} + args);
        QVERIFY2(primary.code == 0, qPrintable(primary.err));
        QVERIFY(!primary.out.contains("\"replica\""));
        const Run other = server == u"replica"
            ? dre(QStringList{"--db", where("primary")} + args, {{"KORVA_DRE_REPLICA", "port=" + env("KORVA_STANDBY_PORT")}})
            : dre(QStringList{"--db", where(server)} + args);
        QVERIFY2(other.code == 0, qPrintable(other.err));
        QByteArray out = other.out;
        if (server != u"pool") {
            const QJsonObject replica = QJsonDocument::fromJson(out).object().value("replica").toObject();
            QVERIFY2(QDateTime::fromString(replica.value("replayed_until").toString(), Qt::ISODateWithMs).isValid(), out.right(200).constData());
            out = QString::fromUtf8(out).remove(kReplicaKey).toUtf8();
        }
        QCOMPARE(out, primary.out);
    }

    // Two users at once through the transaction pool, each with other companies, round after
    // round: each gets its own figures. Then no pooled server connection holds the suite's role
    // or the company a run set.
    void poolKeepsRunsApart()
    {
        const QStringList one = period("1");
        const QStringList twoThree = period("2,3");
        const Run expectedOne = dre(QStringList{"--db", where("primary")} + one);
        const Run expectedTwoThree = dre(QStringList{"--db", where("primary")} + twoThree);
        QVERIFY2(expectedOne.code == 0 && expectedTwoThree.code == 0, qPrintable(expectedOne.err + expectedTwoThree.err));
        QVERIFY(expectedOne.out != expectedTwoThree.out);
        for (int round = 0; round < 5; ++round) {
            DreProcess a(QStringList{"--db", where("pool")} + one);
            DreProcess b(QStringList{"--db", where("pool")} + twoThree, {{"KORVA_DRE_SESSIONS", "3"}});
            const Run ra = a.finish();
            const Run rb = b.finish();
            QVERIFY2(ra.code == 0 && rb.code == 0, qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(ra.err, rb.err)));
            QVERIFY2(ra.out == expectedOne.out, qPrintable(QStringLiteral("round %1, company 1").arg(round)));
            QVERIFY2(rb.out == expectedTwoThree.out, qPrintable(QStringLiteral("round %1, companies 2,3").arg(round)));
        }
        // As many plain clients at once as the pool has server connections, each inside a
        // transaction so that each holds one of them.
        QStringList names;
        auto closeAll = qScopeGuard([&names] {
            for (const QString &name : names) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        });
        for (int i = 0; i < 8; ++i) {
            const QString name = QStringLiteral("plain_%1").arg(i);
            names << name;
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            c.setConnectOptions(where("pool"));
            QVERIFY2(c.open(), qPrintable(c.lastError().text()));
            QVERIFY(c.transaction());
            QSqlQuery q(c);
            QVERIFY2(q.exec("select current_user::text, coalesce(current_setting('korva.empresa', true), '')") && q.next(),
                     qPrintable(q.lastError().text()));
            QCOMPARE(q.value(0).toString(), QStringLiteral("korva"));
            QCOMPARE(q.value(1).toString(), QString());
        }
    }

    // Two explanations at once on one server: both read, neither is failed by the other.
    void twoExplainsAtOnce()
    {
        const QStringList args = period("1") + QStringList{"--explain", "RECEITAS_VENDAS"};
        const Run expected = dre(QStringList{"--db", where("primary")} + args);
        QVERIFY2(expected.code == 0, qPrintable(expected.err));
        for (int round = 0; round < 3; ++round) {
            DreProcess a(QStringList{"--db", where("primary")} + args);
            DreProcess b(QStringList{"--db", where("primary")} + args);
            const Run ra = a.finish();
            const Run rb = b.finish();
            QVERIFY2(ra.code == 0 && rb.code == 0, qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(ra.err, rb.err)));
            QCOMPARE(ra.out, expected.out);
            QCOMPARE(rb.out, expected.out);
        }
    }

    // A run in another time zone starts while another run is under way (held on a lock between
    // taking its companies and taking its snapshot): the first run's figures are still its own.
    void anotherTimeZoneLeavesARunAlone()
    {
        const QStringList victimArgs = period("1");
        const QStringList otherArgs = period("2,3");
        const Run expected = dre(QStringList{"--db", where("primary")} + victimArgs);
        const Run expectedOther = dre(QStringList{"--db", where("primary")} + otherArgs);
        QVERIFY2(expected.code == 0 && expectedOther.code == 0, qPrintable(expected.err + expectedOther.err));
        auto waiting = [this](int runs) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60000) {
                if (m_db->adminValue("select count(distinct pid) from pg_locks where not granted"
                                     " and relation = 'korva_ger.param_balanco_empresa'::regclass").toInt() >= runs)
                    return true;
                QTest::qWait(50);
            }
            return false;
        };
        const QMap<QString, QString> oneSession{{"KORVA_DRE_SESSIONS", "1"}};
        m_db->admin("begin");
        m_db->admin("lock table korva_ger.param_balanco_empresa in access exclusive mode");
        auto unlock = qScopeGuard([this] { m_db->admin("rollback"); });
        DreProcess victim(QStringList{"--db", where("primary")} + victimArgs, oneSession);
        QVERIFY(waiting(1));
        QMap<QString, QString> saoPaulo = oneSession;
        saoPaulo.insert(QStringLiteral("PGTZ"), QStringLiteral("America/Sao_Paulo"));
        DreProcess other(QStringList{"--db", where("primary")} + otherArgs, saoPaulo);
        QVERIFY(waiting(2));
        unlock.dismiss();
        m_db->admin("rollback");
        const Run rv = victim.finish();
        const Run ro = other.finish();
        QVERIFY2(rv.code == 0 && ro.code == 0, qPrintable(rv.err + ro.err));
        QCOMPARE(rv.out, expected.out);
        QCOMPARE(ro.out, expectedOther.out);
    }

    // Every output of a statement read on the standby says up to when its data were replayed;
    // the primary's say nothing of it.
    void standbyHeading_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("standby, one period") << "standby" << QStringList{};
        QTest::newRow("standby, months") << "standby" << QStringList{"--columns", "months"};
        QTest::newRow("primary") << "primary" << QStringList{};
    }
    void standbyHeading()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        const QString json = dir.filePath("d.json"), pdf = dir.filePath("d.pdf"), xlsx = dir.filePath("d.xlsx");
        const Run r = dre(QStringList{"--db", where(server), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                                      "--json", json, "--pdf", pdf, "--xlsx", xlsx} + extra);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(json);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        QString heading;
        if (server == u"standby") {
            const QDateTime until = QDateTime::fromString(root.value("replica").toObject().value("replayed_until").toString(),
                                                          Qt::ISODateWithMs);
            QVERIFY(until.isValid());
            QCOMPARE(until.timeSpec(), Qt::UTC);
            // The last transaction replayed is the fixture's or a later one, and no later than now.
            QVERIFY(until >= m_fixtureWritten.addSecs(-1));
            QVERIFY(until <= QDateTime::currentDateTimeUtc().addSecs(1));
            heading = QStringLiteral("Dados replicados até ") + until.toLocalTime().toString("dd/MM/yyyy hh:mm:ss");
        } else {
            QVERIFY(!root.contains("replica"));
        }
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(pages.contains(QStringLiteral("Demonstrativo do Resultado do Exercício")));
        const tests::XlsxReadBack book(xlsx);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        const tests::XlsxCell cell = book.cell(QStringLiteral("Demonstrativo"), 5, 0);
        if (heading.isEmpty()) {
            QVERIFY(!pages.contains(QStringLiteral("Dados replicados")));
            QVERIFY(cell.type.isEmpty());
        } else {
            // On every page.
            const int pageCount = int(pages.count(u'\f'));
            QVERIFY2(pages.count(heading) >= std::max(1, pageCount), qPrintable(heading + "\n" + pages.left(1500)));
            QCOMPARE(cell.value.toString(), heading);
        }
    }

    // The form's run (the host's session adopted, on the primary) with the replica setting: the
    // statement and the list behind a figure are read on the standby, as the primary would give
    // them; the host's session stays where it is. A conflict the standby raises while the run
    // holds its snapshot is read over once, in new sessions.
    void replicaSettingSendsTheRunToTheStandby_data()
    {
        QTest::addColumn<bool>("conflict");
        QTest::newRow("quiet") << false;
        QTest::newRow("a conflict on the way") << true;
    }
    void replicaSettingSendsTheRunToTheStandby()
    {
        using namespace module::reports::income_statement;
        QFETCH(bool, conflict);
        const DreParametros p{{"1", "2", "3"}, QDate(2026, 1, 1), QDate(2026, 12, 31)};
        const ExplainTarget sales = *parseExplainTarget(QStringLiteral("RECEITAS_VENDAS"));
        platform::db::Connection host(QStringLiteral("Data_Base"));
        host.adopt(m_db->handle());
        host.setAfterConnect([](platform::db::Connection &c) {
            module::data::prepareSuiteSession(c, qEnvironmentVariable("KORVA_ROLE_PASSWORD"), 1);
        });
        DreDatasets onPrimary;
        const std::optional<IncomeStatement> expected = runIncomeStatement(onPrimary, p, {});
        QVERIFY(expected && !expected->heading().replayedUntil);
        const QByteArray expectedList = compositionToJson(readComposition(onPrimary, p, *expected, sales));

        if (conflict) {
            m_db->admin("create table if not exists public.limpeza (x integer)");
            QVERIFY(standbyCaughtUp());
        }
        qputenv("KORVA_DRE_REPLICA", "port=" + qgetenv("KORVA_STANDBY_PORT"));
        auto unset = qScopeGuard([] { qunsetenv("KORVA_DRE_REPLICA"); });
        DreDatasets datasets;
        QStringList steps;
        bool conflictRaised = false;
        datasets.setStepHandler([&](const QString &step) {
            steps << step;
            // Once the run holds its snapshot on every session and starts its statements: rows
            // that snapshot may still see, removed on the primary. The standby cancels the
            // snapshot's holders before it replays their removal (after its streaming delay).
            if (!conflict || conflictRaised || !step.startsWith(QStringLiteral("Lendo estoque")))
                return;
            conflictRaised = true;
            m_db->admin("insert into public.limpeza values (1)");
            m_db->admin("delete from public.limpeza");
            m_db->admin("vacuum public.limpeza");
            QVERIFY(standbyCaughtUp());
        });
        const std::optional<IncomeStatement> read = runIncomeStatement(datasets, p, {});
        QVERIFY(read && read->heading().replayedUntil);
        QCOMPARE(conflictRaised, conflict);
        QCOMPARE(steps.filter(QStringLiteral("lendo outra vez")).size(), conflict ? 1 : 0);
        QCOMPARE(QString::fromUtf8(statementToJson(*read)).remove(kReplicaKey).toUtf8(), statementToJson(*expected));
        const QByteArray list = compositionToJson(readComposition(datasets, p, *read, sales));
        QVERIFY2(list.contains("\"replica\": {\"replayed_until\": \""), list.constData());
        QCOMPARE(QString::fromUtf8(list).remove(kReplicaKey).toUtf8(), expectedList);

        // Where each session is: the run's on the standby, the host's on the primary.
        platform::db::Query where(datasets.session());
        where.setSql(QStringLiteral("select case when pg_is_in_recovery() then 1 else 0 end as r from dual"));
        where.open();
        QCOMPARE(where.field(QStringLiteral("r")).asInteger(), 1);
        platform::db::Query primary(QStringLiteral("Data_Base"));
        primary.setSql(QStringLiteral("select case when pg_is_in_recovery() then 1 else 0 end as r from dual"));
        primary.open();
        QCOMPARE(primary.field(QStringLiteral("r")).asInteger(), 0);
    }

    // A replica setting that leads nowhere stops the run with the setting named and libpq's reason.
    void unreachableReplicaIsNamed()
    {
        const Run r = dre({"--db", where("primary"), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026", "--json", "-"},
                          {{"KORVA_DRE_REPLICA", "port=1 connect_timeout=2"}});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QString::fromUtf8("Não foi possível ler na réplica indicada em KORVA_DRE_REPLICA")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // A standby further behind than the user accepts is refused with a message; nothing is written.
    void standbyTooFarBehind()
    {
        QTemporaryDir dir;
        const QString json = dir.filePath("d.json");
        onStandby("select 1 from (select pg_wal_replay_pause()) as p");
        auto resume = qScopeGuard([this] { onStandby("select 1 from (select pg_wal_replay_resume()) as r"); });
        m_db->admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values (3, 'F', '2026-08-01', 1)");
        m_db->admin("delete from korva_fin.titulo_receber where data_emissao = '2026-08-01'");
        QTest::qWait(2500);
        const Run r = dre({"--db", where("standby"), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026", "--json", json},
                          {{"KORVA_DRE_REPLICA_MAX_LAG", "1"}});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QString::fromUtf8("atrás do servidor principal")), qPrintable(r.err));
        QVERIFY(!QFile::exists(json));
        resume.dismiss();
        onStandby("select 1 from (select pg_wal_replay_resume()) as r");
        QVERIFY(standbyCaughtUp());
    }

    // A read the standby ends because the WAL it replays removes what the read holds: the
    // failure is known for what it is and worded for the user as a run to repeat.
    void recoveryConflict()
    {
        m_db->admin("create table public.conflito (x integer)");
        m_db->admin("grant select on public.conflito to public");
        QVERIFY(standbyCaughtUp());
        platform::db::Connection reader(QStringLiteral("standby_reader"));
        reader.setOwnConnectionInfo(where("standby"));
        platform::db::Query q(QStringLiteral("standby_reader"));
        q.setSql(QStringLiteral("begin isolation level repeatable read"));
        q.exec();
        q.setSql(QStringLiteral("select count(*) as n from public.conflito"));
        q.open();
        m_db->admin("drop table public.conflito");
        QElapsedTimer t;
        t.start();
        std::optional<platform::db::DatabaseError> failure;
        while (!failure && t.elapsed() < 60000) {
            QTest::qWait(500);
            try {
                q.close();
                q.open();
            } catch (const platform::db::DatabaseError &e) {
                failure = e;
            }
        }
        QVERIFY2(failure, "the standby never ended the read");
        QVERIFY2(failure->recoveryConflict(), qPrintable(failure->sqlState() + u' ' + failure->message()));
        QCOMPARE(m_db->adminValue("select korva.pkg_erro_mensagem_erro(?)", {failure->message()}).toString(),
                 QString::fromUtf8("Os dados mudaram na réplica durante a leitura; execute novamente."));
        // A serialization failure on a primary is no replica's conflict.
        QVERIFY(!platform::db::DatabaseError(QStringLiteral("could not serialize access due to concurrent update"),
                                             QStringLiteral("40001")).recoveryConflict());
    }
};

QTEST_MAIN(tst_ReadReplica)
#include "tst_readreplica.moc"
