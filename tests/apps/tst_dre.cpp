// The batch front end and the steps that take the lists, shared with the report form.
#include "module/reports/income_statement/outputs/statementjson.h"
#include "apps/dre/options.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "tests/module/reports/income_statement/statementfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace module::reports::income_statement;

namespace {
const QString kDre = QStringLiteral(KORVA_DRE_PATH);

// Another session holds the company table locked against every reader while it lives.
struct CompaniesLocked
{
    const tests::TestDatabase &db;
    explicit CompaniesLocked(const tests::TestDatabase &database) : db(database)
    {
        db.admin("begin");
        db.admin("lock table korva_fis.empresa in access exclusive mode");
    }
    ~CompaniesLocked() { db.admin("rollback"); }
};

void fixture(const tests::TestDatabase &db)
{
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois'), (3, 'Três')");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1), ('korva', 2), ('korva', 3)");
    db.admin("insert into korva_ger.param_balanco_empresa values (1, '3, 7,x'), (2, ''), (3, '11,,12')");
    // A receivable title without an outgoing note: its whole value is a sale without group.
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
             " values (1, 'F', '2026-03-10', 1234.56), (2, 'F', '2026-03-10', 0.44)");
}
}

class tst_Dre : public QObject
{
    Q_OBJECT

    enum StdoutMode { Pipe, Full, Closed, SameAsPdf };
    std::unique_ptr<tests::TestDatabase> m_db; // shared by the command line rows that need it

    static QStringList entries(const QString &path)
    {
        QStringList out = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        out.sort();
        return out;
    }

