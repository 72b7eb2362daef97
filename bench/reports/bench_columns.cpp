// Several columns against one period: the run flow (datasets read into the statement) over the
// scale-1 year, companies 1 to 5, for a single period, month by month and against the year
// before, on one report's sessions kept from run to run as the form keeps them. Medians of
// several rounds, each round running every mode once in turn, so a drifting machine weighs on
// all alike. Prints the two ratios on lines of their own; the goals are months <= 2x the single
// period (aim 1,5x) and the year before <= 2,2x.
// Then what the stock routines cost: the stock arm alone with the 2 dates of one period and with
// the 13 of a year month by month, the cost per date, and the rest of a serial run (one session)
// against the single period's rest.
//
//     bench_columns [CONNINFO] [RUNS]
//
// CONNINFO defaults to the scale-1 database "korva_bench" of the project's cluster (built by
// bench/datasets/run.sh).
#include "module/data/tdatamodule_library.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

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
    if (v.empty())
        return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 12, 31);

DreParametros parameters(ColumnMode mode)
{
    return {{"1", "2", "3", "4", "5"}, kFrom, kTo, false, mode, {}};
}

double runMs(DreDatasets &datasets, ColumnMode mode)
{
    QElapsedTimer t;
    t.start();
    if (!runIncomeStatement(datasets, parameters(mode), {}))
        throw platform::app::Failure(QStringLiteral("sem dados para o período"));
    return t.nsecsElapsed() / 1e6;
}

// The stock routines asked at every date the columns of a mode need, in one statement on one session.
double stockArmMs(ColumnMode mode)
{
    QStringList datas;
    for (const QDate &d : stockDates(statementColumns(mode, kFrom, kTo)))
        datas << d.toString(Qt::ISODate);
    platform::db::Query q;
    q.setSql(statementText(QStringLiteral(":/income_statement/sql/qr_relatorio_estoques_colunas.sql")));
    q.bind(QStringLiteral("datas"), QStringLiteral("{%1}").arg(datas.join(u',')));
    QElapsedTimer t;
    t.start();
    q.open();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    const QString conninfo = args.size() > 1 ? args.at(1) : defaultConnInfo();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;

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

        const ColumnMode modes[] = {ColumnMode::Period, ColumnMode::Months, ColumnMode::PreviousYear};
        DreDatasets datasets;
        // Every session's first statements are paid once, as a form's first run pays them.
        for (ColumnMode mode : modes)
            runMs(datasets, mode);
        std::vector<double> times[3];
        for (int r = 0; r < runs; ++r)
            for (int m = 0; m < 3; ++m)
                times[m].push_back(runMs(datasets, modes[m]));
        const double period = median(times[0]);
        const double months = median(times[1]);
        const double previousYear = median(times[2]);
        std::printf("medianas de %d rodadas, %d sessões, empresas 1..5, 01/01/2026 a 31/12/2026 (ms)\n", runs,
                    datasets.sessions());
        std::printf("  período                 %8.0f\n", period);
        std::printf("  mês a mês (13 colunas)  %8.0f\n", months);
        std::printf("  ano anterior (2)        %8.0f\n", previousYear);
        std::printf("months/period ratio: %.2f\n", months / period);
        std::printf("previous-year/period ratio: %.2f\n", previousYear / period);
        std::printf("  metas: mês a mês <= 2x (alvo 1,5x), ano anterior <= 2,2x\n");

        // What the stock routines cost, and the rest of a run on one session.
        DreDatasets serial;
        serial.setSessions(1);
        std::vector<double> serialTimes[2], stock[2];
        for (int r = 0; r < runs; ++r) {
            for (int m = 0; m < 2; ++m) {
                serialTimes[m].push_back(runMs(serial, modes[m]));
                stock[m].push_back(stockArmMs(modes[m]));
            }
        }
        const int dates[2] = {int(stockDates(statementColumns(modes[0], kFrom, kTo)).size()),
                              int(stockDates(statementColumns(modes[1], kFrom, kTo)).size())};
        const double perDate = (median(stock[1]) - median(stock[0])) / (dates[1] - dates[0]);
        std::printf("rotinas de estoque (braço de estoques sozinho, numa sessão)\n");
        std::printf("  %2d datas %8.0f ms;  %2d datas %8.0f ms;  %.1f ms por data\n", dates[0], median(stock[0]), dates[1],
                    median(stock[1]), perDate);
        const double restPeriod = median(serialTimes[0]) - median(stock[0]);
        const double restMonths = median(serialTimes[1]) - median(stock[1]);
        std::printf("execução numa sessão: período %.0f ms, mês a mês %.0f ms; sem o braço de estoques %.0f e %.0f ms "
                    "= %.2fx (meta <= 1,3x quando as rotinas sozinhas passam de 2x)\n",
                    median(serialTimes[0]), median(serialTimes[1]), restPeriod, restMonths, restMonths / restPeriod);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
