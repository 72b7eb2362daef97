// What a figure sums, as the preview opens it: the statement of the scale-1 year (all five
// companies) read once, then, for each kind of figure, the list read by readComposition on the
// report's session, medians of several reads (the first read of each list included in the runs).
// Prints the target, the rows and the milliseconds, then the single-period statement's own time
// (median of as many runs) and the slowest list's share of it:
//     composition slowest/statement ratio: X
//
//     bench_composition [CONNINFO] [RUNS] [TARGET...]
//
// TARGETs, when given, read those lists alone (as dre --explain names them) instead of the usual set.
// CONNINFO defaults to the scale-1 database "korva_bench" of the project's cluster (built by
// bench/datasets/run.sh).
#include "module/data/tdatamodule_library.h"
#include "module/reports/income_statement/statement/compositionreader.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace module::reports::income_statement;

namespace {
QString defaultConnInfo()
{
    QString host = qEnvironmentVariable("KORVA_PGHOST");
    if (host.isEmpty()) {
        const QString root = QStringLiteral(KORVA_SOURCE_DIR);
        host = root + QStringLiteral("/var/run");
        if (!QDir(host).exists()) {
            const QByteArray md5 = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Md5).toHex();
            host = QStringLiteral("/var/tmp/korva-%1/run").arg(QString::fromLatin1(md5.left(12)));
        }
    }
    const QString port = qEnvironmentVariable("KORVA_PGPORT", QStringLiteral("54329"));
    return QStringLiteral("host=%1 port=%2 dbname=korva_bench user=korva").arg(host, port);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString conninfo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultConnInfo();
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QSqlDatabase db = platform::db::addDatabaseFromConnInfo(QStringLiteral("bench"), conninfo);
    if (!db.open()) {
        std::printf("sem banco para o benchmark (%s): %s\n", qPrintable(conninfo), qPrintable(db.lastError().text()));
        return 0;
    }
    try {
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.driver());
        const QString password = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
        module::data::prepareHostSession(connection, password, 1);
        connection.setAfterConnect([password](platform::db::Connection &c) { module::data::prepareSuiteSession(c, password, 1); });
        DreDatasets datasets;
        const DreParametros p{{"1", "2", "3", "4", "5"}, QDate(2026, 1, 1), QDate(2026, 12, 31), true};
        std::optional<IncomeStatement> statement;
        std::vector<double> statementMs;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            statement = runIncomeStatement(datasets, p, {});
            statementMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        if (!statement) {
            std::printf("sem dados\n");
            return 1;
        }
        QStringList targets{"GRUPO:1/1:VALOR_ESTOQUE_INICIAL", "GRUPO:1/1:VALOR_ESTOQUE_FINAL", "GRUPO:1/1:COMPRA_VALOR",
                            "GRUPO:1/1:VENDA_VALOR", "GRUPO:7/3:VENDA_PESO", "GRUPO:AVULSOS:VENDA_VALOR"};
        for (const QString &field : explainLineFields())
            targets << field;
        for (const ExpenseBalance &b : statement->expenseBalances().mid(0, 3))
            targets << (b.codigoObjetoCusto.isNull() ? QStringLiteral("CONTA:%1").arg(b.codigoEmpenho.toString())
                                                     : QStringLiteral("CONTA:%1:%2").arg(b.codigoEmpenho.toString(),
                                                                                         b.codigoObjetoCusto.toString()));
        if (argc > 3) {
            targets.clear();
            for (int i = 3; i < argc; ++i)
                targets << QString::fromLocal8Bit(argv[i]);
        }
        std::printf("%-36s %8s %10s\n", "alvo", "linhas", "ms");
        double slowest = 0;
        QString slowestTarget;
        for (const QString &text : targets) {
            const std::optional<ExplainTarget> target = parseExplainTarget(text);
            if (!target) {
                std::printf("alvo desconhecido: %s\n", qPrintable(text));
                return 1;
            }
            std::vector<double> ms;
            qsizetype rows = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                const Composition c = readComposition(datasets, p, *statement, *target);
                // what the window waits for: the list read, not yet its memory given back
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                rows = c.rows.size();
            }
            std::printf("%-36s %8lld %10.1f\n", qPrintable(text), qlonglong(rows), median(ms));
            if (median(ms) > slowest) {
                slowest = median(ms);
                slowestTarget = text;
            }
        }
        const double statementMedian = median(statementMs);
        std::printf("statement (single period): %.1f ms; slowest list: %s, %.1f ms\n", statementMedian,
                    qPrintable(slowestTarget), slowest);
        std::printf("composition slowest/statement ratio: %.2f\n", statementMedian > 0 ? slowest / statementMedian : 0.0);
    } catch (const std::exception &e) {
        std::printf("falha: %s\n", e.what());
        return 1;
    }
    return 0;
}