    // The command line rows' database, made on first use.
    tests::TestDatabase *sharedDatabase()
    {
        if (!m_db) {
            m_db = std::make_unique<tests::TestDatabase>();
            if (m_db->error().isEmpty())
                fixture(*m_db);
        }
        return m_db.get();
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
    }
    // Every line of a run's stderr is dre's: "dre: " first.
    static bool allPrefixed(const QString &err)
    {
        for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(QStringLiteral("dre: ")))
                return false;
        return true;
    }

    struct Run { int code; QByteArray out; QString err; };
    Run dre(const QStringList &args)
    {
        QProcess p;
        p.start(kDre, args);
        p.waitForFinished(120000);
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { m_db.reset(); }

    // What the parser makes of arguments it accepts; what it refuses is in the command line table.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<int>>("companies");
        const QStringList period{"--from", "01/01/2026", "--to", "2026-12-31", "--json", "-"};
        QTest::newRow("both date forms") << QStringList{"--companies", "1,2"} + period << QList<int>{1, 2};
        QTest::newRow("blanks, leading zeros, the largest code")
            << QStringList{"--companies", " 01 ,2147483647,1"} + period << QList<int>{1, 2147483647, 1};
        QTest::newRow("short date forms")
            << QStringList{"--companies", "1", "--from", "1/1/2026", "--to", "31/12/26", "--json", "-"} << QList<int>{1};
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QList<int>, companies);
        apps::dre::Options o;
        QString message;
        QVERIFY2(apps::dre::parseOptions(args, &o, &message), qPrintable(message));
        QCOMPARE(o.companies, companies);
        QCOMPARE(o.from, QDate(2026, 1, 1));
        QCOMPARE(o.to, QDate(2026, 12, 31));
    }

    // The command as a user runs it: arguments, output paths and a standard output that is a
    // pipe, full or closed, against the exit code, the message and what is left in the folder
    // the outputs go to. That folder starts with old.pdf ("antes"), a folder, a link to
    // /dev/null, a dangling link and a link that names old.pdf as a folder. Rows without the database stop before connecting: they
    // name a server that does not exist, so getting that far would exit 1.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stdoutMode");
        QTest::addColumn<bool>("database");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("created");   // entries beside the initial ones afterwards
        QTest::addColumn<QByteArray>("oldPdf");     // how old.pdf starts afterwards

        const QStringList nowhere{"--db", "host=/nonexistent dbname=nada"};
        const QStringList period{"--from", "01/03/2026", "--to", "31/03/2026"};
        const QStringList run = nowhere + QStringList{"--companies", "1"} + period;
        const QStringList json{"--json", "{dir}/a.json"};
        auto row = [&](const char *name, const QStringList &args, int code, const char *message,
                       int stdoutMode = Pipe, const QStringList &created = {}, const QByteArray &oldPdf = "antes") {
            QTest::newRow(name) << args << stdoutMode << args.contains(QStringLiteral("{db}")) << code
                                << QString::fromUtf8(message) << created << oldPdf;
        };
        row("help", {"--help"}, 0, "uso: dre --companies");
        row("help among bad arguments", {"--companies", "x", "--help"}, 0, "uso: dre");
        row("help names the columns", {"--help"}, 0, "--columns period|months|previous-year|previous-period");
        row("unknown columns", run + json + QStringList{"--columns", "weeks"}, 2, "valor inválido em --columns: 'weeks'");
        // What a figure sums: the target's syntax in the help, a bad target, a column or cost
        // object the statement will not have, an output other than JSON.
        row("help names the targets", {"--help"}, 0, "GRUPO:F/G:COLUNA");
        row("a bad target", run + json + QStringList{"--explain", "GRUPO:x:VENDA_VALOR"}, 2,
            "alvo inválido em --explain: 'GRUPO:x:VENDA_VALOR'");
        row("an unknown line", run + json + QStringList{"--explain", "VENDAS"}, 2, "alvo inválido em --explain: 'VENDAS'");
        row("a column the statement will not have", run + json + QStringList{"--explain", "CMV@2"}, 2,
            "o demonstrativo terá 1 coluna(s)");
        row("a cost object without the break", run + json + QStringList{"--explain", "CONTA:101:1"}, 2,
            "só existe com --cost-objects");
        row("a target to a PDF", run + QStringList{"--explain", "CMV", "--pdf", "{dir}/e.pdf"}, 2,
            "--explain grava só em --json");
        row("thirteen months", nowhere + QStringList{"--companies", "1", "--from", "01/01/2026", "--to", "01/01/2027",
                                                     "--columns", "months"} + json,
            2, "abrange 13 meses");
        row("an analysis twice", run + json + QStringList{"--analysis", "vertical,vertical"}, 2,
            "valor inválido em --analysis");
        row("an unknown analysis", run + json + QStringList{"--analysis", "vertical,diagonal"}, 2,
            "valor inválido em --analysis");
        row("-h standing alone", run + json + QStringList{"-h"}, 0, "uso: dre");
        row("unknown argument", run + json + QStringList{"--x"}, 2, "argumento desconhecido: --x");
        row("no companies", nowhere + period + json, 2, "informe --companies");
        row("missing value", {"--companies"}, 2, "falta o valor de --companies");
        row("empty value", run + QStringList{"--pdf", ""}, 2, "valor vazio em --pdf");
        // Company codes: whole numbers in the server's integer range, one reading for all.
        for (const char *codes : {"1.000,2", "1.5", "nan", "inf", "0", "-1", "2147483648",
                                  "99999999999999999999", "1,,2", "1,", "0x10", "١"}) {
            row(qPrintable(QStringLiteral("company code '%1'").arg(QString::fromUtf8(codes))),
                nowhere + QStringList{"--companies", QString::fromUtf8(codes)} + period + json, 2,
                "código de empresa inválido");
        }
        row("bad date", nowhere + QStringList{"--companies", "1", "--from", "31/02/2026", "--to", "31/03/2026"} + json,
            2, "data inválida em --from: '31/02/2026'; use dd/mm/aaaa");
        row("date with a trailing newline", nowhere + QStringList{"--companies", "1", "--from", "01/03/2026\n", "--to", "31/03/2026"} + json,
            2, "data inválida em --from");
        row("reversed period", nowhere + QStringList{"--companies", "1", "--from", "01/04/2026", "--to", "31/03/2026"} + json,
            2, "Período invertido: a data inicial (01/04/2026) é posterior à data final (31/03/2026).");
        // Where to connect, as libpq reads it: a malformed text is a bad argument.
        for (const char *db : {"=x", "host='sem fim", "chave_desconhecida=1"}) {
            row(qPrintable(QStringLiteral("malformed --db '%1'").arg(QString::fromUtf8(db))),
                QStringList{"--db", QString::fromUtf8(db), "--companies", "1"} + period + json, 2,
                "--db: Configuração de conexão inválida");
        }
        row("no output", run, 2, "informe --json");
        row("flag given twice", run + json + QStringList{"--json", "{dir}/b.json"}, 2, "--json informado mais de uma vez");
        row("switch given twice", run + json + QStringList{"--cost-objects", "--cost-objects"}, 2,
            "--cost-objects informado mais de uma vez");
        // Output paths: regular files or new names in an existing folder, each one distinct.
        row("device", run + QStringList{"--pdf", "/dev/null"}, 2, "não é um arquivo comum");
        row("link to a device", run + QStringList{"--pdf", "{dir}/nulo"}, 2, "não é um arquivo comum");
        row("dangling link", run + QStringList{"--json", "{dir}/quebrado"}, 2, "link simbólico sem destino");
        row("link to a file as a folder (\"old.pdf/\")", run + QStringList{"--pdf", "{dir}/barra"}, 2, "/barra: ");
        row("folder", run + QStringList{"--xlsx", "{dir}/pasta"}, 2, "é uma pasta");
        row("missing folder, after a good output", run + json + QStringList{"--pdf", "{dir}/falta/x.pdf"}, 2,
            "a pasta");
        row("same path twice", run + QStringList{"--json", "{dir}/x", "--pdf", "{dir}/pasta/../x"}, 2,
            "foi dado para duas saídas");
        row("same existing file twice", run + QStringList{"--pdf", "{dir}/old.pdf", "--xlsx", "{dir}/./old.pdf"}, 2,
            "foi dado para duas saídas");
        row("PDF to standard output", run + QStringList{"--pdf", "-"}, 2, "só em arquivo");
        row("an output that is standard output's file", run + QStringList{"--json", "-", "--pdf", "{dir}/same.pdf"}, 2,
            "é o mesmo arquivo da saída padrão", SameAsPdf, {"same.pdf"});
        // A sticky world-writable folder (like /tmp): another user's link there is not followed.
        row("another user's link in a shared folder", run + QStringList{"--pdf", "{dir}/compartilhada/alheio"}, 2,
            "link simbólico de outro usuário");
        row("JSON to a closed standard output", run + QStringList{"--json", "-"}, 1, "saída padrão está fechada", Closed);
        row("workbook to standard output", run + QStringList{"--xlsx", "-"}, 2, "só em arquivo");

        // With the database: what the run leaves behind.
        const QStringList data{"--db", "{db}", "--companies", "1, 2"};
        row("JSON and PDF, the PDF over an existing file", data + period + json + QStringList{"--pdf", "{dir}/old.pdf"},
            0, "", Pipe, {"a.json"}, "%PDF");
        row("standard output full: no file put in place",
            data + period + QStringList{"--json", "-", "--pdf", "{dir}/old.pdf"}, 1, "saída padrão", Full);
        row("no data: no file", QStringList{"--db", "{db}", "--companies", "3"} + period + json
            + QStringList{"--pdf", "{dir}/n.pdf"}, 3, "Não há dados");
        row("a company the user may not see: no file", QStringList{"--db", "{db}", "--companies", "1,2147483647"}
            + period + json, 2, "não tem acesso à empresa 2147483647");
        row("JSON to standard output", data + period + QStringList{"--json", "-"}, 0, "", Pipe);
        row("what a figure sums", data + period + QStringList{"--explain", "GRUPO:AVULSOS:VENDA_VALOR", "--json", "-"}, 0,
            "\"total\": 1235.00", Pipe);
        row("a group the statement does not have: no file", data + period
            + QStringList{"--explain", "GRUPO:9/9:VENDA_VALOR"} + json, 2, "não tem o grupo 9 da família 9");
        // A huge list is refused before the server is asked anything; a long list of companies
        // the user may not see is checked at once and named by its first few codes and a count.
        // (one argument holds at most 128 KiB on Linux: 20.000 codes fit)
        QStringList many;
        for (int code = 1; code <= 20000; ++code)
            many << QString::number(code);
        row("20.000 companies", nowhere + QStringList{"--companies", many.join(u',')} + period + json, 2,
            "A lista tem 20.000 códigos de empresa; o relatório aceita até 5.000 de uma vez.");
        many.resize(5000);
        row("thousands of companies the user may not see", QStringList{"--db", "{db}", "--companies", many.join(u',')}
            + period + json, 2, "não tem acesso às empresas 4, 5, 6, 7, 8 e mais 4.992 (ou elas não existem)");
        row("workbook beside the PDF", data + period + QStringList{"--xlsx", "{dir}/d.xlsx", "--pdf", "{dir}/d.pdf"},
            0, "", Pipe, {"d.pdf", "d.xlsx"});
        row("-h as a flag's value is a file name", data + period + QStringList{"--pdf", "-h"}, 0, "", Pipe, {"-h"});
        row("own link in a shared folder", data + period + QStringList{"--pdf", "{dir}/compartilhada/proprio"}, 0, "",
            Pipe, {}, "%PDF");
    }
    // Whatever the columns, the four datasets are those of the whole period, byte for byte; the
    // statement key has a column per period, each line one amount per column (the whole period's
    // where the column is the whole period) and the analyses asked for.
    void datasetsAreTheWholePeriods_data()
    {
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("whole"); // the column that is the whole period
        QTest::newRow("single period") << QStringList{"--analysis", "vertical"} << QStringList{"period"} << 0;
        QTest::newRow("months") << QStringList{"--columns", "months", "--analysis", "vertical,horizontal"}
                                << QStringList{"month", "month", "total"} << 2;
        QTest::newRow("previous year") << QStringList{"--columns", "previous-year", "--analysis", "horizontal"}
                                       << QStringList{"period", "comparison"} << 0;
        QTest::newRow("previous period") << QStringList{"--columns", "previous-period"} << QStringList{"period", "comparison"}
                                         << 0;
    }
    void datasetsAreTheWholePeriods()
    {
        QFETCH(QStringList, choice);
        QFETCH(QStringList, kinds);
        QFETCH(int, whole);
        if (!m_db) {
            m_db = std::make_unique<tests::TestDatabase>();
            REQUIRE_DATABASE(*m_db);
            fixture(*m_db);
        }
        REQUIRE_DATABASE(*m_db);
        const QStringList args{"--db", m_db->conninfo(), "--companies", "1,2", "--from", "15/02/2026", "--to", "31/03/2026",
                               "--cost-objects", "--json", "-"};
        const Run single = dre(args);
        QVERIFY2(single.code == 0, qPrintable(single.err));
        QVERIFY(single.out.contains("TITULOS AVULSOS"));
        const Run columns = dre(args + choice);
        QVERIFY2(columns.code == 0, qPrintable(columns.err));
        const QByteArray key = ",\n  \"statement\": ";
        QVERIFY(single.out.contains(key) && columns.out.contains(key));
        QCOMPARE(columns.out.left(columns.out.indexOf(key)), single.out.left(single.out.indexOf(key)));

        const QJsonObject statement = QJsonDocument::fromJson(columns.out).object().value("statement").toObject();
        const QJsonArray columnList = statement.value("columns").toArray();
        QStringList got;
        for (const QJsonValue &c : columnList)
            got << c.toObject().value("kind").toString();
        QCOMPARE(got, kinds);
        QCOMPARE(columnList.at(whole).toObject().value("from").toString(), QStringLiteral("15/02/2026"));
        QCOMPARE(columnList.at(whole).toObject().value("to").toString(), QStringLiteral("31/03/2026"));
        const QJsonArray singleLines =
            QJsonDocument::fromJson(single.out).object().value("statement").toObject().value("lines").toArray();
        const QJsonArray lines = statement.value("lines").toArray();
        QCOMPARE(lines.size(), singleLines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject line = lines.at(i).toObject();
            QCOMPARE(line.value("field"), singleLines.at(i).toObject().value("field"));
            QCOMPARE(line.value("amounts").toArray().size(), kinds.size());
            QCOMPARE(line.value("amounts").toArray().at(whole), singleLines.at(i).toObject().value("amounts").toArray().at(0));
            QCOMPARE(line.contains("vertical"), choice.join(u' ').contains("vertical"));
            QCOMPARE(line.contains("horizontal"), choice.join(u' ').contains("horizontal"));
        }
    }

    // Several columns print with their figures: each column titled by its month over its dates,
    // each line with its amount per column and, beside it, its share of the column's sales
    // (none where the sales are zero) and its change (none against a zero).
    void severalColumnsToAPdf()
    {
        if (!m_db) {
            m_db = std::make_unique<tests::TestDatabase>();
            REQUIRE_DATABASE(*m_db);
            fixture(*m_db);
        }
        REQUIRE_DATABASE(*m_db);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("m.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(kDre, {"--db", m_db->conninfo(), "--companies", "1,2", "--from", "15/02/2026", "--to", "31/03/2026",
                       "--columns", "months", "--analysis", "vertical,horizontal", "--pdf", pdf});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString layout = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *heading : {"fev/2026", "15/02/2026 a 28/02/2026", "mar/2026", "Total", "15/02/2026 a 31/03/2026"})
            QVERIFY2(layout.contains(QString::fromUtf8(heading)), qPrintable(layout));
        const QRegularExpression sales(QStringLiteral("Receitas de Vendas\\s+\\(\\+\\)\\s+0,00\\s+1\\.235,00\\s+100,00\\s+"
                                                      "1\\.235,00\\s+100,00\\n"));
        QVERIFY2(layout.contains(sales), qPrintable(layout));
        QVERIFY2(layout.contains(QRegularExpression(QStringLiteral("LUCRO LIQUIDO\\s+0,00\\s+1\\.235,00\\s+100,00\\s+"
                                                                   "1\\.235,00\\s+100,00\\n"))),
                 qPrintable(layout));
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stdoutMode);
        QFETCH(bool, database);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QStringList, created);
        QFETCH(QByteArray, oldPdf);

        if (database)
            REQUIRE_DATABASE(*sharedDatabase());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("pasta"));
        QVERIFY(QFile::link("/dev/null", dir.filePath("nulo")));
        QVERIFY(QFile::link(dir.filePath("nada"), dir.filePath("quebrado")));
        QVERIFY(::symlink("old.pdf/", QFile::encodeName(dir.filePath("barra")).constData()) == 0);
        {
            QFile old(dir.filePath("old.pdf"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("antes");
        }
        const QByteArray shared = QFile::encodeName(dir.filePath("compartilhada"));
        QVERIFY(::mkdir(shared.constData(), 0777) == 0 && ::chmod(shared.constData(), 01777) == 0);
        QVERIFY(::symlink("../old.pdf", QByteArray(shared + "/proprio").constData()) == 0);
        QVERIFY(::symlink("../old.pdf", QByteArray(shared + "/alheio").constData()) == 0);
        if (::lchown(QByteArray(shared + "/alheio").constData(), 65534, 65534) != 0 && args.join(u' ').contains("alheio"))
            QSKIP("another user's link needs root to make");
        const QStringList before = entries(dir.path());
        for (QString &a : args) {
            a.replace("{dir}", dir.path());
            if (database)
                a.replace("{db}", m_db->conninfo());
        }

        QProcess p;
        p.setWorkingDirectory(dir.path());
        if (stdoutMode == Full)
            p.setStandardOutputFile(QStringLiteral("/dev/full"));
        if (stdoutMode == SameAsPdf)
            p.setStandardOutputFile(dir.filePath("same.pdf"));
        if (stdoutMode == Closed)
            p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        p.start(kDre, args);
        QVERIFY(p.waitForFinished(120000));
        const QByteArray out = p.readAllStandardOutput();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(p.exitCode() == code, qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err)));
        if (code == 0 && !message.isEmpty())
            QVERIFY2(QString::fromUtf8(out).contains(message), out.constData());
        else if (code != 0)
            QVERIFY2(err.contains(message), qPrintable(err));
        if (code != 0)
            QCOMPARE(err.count(u'\n'), 1); // one line saying what went wrong

        QStringList expected = before + created;
        expected.sort();
        QCOMPARE(entries(dir.path()), expected); // no temporary file left, nothing half-written
        QFile old(dir.filePath("old.pdf"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY2(old.readAll().startsWith(oldPdf), "old.pdf");
        QVERIFY(QFileInfo("/dev/null").exists() && !QFileInfo("/dev/null").isFile());
        if (args.contains("-") && stdoutMode == Pipe && code == 0 && message.isEmpty())
            QVERIFY(QJsonDocument::fromJson(out).object().contains("Qr_Relatorio"));
        if (created.contains("a.json")) {
            QFile a(dir.filePath("a.json"));
            QVERIFY(a.open(QIODevice::ReadOnly));
            QVERIFY(QJsonDocument::fromJson(a.readAll()).object().contains("Qr_Relatorio"));
            QCOMPARE(a.permissions() & QFileDevice::WriteOther, QFileDevice::Permissions());
        }
    }

    // A full disk: each output is checked to its last byte and synced before it takes its
    // target's place. On a 16 KiB file system with no space left, the run says which file and
    // why (exit 1), every old file stays as it was and no temporary file is left.
    void fullDisk_data()
    {
        QTest::addColumn<QStringList>("outputs"); // {full}: the small file system; {dir}: a folder with room
        QTest::addColumn<bool>("stdoutThere");    // standard output is a file on it
        QTest::addColumn<QString>("named");       // what the message names
        QTest::newRow("PDF") << QStringList{"--pdf", "{full}/d.pdf"} << false << "{full}/d.pdf";
        QTest::newRow("workbook") << QStringList{"--xlsx", "{full}/d.xlsx"} << false << "{full}/d.xlsx";
        QTest::newRow("JSON") << QStringList{"--json", "{full}/d.json"} << false << "{full}/d.json";
        QTest::newRow("JSON to standard output, beside a PDF") << QStringList{"--json", "-", "--pdf", "{dir}/d.pdf"}
                                                              << true << QString::fromUtf8("saída padrão");
    }
    void fullDisk()
    {
        QFETCH(QStringList, outputs);
        QFETCH(bool, stdoutThere);
        QFETCH(QString, named);
        REQUIRE_DATABASE(*sharedDatabase());
        QTemporaryDir dir;
        const QString full = dir.filePath("cheio");
        QVERIFY(QDir().mkdir(full));
        const QByteArray mountPoint = QFile::encodeName(full);
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("mounting a 16 KiB file system needs root");
        const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        const QStringList old{"d.pdf", "d.xlsx", "d.json"};
        for (const QString &name : old)
            writeFile(full + u'/' + name, "antes");
        writeFile(full + "/saida.json", "");
        {
            // What space is left is taken, so that the first block a run writes finds none.
            const int fd = ::open(QByteArray(mountPoint + "/enchimento").constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(fd >= 0);
            const QByteArray block(1024, 'x');
            while (::write(fd, block.constData(), size_t(block.size())) > 0) {
            }
            ::close(fd);
        }
        QStringList args{"--db", m_db->conninfo(), "--companies", "1, 2", "--from", "01/03/2026", "--to", "31/03/2026"};
        for (QString a : outputs)
            args << a.replace("{full}", full).replace("{dir}", dir.path());
        QProcess p;
        if (stdoutThere)
            p.setStandardOutputFile(full + "/saida.json", QIODevice::Append);
        p.start(kDre, args);
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 1, qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err)));
        named.replace("{full}", full);
        QVERIFY2(err.contains(named) && err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(err));
        QVERIFY2(!err.contains(full + "/."), qPrintable(err)); // the target, not the hidden temporary
        QVERIFY2(allPrefixed(err), qPrintable(err));
        for (const QString &name : old)
            QCOMPARE(readFile(full + u'/' + name), QByteArray("antes"));
        QCOMPARE(entries(full), (QStringList{"d.json", "d.pdf", "d.xlsx", "enchimento", "saida.json"}));
        QCOMPARE(entries(dir.path()), QStringList{"cheio"});
    }

    // All or nothing: a folder made at the workbook's name while the run reads the database
    // fails the run, and the JSON it had ready is not put in place either.
    void allOrNothing()
    {
        REQUIRE_DATABASE(*sharedDatabase());
        QTemporaryDir dir;
        writeFile(dir.filePath("a.json"), "antes");
        // The run waits on this lock until the folder is there.
        m_db->admin("begin");
        m_db->admin("lock table korva_fis.empresa in access exclusive mode");
        auto release = qScopeGuard([&] { m_db->admin("rollback"); });
        QProcess p;
        p.start(kDre, {"--db", m_db->conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                       "--json", dir.filePath("a.json"), "--xlsx", dir.filePath("d.xlsx")});
        // This database's waits only: other tests hold and wait for locks in the cluster too.
        QTRY_VERIFY_WITH_TIMEOUT(m_db->adminValue("select count(*) from pg_locks where not granted and database ="
                                                  " (select oid from pg_database where datname = current_database())")
                                         .toInt()
                                     > 0,
                                 60000);
        QVERIFY(QDir(dir.path()).mkdir("d.xlsx"));
        release.dismiss();
        m_db->admin("rollback");
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 1, qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err)));
        QVERIFY2(err.contains(dir.filePath("d.xlsx")) && err.contains(QString::fromUtf8("é uma pasta")), qPrintable(err));
        QCOMPARE(readFile(dir.filePath("a.json")), QByteArray("antes"));
        QCOMPARE(entries(dir.path()), (QStringList{"a.json", "d.xlsx"}));
    }

    // A run killed before it put its files in place (SIGKILL) leaves its hidden temporaries; the
    // next run for the same target removes the old ones that are its own kind, and only those.
    void leftoversOfKilledRuns()
    {
        REQUIRE_DATABASE(*sharedDatabase());
        QTemporaryDir dir;
        writeFile(dir.filePath("old.pdf"), "antes");
        const QStringList removed{".old.pdf.Ab12Cd", "..old.pdf.Ab12Cd.Xy34Zw"};
        QStringList kept{".old.pdf.Fresh1", ".old.pdf.Ab12C", ".outro.pdf.Ab12Cd", "old.pdf"};
        for (const QString &name : removed + kept)
            if (name != u"old.pdf")
                writeFile(dir.filePath(name), "restos");
        if (::geteuid() == 0) {
            kept << ".old.pdf.Alh3io"; // another user's
            writeFile(dir.filePath(".old.pdf.Alh3io"), "restos");
            QVERIFY(::chown(QFile::encodeName(dir.filePath(".old.pdf.Alh3io")).constData(), 65534, 65534) == 0);
        }
        const time_t twoHoursAgo = ::time(nullptr) - 7200;
        const utimbuf old{twoHoursAgo, twoHoursAgo};
        for (const QString &name : removed + kept)
            if (name != u".old.pdf.Fresh1")
                QVERIFY(::utime(QFile::encodeName(dir.filePath(name)).constData(), &old) == 0);
        const Run ok = dre({"--db", m_db->conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                            "--pdf", dir.filePath("old.pdf")});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        kept.sort();
        QCOMPARE(entries(dir.path()), kept);
        QVERIFY(readFile(dir.filePath("old.pdf")).startsWith("%PDF"));
    }

    // Without XDG_RUNTIME_DIR the toolkit wants a runtime folder; a fixed name in the shared
    // temporary folder may have been planted by another user, as a folder or as a link to one
    // of ours. The run makes a private one of its own, leaves the planted name alone and
    // removes its folder when it ends.
    void runtimeFolderWithoutXdg()
    {
        QTemporaryDir tmp;
        QTemporaryDir victim;
        QVERIFY(QFile::setPermissions(victim.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                         | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString planted = tmp.filePath(QStringLiteral("runtime-dre-%1").arg(::getuid()));
        QVERIFY(QFile::link(victim.path(), planted));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", tmp.path());
        p.setProcessEnvironment(env);
        // Far enough to start the toolkit: the server named does not exist.
        p.start(kDre, {"--db", "host=/nonexistent dbname=nada", "--companies", "1", "--from", "01/03/2026", "--to",
                       "31/03/2026", "--json", "-"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(victim.path()).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        QCOMPARE(entries(tmp.path()), QStringList{QFileInfo(planted).fileName()});
    }

    // Runs at the same time on one server, one of them from a session in another time zone: each
    // reads its own figures, the rows behind a figure included, and every run exits 0.
    void runsAtOnce()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        const QStringList explain{"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                                  "--explain", "GRUPO:AVULSOS:VENDA_VALOR", "--json", "-"};
        const Run alone = dre(explain);
        QVERIFY2(alone.code == 0, qPrintable(alone.err));
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const char *zone : {"UTC", "America/Sao_Paulo", "Asia/Tokyo"}) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGTZ"), QString::fromLatin1(zone));
            p->setProcessEnvironment(env);
            p->start(kDre, explain);
            runs.push_back(std::move(p));
        }
        for (const auto &p : runs) {
            QVERIFY(p->waitForFinished(120000));
            const QString err = QString::fromUtf8(p->readAllStandardError());
            QVERIFY2(p->exitCode() == 0, qPrintable(err));
            QCOMPARE(p->readAllStandardOutput(), alone.out);
        }
    }

    // The server's notices reach stderr as dre's own lines, like its other messages.
    void serverNoticesCarryThePrefix()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        db.admin("create or replace function korva.permissao_empresa(codigo_empresa numeric) returns integer"
                 " language plpgsql as $$ begin raise notice 'aviso do servidor'; return 1; end $$");
        const Run ok = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                            "--json", "-"});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QVERIFY2(ok.err.contains("dre: NOTICE:  aviso do servidor"), qPrintable(ok.err));
        QVERIFY2(allPrefixed(ok.err), qPrintable(ok.err));
    }

    // The memo's reading of a company code, as the form takes it.
    void memoCompanyCode_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("code"); // -1: refused, 0: skipped
        QTest::newRow("blank") << "  " << 0.0;
        QTest::newRow("plain") << " 12 " << 12.0;
        QTest::newRow("grouped") << "1.000" << 1000.0;
        QTest::newRow("decimal") << "1,5" << 1.5;
        QTest::newRow("not a number") << "abc" << -1.0;
        QTest::newRow("nan") << "nan" << -1.0;
        QTest::newRow("inf") << "inf" << -1.0;
        QTest::newRow("beyond the range") << "1" + QString(400, u'0') << -1.0;
    }
    void memoCompanyCode()
    {
        QFETCH(QString, line);
        QFETCH(double, code);
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        if (code < 0) {
            QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, companyCode(line, brazil));
            return;
        }
        const std::optional<double> read = companyCode(line, brazil);
        QCOMPARE(read.has_value(), code != 0);
        if (read)
            QCOMPARE(*read, code);
    }

    // A value in the JSON by its column's type: numeric as the server's exact text, no NaN or
    // infinity (JSON has none: null), and the whole text a reader takes.
    void jsonValues_data()
    {
        QTest::addColumn<QMetaType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("written");
        const QMetaType number = QMetaType::fromType<double>();
        QTest::newRow("numeric text kept") << number << QVariant(QStringLiteral("-1207074802900.7552")) << QByteArray("-1207074802900.7552");
        QTest::newRow("numeric NaN") << number << QVariant(QStringLiteral("NaN")) << QByteArray("null");
        QTest::newRow("numeric -Infinity") << number << QVariant(QStringLiteral("-Infinity")) << QByteArray("null");
        QTest::newRow("double NaN") << number << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray("null");
        QTest::newRow("double infinity") << number << QVariant(std::numeric_limits<double>::infinity()) << QByteArray("null");
        QTest::newRow("double") << number << QVariant(0.1) << QByteArray("0.1");
        QTest::newRow("NULL") << number << QVariant(number) << QByteArray("null");
        QTest::newRow("text") << QMetaType::fromType<QString>() << QVariant(QStringLiteral("a\"b\n")) << QByteArray("\"a\\\"b\\n\"");
    }
    void jsonValues()
    {
        QFETCH(QMetaType, type);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, written);
        DatasetTable table;
        table.columns << QStringLiteral("valor");
        table.types << type;
        table.rows << QList<QVariant>{value};
        const QByteArray json = module::reports::income_statement::datasetsToJson({qMakePair(QStringLiteral("Qr"), &table)});
        QVERIFY2(json.contains(QByteArray("{\"VALOR\": " + written + "}")), json.constData());
        QJsonParseError error;
        QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void stockLocationPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("locations");
        QTest::newRow("blank before a piece, not a number") << "3, 7,x" << QList<int>{3, 7, -1};
        QTest::newRow("empty text") << "" << QList<int>{};
        QTest::newRow("empty piece") << "11,,12" << QList<int>{11, -1, 12};
        QTest::newRow("blanks do not separate") << "1 2" << QList<int>{-1};
    }
    void stockLocationPieces()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, locations);
        QCOMPARE(stockLocations(text), locations);
    }

    // The lists a run binds: blank lines skipped, a code listed twice kept twice (it filters the
    // same), each company's locations read from its parameters; nothing is written on the server.
    void runLists()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.handle());
        DreDatasets datasets;
        auto sorted = [](const QString &array) {
            QList<int> out;
            for (const QString &code : array.mid(1, array.size() - 2).split(u',', Qt::SkipEmptyParts))
                out << code.toInt();
            std::sort(out.begin(), out.end());
            return out;
        };
        datasets.setCompanies({"1", "  ", "", "1", "3"});
        QCOMPARE(sorted(datasets.companiesArray()), (QList<int>{1, 1, 3}));
        datasets.readStockLocations(); // a company listed twice reads its locations once
        QCOMPARE(sorted(datasets.stockLocationsArray()), (QList<int>{-1, -1, 3, 7, 11, 12}));

        // A line that is not a number: no list is left for a statement to read.
        QVERIFY_THROWS_EXCEPTION(platform::app::ConversionError, datasets.setCompanies({"2", "abc", "3"}));
        QCOMPARE(datasets.companiesArray(), QStringLiteral("{}"));
        QCOMPARE(datasets.stockLocationsArray(), QStringLiteral("{}"));
        QCOMPARE(db.adminValue("select count(*) from korva.clausula_in_sessao").toInt(), 0);
    }

    void statementWorkbook_data()
    {
        QTest::addColumn<bool>("costObjects");
        QTest::newRow("without cost objects") << false;
        QTest::newRow("by cost object") << true;
    }

    // --xlsx writes the statement the JSON holds: every amount a number equal to the JSON's to
    // the cent, codes as text, the cost-object columns only when asked for.
    void statementWorkbook()
    {
        QFETCH(bool, costObjects);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        QTemporaryDir dir;
        const QString json = dir.filePath("dre.json");
        const QString xlsx = dir.filePath("dre.xlsx");
        QStringList args{"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                         "--json", json, "--xlsx", xlsx};
        if (costObjects)
            args << "--cost-objects";
        const Run ok = dre(args);
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const tests::XlsxReadBack r(xlsx);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString statement = QStringLiteral("Demonstrativo");
        const QString families = QString::fromUtf8("Família e Grupo");
        const QString expenses = QStringLiteral("Despesas");
        QCOMPARE(r.sheetNames(), (QStringList{statement, families, expenses}));
        QCOMPARE(r.cell(statement, 1, 1).value.toString(), QStringLiteral("( 01) Empresa Um Ltda"));
        QCOMPARE(r.cell(statement, 2, 1).value.toString(), QStringLiteral("01/03/2026 a 31/03/2026"));
        QCOMPARE(r.cell(statement, 3, 1).type, QStringLiteral("d"));

        const auto source = [&](StatementSource s) {
            return root.value(s == StatementSource::Expenses    ? "Qr_DespesaContabil"
                              : s == StatementSource::NetProfit ? "Qr_LucroLiquido"
                                                                : "Qr_LucroBrutoAtualizado")
                .toArray().at(0).toObject();
        };
        int row = 7;
        int amounts = 0;
        for (const StatementLineSpec &spec : statementLineSpecs()) {
            QCOMPARE(r.cell(statement, row, 1).value.toString(), spec.caption);
            QCOMPARE(r.cell(statement, row, 2).value.toString(), signMarker(spec.sign));
            const tests::XlsxCell amount = r.cell(statement, row, 3);
            const QJsonValue expected = spec.field.isEmpty() ? QJsonValue() : source(spec.source).value(spec.field);
            if (expected.isNull() || expected.isUndefined()) {
                QVERIFY2(amount.type.isEmpty(), qPrintable(spec.caption));
            } else {
                QCOMPARE(amount.type, QStringLiteral("n"));
                QCOMPARE(amount.format, QStringLiteral("#,##0.00"));
                QVERIFY2(qAbs(amount.value.toDouble() - expected.toDouble()) < 0.005, qPrintable(spec.caption));
                ++amounts;
            }
            ++row;
        }
        QVERIFY(amounts >= 10);
        QCOMPARE(r.cell(statement, 7 + 2, 3).value.toDouble(), 1000.0); // RECEITA LIQUIDA

        const QJsonArray expenseRows = root.value("Qr_DespesaContabil").toArray();
        // The rows, cost object 1's subtotal after its two rows when broken down by it, the TOTAL.
        QCOMPARE(r.rowCount(expenses), expenseRows.size() + (costObjects ? 3 : 2));
        const int offset = costObjects ? 2 : 0;
        const int label = 1; // the first name column: the cost object's, or the account's
        QCOMPARE(r.cell(expenses, 0, 0).value.toString(), costObjects ? QString::fromUtf8("Código") : QString::fromUtf8("Código"));
        QCOMPARE(r.cell(expenses, 0, 1).value.toString(),
                 costObjects ? QStringLiteral("Objeto de Custo") : QString::fromUtf8("Conta Contábil"));
        int sheetRow = 1;
        for (int i = 0; i < expenseRows.size(); ++i, ++sheetRow) {
            if (r.cell(expenses, sheetRow, label).value.toString() == u"Subtotal") {
                QVERIFY(costObjects);
                QCOMPARE(r.cell(expenses, sheetRow, offset + 4).cached.toDouble(), -350.0);
                ++sheetRow;
            }
            const QJsonObject e = expenseRows.at(i).toObject();
            const tests::XlsxCell code = r.cell(expenses, sheetRow, offset);
            QCOMPARE(code.type, QStringLiteral("s"));
            QCOMPARE(code.value.toString(), e.value("CODIGO_EMPENHO").toVariant().toString());
            for (const auto &[column, field] : {std::pair{2, "CREDITO"}, {3, "DEBITO"}, {4, "SALDO"}}) {
                const QJsonValue v = e.value(field);
                const tests::XlsxCell c = r.cell(expenses, sheetRow, offset + column);
                if (v.isNull())
                    QVERIFY(c.type.isEmpty());
                else
                    QVERIFY2(c.type == u"n" && qAbs(c.value.toDouble() - v.toDouble()) < 0.005, field);
            }
        }
        // The TOTAL's balance is the statement's total of expenses.
        QCOMPARE(r.cell(expenses, sheetRow, label).value.toString(), QStringLiteral("TOTAL"));
        const tests::XlsxCell total = r.cell(expenses, sheetRow, offset + 4);
        QCOMPARE(total.type, QStringLiteral("f"));
        QCOMPARE(total.cached.toDouble(), expenseRows.at(0).toObject().value("VALOR_TOTAL").toDouble());
        const QJsonArray familyRows = root.value("Qr_Relatorio").toArray();
        QCOMPARE(r.rowCount(families), familyRows.size() + 2);
        QCOMPARE(r.cell(families, 1, 2).value.toString(), familyRows.at(0).toObject().value("NOME_GRUPO").toString());
        QCOMPARE(r.cell(families, 1, 5).value.toDouble(), familyRows.at(0).toObject().value("VALOR_ESTOQUE_INICIAL").toDouble());
        QCOMPARE(r.cell(families, familyRows.size() + 1, 2).value.toString(), QStringLiteral("TOTAL"));
        QCOMPARE(r.cell(families, familyRows.size() + 1, 11).cached.toDouble(), 1000.0); // sales

        const Run unwritable = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                                    "--xlsx", dir.filePath("nao/existe.xlsx")});
        QCOMPARE(unwritable.code, 2); // refused before the database is touched
        QCOMPARE(unwritable.err.count(u'\n'), 1);
    }

    // LibreOffice, another reader, sees the same figures: its CSV of the statement sheet.
    void statementWorkbookInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        tests::statement::smallFixture(db);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("dre.xlsx");
        const Run ok = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                            "--cost-objects", "--xlsx", xlsx});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QProcess lo;
        lo.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("perfil"), "--headless", "--convert-to", "csv",
                           "--outdir", dir.path(), xlsx});
        QVERIFY(lo.waitForFinished(180000));
        QFile csv(dir.filePath("dre.csv"));
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(lo.readAllStandardError())));
        // Section, caption, sign, amount: the amount as LibreOffice writes it (unquoted, or quoted
        // with thousands separators when it keeps the cell's display format).
        QMap<QString, double> amounts;
        for (const QByteArray &line : csv.readAll().split('\n')) {
            const QStringList cells = QString::fromUtf8(line).split(u',');
            if (cells.size() < 4 || cells[3].isEmpty())
                continue;
            QString amount = cells.mid(3).join(QString());
            amount.remove(u'"');
            bool ok = false;
            const double value = amount.toDouble(&ok);
            if (ok)
                amounts.insert(cells[1], value);
        }
        QCOMPARE(amounts.value("Receitas de Vendas"), 1000.0);
        QCOMPARE(amounts.value("TOTAL DESPESAS"), -250.0);
        QCOMPARE(amounts.value("LUCRO LIQUIDO"), 750.0);
        QCOMPARE(amounts.value("% sobre Faturamento"), 75.0);
        QVERIFY(!amounts.contains("(Conforme demonstrativo de despesas)"));
    }

    // The session ends while the report is printed, just as the company logo is read: exit 1
    // with the server's reason and nothing put in place (no PDF without figures).
    void sessionLostWhilePrinting()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        tests::statement::endSessionWhenTheLogoIsRead(db);
        QTemporaryDir dir;
        const Run r = dre({"--db", db.conninfo(), "--companies", "1,2", "--from", "01/03/2026", "--to", "31/03/2026",
                           "--json", dir.filePath("a.json"), "--pdf", dir.filePath("a.pdf")});
        QVERIFY2(r.code == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(QStringLiteral("terminat")), qPrintable(r.err));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // A table another session holds locked: the wait ends after the bound set for it, with a
    // message naming the table; nothing is written.
    void lockWaitEndsNamingTheTable()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        const CompaniesLocked locked(db);
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_DRE_LOCK_TIMEOUT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(kDre, {"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                       "--json", dir.filePath("a.json")});
        const bool finished = p.waitForFinished(30000);
        if (!finished)
            p.kill();
        QVERIFY2(finished, "dre waited for the lock without end");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("korva_fis.empresa (AccessExclusiveLock")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("bloqueio")), qPrintable(err));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // SIGINT or SIGTERM while dre waits for the server: the statement is cancelled on the server
    // (its session no longer waits there) and dre exits 1.
    void interruptCancelsTheServerStatement_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void interruptCancelsTheServerStatement()
    {
        QFETCH(int, signal);
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        const CompaniesLocked locked(db);
        const auto waiting = [&db] {
            // Databases cloned from one template share their tables' numbers: this one's only.
            return db.adminValue("select count(*) from pg_locks where not granted"
                                 " and relation = 'korva_fis.empresa'::regclass"
                                 " and database = (select oid from pg_database where datname = current_database())").toInt();
        };
        QTemporaryDir dir;
        QProcess p;
        p.start(kDre, {"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                       "--json", dir.filePath("a.json")});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(waiting() == 1, 30000);
        ::kill(pid_t(p.processId()), signal);
        const bool finished = p.waitForFinished(20000);
        if (!finished)
            p.kill();
        QVERIFY2(finished, "dre went on after the signal");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, "the signal ended dre without its cancel");
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("cancelad")), qPrintable(err));
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), 0, 5000);
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // A list of 100.000 rows through the batch front end: every row written, the total the
    // statement's figure to the cent, within the run's time limit (a step quadratic in the rows
    // would not end in it).
    void explainAHundredThousandRows()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')");
        db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1)");
        // loose sales titles of 0,01 to 1.000,00 through March
        db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor)"
                 " select 1, 'F', date '2026-03-01' + k % 31, (k % 100000) / 100.0 + 0.01 from generate_series(1, 100000) k");
        const QString expected = db.adminValue("select sum(valor)::text from korva_fin.titulo_receber").toString();
        QTemporaryDir dir;
        const QString json = dir.filePath("e.json");
        const Run run = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026",
                             "--explain", "GRUPO:AVULSOS:VENDA_VALOR", "--json", json});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QByteArray bytes = readFile(json);
        QVERIFY2(bytes.contains(QByteArray("\"total\": " + expected.toLatin1() + ",\n")), bytes.left(300).constData());
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(o.value("target").toString(), QStringLiteral("GRUPO:AVULSOS:VENDA_VALOR"));
        QCOMPARE(o.value("amount").toString(), QStringLiteral("VALOR_PARTE"));
        const QJsonArray rows = o.value("rows").toArray();
        QCOMPARE(rows.size(), 100000);
        const int amount = int(o.value("columns").toArray().toVariantList().indexOf(QStringLiteral("VALOR_PARTE")));
        QVERIFY(amount >= 0);
        qint64 cents = 0;
        for (const QJsonValue &row : rows)
            cents += qRound64(row.toArray().at(amount).toDouble() * 100);
        QCOMPARE(cents, qRound64(expected.toDouble() * 100));
    }

    void batchRun()
    {
        tests::TestDatabase db;
        REQUIRE_DATABASE(db);
        fixture(db);
        QTemporaryDir dir;
        const QString json = dir.filePath("dre.json");
        const Run ok = dre({"--db", db.conninfo(), "--companies", "1,2", "--from", "01/03/2026", "--to", "2026-03-31",
                            "--json", json});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.keys(),
                 (QStringList{"Qr_DespesaContabil", "Qr_LucroBrutoAtualizado", "Qr_LucroLiquido", "Qr_Relatorio", "statement"}));
        const QJsonArray rel = root.value("Qr_Relatorio").toArray();
        QCOMPARE(rel.size(), 1);
        const QJsonObject avulsos = rel.at(0).toObject();
        QCOMPARE(avulsos.value("NOME_GRUPO").toString(), QStringLiteral("TITULOS AVULSOS"));
        QVERIFY(avulsos.value("CODIGO_FAMILIA").isNull());
        QCOMPARE(avulsos.value("VENDA_VALOR").toDouble(), 1235.0);
        QCOMPARE(avulsos.value("RECEITAS_VENDAS").toDouble(), 1235.0);
        QVERIFY(avulsos.value("VENDA_QUANTIDADE").isNull());
        QCOMPARE(root.value("Qr_DespesaContabil").toArray().size(), 0);
        const QJsonObject bruto = root.value("Qr_LucroBrutoAtualizado").toArray().at(0).toObject();
        QCOMPARE(bruto.value("RECEITA_LIQUIDA").toDouble(), 1235.0);
        QVERIFY(bruto.value("DEVOLUCAO_VENDAS").isNull());
        const QJsonObject liquido = root.value("Qr_LucroLiquido").toArray().at(0).toObject();
        QCOMPARE(liquido.value("LUCRO_LIQUIDO").toDouble(), 1235.0);
        QCOMPARE(liquido.value("PERC_SOBRE_FATURAMENTO").toDouble(), 100.0);

        const Run none = dre({"--db", db.conninfo(), "--companies", "3", "--from", "01/03/2026", "--to", "31/03/2026", "--json", "-"});
        QCOMPARE(none.code, 3);
        QVERIFY(none.err.contains(QString::fromUtf8("Não há dados para a Impressão do Relatório")));
        QVERIFY(none.out.isEmpty());

        const Run bad = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--json", "-"});
        QCOMPARE(bad.code, 2);
        QCOMPARE(bad.err.count(u'\n'), 1);

        db.admin("revoke select on korva_fin.titulo_receber from korva_user, korva_leitura");
        const Run denied = dre({"--db", db.conninfo(), "--companies", "1", "--from", "01/03/2026", "--to", "31/03/2026", "--json", "-"});
        QCOMPARE(denied.code, 1);
        QVERIFY2(denied.err.contains("permission denied"), qPrintable(denied.err));
    }
};

QTEST_MAIN(tst_Dre)
#include "tst_dre.moc"
