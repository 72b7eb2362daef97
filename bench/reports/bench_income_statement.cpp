// The income statement report on a large database, run as the form runs it (the one run flow,
// then the layout bound to the statement): time to the first page (as the preview shows it)
// against the datasets' time, time to the whole PDF, pages, file size and peak memory. Prints
// figures only; the goal is the first page within 1,15x the datasets' time.
//
//     bench_income_statement [CONNINFO] [RUNS]
//
// CONNINFO defaults to the scale-1 database "korva_bench" of the project's cluster (built by
// bench/datasets/run.sh, or by ./run db create korva_bench + ./run db demo korva_bench --scale 1);
// the period is the year 2026, companies 1 to 5.
#include "bench/support/processmemory.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/data/tdatamodule_library.h"
#include "platform/db/connection.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

using namespace module::reports::income_statement;
namespace report = platform::report;

namespace {

// Stands where the preview window does: notes when page 1 is complete (page 2 begun).
class FirstPageClock : public report::ScreenTarget
{
public:
    QElapsedTimer timer;
    double firstPageMs = -1;
    void generationStarted() override { firstPageMs = -1; timer.start(); }
    void pageGenerated(int page) override
    {
        if (page == 2 && firstPageMs < 0)
            firstPageMs = timer.nsecsElapsed() / 1e6;
    }
    void setDocument(std::shared_ptr<const report::Document>) override
    {
        if (firstPageMs < 0)
            firstPageMs = timer.nsecsElapsed() / 1e6;
    }
    void reportDestroyed() override {}
};

// The project cluster's socket folder, found the way db/cluster/lib.sh places it.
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
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    const QString conninfo = args.size() > 1 ? args.at(1) : defaultConnInfo();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 3;

    QSqlDatabase db = platform::db::addDatabaseFromConnInfo(QStringLiteral("bench"), conninfo);
    if (!db.open()) {
        // No benchmark database is no failure of the benchmark run: say so and let the others go on.
        std::printf("sem banco para o benchmark (%s): %s\n", qPrintable(conninfo), qPrintable(db.lastError().text()));
        return 0;
    }
    // The session as a host hands it over: the suite's role (after its password check), the
    // national-language settings and a current company, prepared as the module prepares its own.
    try {
        platform::db::Connection host(QStringLiteral("bench-host"));
        host.adopt(db.driver());
        module::data::prepareHostSession(host, qEnvironmentVariable("KORVA_ROLE_PASSWORD"), 1);
    } catch (const std::exception &e) {
        std::printf("sessão do benchmark não preparada: %s\n", e.what());
        return 0;
    }

    try {
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.driver());
        // The sessions the report opens beside the host's are prepared as the module prepares
        // its own.
        connection.setAfterConnect([](platform::db::Connection &c) {
            module::data::prepareSuiteSession(c, qEnvironmentVariable("KORVA_ROLE_PASSWORD"), 1);
        });
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("demonstrativo.pdf"));
        const DreParametros p{{"1", "2", "3", "4", "5"}, QDate(2026, 1, 1), QDate(2026, 12, 31), false};

        std::vector<double> queries, firstPage, firstPageTotal, wholePdf;
        int pages = 0, rows = 0, expenseRows = 0;
        qint64 bytes = 0;
        for (int i = 0; i < runs; ++i) {
            // One report run as the form makes it: datasets read into the statement, the layout
            // bound to it, then the output.
            QElapsedTimer t;
            t.start();
            DreDatasets datasets;
            const std::optional<IncomeStatement> statement = runIncomeStatement(
                datasets, p, {QStringLiteral("( 01) Empresa"), QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"),
                              false, QDateTime::currentDateTime()});
            if (!statement) {
                std::fprintf(stderr, "sem dados para o período\n");
                return 3;
            }
            const double queryMs = t.nsecsElapsed() / 1e6;
            rows = datasets.Qr_Relatorio.rowCount();
            expenseRows = datasets.Qr_DespesaContabil.rowCount();

            DreReportLayout layout;
            layout.bind(*statement);
            report::Report &r = layout.report();

            FirstPageClock clock;
            r.setScreen(&clock);
            r.setDevice(report::Device::Screen);
            r.print();
            r.setScreen(nullptr);

            QElapsedTimer w;
            w.start();
            r.setDevice(report::Device::PDFFile);
            r.setOutputFileName(pdf);
            r.setShowPrintDialog(false);
            r.print();
            const double pdfMs = w.nsecsElapsed() / 1e6;

            queries.push_back(queryMs);
            firstPage.push_back(clock.firstPageMs);
            firstPageTotal.push_back(queryMs + clock.firstPageMs);
            wholePdf.push_back(pdfMs);
            pages = r.document()->pageCount();
            bytes = QFileInfo(pdf).size();
            std::printf("execução %d: consultas %.0f ms, primeira página %.0f ms (%.0f ms com as consultas), "
                        "PDF inteiro %.0f ms (%.0f ms com as consultas)\n",
                        i + 1, queryMs, clock.firstPageMs, queryMs + clock.firstPageMs, pdfMs, queryMs + pdfMs);
        }
        std::printf("empresas 1..5, 01/01/2026 a 31/12/2026: %d grupos, %d linhas de despesa\n", rows, expenseRows);
        std::printf("medianas de %d execuções: consultas %.0f ms; primeira página %.0f ms (%.0f ms com as consultas); "
                    "PDF inteiro %.0f ms (%.0f ms com as consultas)\n",
                    runs, median(queries), median(firstPage), median(firstPageTotal), median(wholePdf),
                    median(queries) + median(wholePdf));
        std::printf("do botão à primeira página: %.2fx o tempo dos conjuntos (meta <= 1,15x)\n",
                    median(firstPageTotal) / median(queries));
        std::printf("%d páginas, %lld bytes, pico de memória (VmHWM) %ld kB\n", pages, bytes, bench::statusKb("VmHWM:"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
