// Time from loading the module to the end of DBSync, as the host program sees it.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

// Times repeated loads of a module against one open database session and prints median, fastest
// and slowest round. One driver is used throughout: the session takes its role first, then every
// round passes that same driver to the module's DBSync. Loading, resolving and DBSync are timed;
// LibExit and the unload follow outside the measurement.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: bench_dbsync LIBDRE.SO CONNINFO [RUNS]\n");
        return 2;
    }
    const QString module = args.at(1);
    const int runs = args.size() > 3 ? args.at(3).toInt() : 15;

    QSqlDatabase db = platform::db::addDatabaseFromConnInfo(QStringLiteral("host"), args.at(2));
    if (!db.open()) {
        std::fprintf(stderr, "sem conexão\n");
        return 1;
    }
    try {
        // The host's session holds the suite's role, taken in the transaction in which the server
        // checked its password.
        platform::db::Connection host(QStringLiteral("bench-host"));
        host.adopt(db.driver());
        platform::db::Query q(host.databaseName());
        q.setSql(QStringLiteral("begin"));
        q.exec();
        q.setSql(QStringLiteral("select korva.verifica_senha_papel('korva_user', :senha)"));
        q.bind(QStringLiteral("senha"), qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
        q.exec();
        // A plain SET ROLE made inside a transaction outlives its commit, so the role still
        // applies to the inserts and DBSync calls in the loop; a rollback would undo it.
        q.setSql(QStringLiteral("set role korva_user"));
        q.exec();
        q.setSql(QStringLiteral("commit"));
        q.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QSqlQuery q(db);
        // Written before the timer starts, so the cost of the insert stays out of the figure.
        q.exec(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values "
                              "('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
        QElapsedTimer timer;
        timer.start();
        QLibrary library(module);
        if (!library.load()) {
            std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
            return 1;
        }
        auto dbSync = reinterpret_cast<void (*)(void *, void *, void *)>(library.resolve("DBSync"));
        dbSync(nullptr, db.driver(), nullptr);
        // Read before LibExit and unload, so teardown is not counted; nanoseconds over 1e6 give
        // milliseconds.
        ms.push_back(timer.nsecsElapsed() / 1e6);
        reinterpret_cast<void (*)()>(library.resolve("LibExit"))();
        library.unload();
    }
    std::sort(ms.begin(), ms.end());
    // After sorting, the element at size / 2 is the median: index 7 of the default 15 rounds.
    std::printf("dlopen -> fim do DBSync: mediana %.2f ms, mínimo %.2f ms, máximo %.2f ms (%d execuções)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}
