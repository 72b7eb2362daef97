#pragma once

#include "module/reports/income_statement/statement/companyfilters.h"
#include "module/reports/income_statement/statement/statementanalysis.h"
#include "module/reports/income_statement/statement/statementcolumns.h"
#include "platform/app/failure.h"
#include "platform/db/query.h"

#include <QDate>
#include <QHash>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace module::reports::income_statement {

// The parameters of one income statement run, as the form's controls give them.
struct DreParametros
{
    QStringList linhasEmpresa;   // the company memo, one code per line
    QDate dataInicial;
    QDate dataFinal;
    bool quebrarObjetoCusto = false;
    ColumnMode columns = ColumnMode::Period;
    StatementAnalysis analysis = {};
    bool accumulated = false;    // months or quarters, each from the period's first day
};

// The columns a run of these parameters reads (statementColumns for its mode, dates, company
// codes and accumulation). A company line that is not a number throws as staging it would.
QList<StatementColumn> parametrosColumns(const DreParametros &p);

// A company list the run refuses before reading anything; the message names what to change.
class CompanyListRefused : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// A company on the list that the session's user may not see (or that does not exist).
class CompanyNotPermitted : public CompanyListRefused
{
public:
    using CompanyListRefused::CompanyListRefused;
};

// More codes than a run takes (maxCompanies()).
class CompanyListTooLong : public CompanyListRefused
{
public:
    using CompanyListRefused::CompanyListRefused;
};

// The most company codes one run takes, blank lines not counted and a repeated code counted
// each time it is given.
constexpr int maxCompanies() { return 5000; }
// Throws CompanyListTooLong when `count` codes are more than a run takes.
void refuseTooManyCompanies(qsizetype count);

// The datasets of the income statement and the steps that take the filters and open them,
// in order, each fed from the ones before. Shared by the report form and the batch front end.
class DreDatasets
{
public:
    DreDatasets();
    ~DreDatasets();
    DreDatasets(const DreDatasets &) = delete;
    DreDatasets &operator=(const DreDatasets &) = delete;

    platform::db::Query Q_ParamEmpresa;
    platform::db::Query Qr_Relatorio;
    platform::db::Query Qr_DespesaContabil;
    platform::db::Query Qr_LucroBrutoAtualizado;
    platform::db::Query Qr_LucroLiquido;

    // Takes the companies of the run, kept by the datasets and bound to every statement as one
    // array; nothing is written on the server. A non-blank line that is not a number stops here
    // with a conversion error. More codes than maxCompanies() stop the run with
    // CompanyListTooLong before anything reaches the server. A company the user may not see
    // stops the run with CompanyNotPermitted naming the first few of them and how many. After
    // any refusal the datasets hold no company.
    void setCompanies(const QStringList &linhasEmpresa);
    // Reads the stock locations of the companies taken, kept as the second bound array.
    void readStockLocations();
    // Binds the two lists (empresas, almoxarifados) to a statement of the run, as integer arrays
    // in the server's notation.
    void bindLists(platform::db::Query &q) const;
    QString companiesArray() const { return m_companies; }
    QString stockLocationsArray() const { return m_stockLocations; }
    // Reads the stock, purchase and sales arms and meets them in the inventory, purchases and
    // sales query; false when it has no row.
    bool openRelatorio(const QDate &dataInicial, const QDate &dataFinal);
    void openDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto);
    // Reads the gross-profit blocks and adds the totals of the inventory query to them.
    void openLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal);
    void openLucroLiquido();

    // Runs all the steps; false when the inventory query is empty (the gross and net profit
    // datasets then keep the state of the previous run). The statements that need nothing of
    // each other (the three arms of the inventory query, the gross-profit blocks and the expense
    // statement) are read at once on as many sessions as allowed, each free session taking the
    // next, costliest first, all of them reading one snapshot of the database; the figures are
    // those of a run on the shared session alone, which is the path taken whenever no other
    // session can be opened, and of one instant even while the suite writes. A failure ends the
    // run with that one failure, the shared session back outside any transaction and every
    // session of the datasets' own closed.
    bool run(const DreParametros &p);

    // The statements of several columns side by side, each row with its column (numbered from 1
    // in the order of the columns): the family and group rows, the expense rows (with the place
    // of their account among all columns' accounts), and one gross and one net profit row per
    // column. Each column's rows are exactly those the four datasets above hold after a run of
    // that column's dates alone.
    platform::db::Query columnInventory;
    platform::db::Query columnExpenses;
    platform::db::Query columnGrossProfit;
    platform::db::Query columnNetProfit;

    // Reads the columns side by side in one pass, on the sessions and the one snapshot `run`
    // reads on: each statement reads every column's dates at once, sorting what it reads into the
    // columns. False when no column has a family and group row; the datasets of a single period
    // are not touched.
    bool runColumns(const DreParametros &p, const QList<StatementColumn> &columns);

    // Told, in Portuguese, the step a run enters as it enters it (checking the companies, reading
    // the statements, working out the profits), for whoever shows the run's progress.
    void setStepHandler(std::function<void(const QString &)> handler) { m_step = std::move(handler); }

    // Sessions a run may read on at once (1 = the shared one alone); from the module settings.
    int sessions() const { return m_sessions; }
    void setSessions(int sessions) { m_sessions = sessions < 1 ? 1 : sessions; }
    // Sessions of the datasets' own open now (kept between runs, so a later run does not pay a
    // new session's first statement again).
    int openWorkerSessions() const { return int(m_workers.size()); }
    // Runs between the shared session's export of its snapshot and the workers' first read of it
    // (tests put a concurrent writer or a failure there).
    void setAfterSnapshotExported(std::function<void()> hook) { m_afterSnapshotExported = std::move(hook); }

    QList<platform::db::Query *> datasets();

    // Up to when the latest run's data were replayed, when it read on a hot standby; unset when
    // it read on a primary.
    std::optional<QDateTime> replayedUntil() const { return m_replayedUntil; }

    // The session a run reads on, and the lists behind its figures after it: the shared one, or,
    // when the settings name a replica, a session of the datasets' own on that standby, as the
    // same user and prepared as the shared one is (opened on first need and kept; the host's
    // session stays where it is). Throws when the replica cannot be reached.
    QString session();
    // Reads statements that need nothing of each other side by side on the run's sessions, as
    // of one instant, as a run reads its own (one after another on the shared session when no
    // other session can be read on, and inside the transaction the host left open, if any).
    void readSideBySide(const QList<platform::db::Query *> &statements);
    // How many statements readSideBySide reads at once (opening the sessions it reads on).
    int sideBySide() { return int(readingSessions().size()); }

private:
    // Takes the lists and reads on the run's sessions, one snapshot, cleaning up after a failure.
    bool readOnSessions(const DreParametros &p, const std::function<bool(const QStringList &sessions)> &read);
    void refuseCompaniesNotPermitted(const QString &codes);
    // The codes of the memo's lines (setCompanies' refusals that need no server), and the server's
    // check of them; both leave the datasets without lists first.
    QList<double> readCompanyLines(const QStringList &linhasEmpresa);
    void takeCompanies(const QList<double> &codes);
    void bindParts(const DreParametros &p);
    void bindDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto);
    // The statements of a run that need nothing of each other, costliest first.
    QList<platform::db::Query *> independentStatements();
    bool meetRelatorio();
    void meetLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal);
    // Binds the statements of several columns, the stock arm split into at most as many parts as
    // there are sessions to read on; returns them all, costliest first.
    QList<platform::db::Query *> bindColumnParts(const DreParametros &p, const QList<StatementColumn> &columns,
                                                 int sessions);
    bool meetColumnInventory(const QList<StatementColumn> &columns);
    void meetColumnProfits(int columns);
    // The sessions to read on: the shared one, then those of the datasets' own, opened once and
    // kept; the shared one alone when no other session is allowed, the shared one is inside the
    // host's transaction, or no other can be opened.
    QStringList readingSessions();
    void beginSnapshot(const QStringList &sessions);
    // Whether the session is inside a transaction of the host's (or unknown): read in, not ended.
    static bool inHostTransaction(const QString &home);
    // Ends the transactions beginSnapshot began, the workers' first.
    void endSnapshot(const QStringList &sessions);
    void endAfterFailure(const QString &home, bool ownTransaction);
    // Binds every statement of the datasets to `home`, before a run reads anything.
    void readOn(const QString &home);

    // The parts the inventory and gross-profit queries are met from.
    platform::db::Query m_stockArm;
    platform::db::Query m_purchasesArm;
    platform::db::Query m_salesArm;
    platform::db::Query m_grossProfitBlocks;
    // The parts of the stock arm the latest run of several columns read, each for some of the dates.
    std::vector<std::unique_ptr<platform::db::Query>> m_columnStockParts;
    int m_columnStockPartsRead = 0;
    platform::db::Query m_columnPurchasesArm;
    platform::db::Query m_columnSalesArm;
    platform::db::Query m_columnGrossProfitBlocks;
    // The stock locations each staged company's parameters give it, as the latest staging read them.
    QHash<qint64, QList<int>> m_companyLocations;

    // The lists of the run, as integer arrays in the server's notation.
    QString m_companies = QStringLiteral("{}");
    QString m_stockLocations = QStringLiteral("{}");
    int m_sessions = 2;
    int m_replicaMaxLag = 300;
    QString m_replica;        // libpq keywords of the standby to read on; empty: the shared session's server
    QString m_replicaSource;  // the setting that named it, for a message
    std::optional<QDateTime> m_replayedUntil;
    std::function<void(const QString &)> m_step;
    void step(const QString &text) const
    {
        if (m_step)
            m_step(text);
    }
    std::function<void()> m_afterSnapshotExported;
    int m_instance = 0;
    // Declared after the datasets: the sessions close before the datasets bound to them go (the
    // workers, siblings of whichever session the run reads on, before the standby's).
    std::unique_ptr<platform::db::Connection> m_replicaSession;
    std::vector<std::unique_ptr<platform::db::Connection>> m_workers;
};

// The text of a resource statement.
QString statementText(const QString &resource);

} // namespace module::reports::income_statement
