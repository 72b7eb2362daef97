#include "module/reports/income_statement/statement/dredatasets.h"

#include "module/data/modulesettings.h"
#include "module/data/sessionhelpers.h"
#include "module/reports/income_statement/statement/replicastate.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

static void initIncomeStatementResources()
{
    Q_INIT_RESOURCE(income_statement);
}

namespace module::reports::income_statement {

using platform::db::Field;

QString statementText(const QString &resource)
{
    initIncomeStatementResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::app::Failure(QStringLiteral("Consulta do relatório não encontrada: %1").arg(resource));
    return QString::fromUtf8(file.readAll());
}

namespace {
QStringList lines(const QString &resource)
{
    return statementText(resource).split(u'\n');
}

// Amounts go from one dataset to the next as the server's exact decimal text; null reads as 0.
QVariant amount(const Field &field)
{
    return field.isNull() ? QVariant(QStringLiteral("0")) : QVariant(field.asText());
}

// A list bound as one value, in the server's array syntax; its items are numbers or ISO dates,
// which need no quoting.
QString arrayLiteral(const QStringList &items)
{
    return QStringLiteral("{%1}").arg(items.join(u','));
}

// The first (or last) days of the columns, as one bound list.
QString columnDates(const QList<StatementColumn> &columns, QDate StatementColumn::*date)
{
    QStringList dates;
    for (const StatementColumn &c : columns)
        dates << (c.*date).toString(Qt::ISODate);
    return arrayLiteral(dates);
}
}

namespace {
const QString kSharedSession = QStringLiteral("Data_Base");

void execOn(const QString &session, const QString &sql)
{
    platform::db::Query q(session);
    q.setSql(sql);
    q.exec();
}

void bindPeriod(platform::db::Query &q, const QDate &dataInicial, const QDate &dataFinal)
{
    q.close();
    q.bind(QStringLiteral("data_inicial"), dataInicial);
    q.bind(QStringLiteral("data_final"), dataFinal);
}

// SET TRANSACTION SNAPSHOT takes no parameter, so the name the server exported is spliced in;
// only the shape the server gives its snapshot names gets there.
QString checkedSnapshotName(const QString &name)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-F]{1,16}-[0-9A-F]{1,16}-[0-9]{1,10}$"));
    if (!shape.match(name).hasMatch())
        throw platform::db::DatabaseError(QStringLiteral("Nome de instantâneo inesperado do servidor: %1").arg(name.left(40)));
    return name;
}
}

DreDatasets::DreDatasets()
{
    const data::ModuleSettings settings = data::ModuleSettings::load();
    m_sessions = settings.sessions;
    m_replicaMaxLag = settings.replicaMaxLagSeconds;
    m_replica = settings.replica.trimmed().isEmpty() ? QString() : settings.replica;
    m_replicaSource = settings.replicaSource;
    static QAtomicInt instances;
    m_instance = instances.fetchAndAddRelaxed(1) + 1;
    Q_ParamEmpresa.setSql(QStringList{
        QStringLiteral("select *"),
        QStringLiteral("  from korva_ger.param_balanco_empresa"),
        QStringLiteral(" where codigo_empresa = any(cast(:empresas as integer[]))")});
    Qr_Relatorio.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio.sql")));
    Qr_DespesaContabil.setSql(lines(QStringLiteral(":/income_statement/sql/qr_despesacontabil.sql")));
    Qr_LucroBrutoAtualizado.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobrutoatualizado.sql")));
    Qr_LucroLiquido.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucroliquido.sql")));
    m_stockArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_estoques.sql")));
    m_purchasesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_compras.sql")));
    m_salesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_vendas.sql")));
    m_grossProfitBlocks.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobruto_blocos.sql")));
    columnInventory.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_colunas.sql")));
    columnExpenses.setSql(lines(QStringLiteral(":/income_statement/sql/qr_despesacontabil_colunas.sql")));
    columnGrossProfit.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobrutoatualizado_colunas.sql")));
    columnNetProfit.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucroliquido_colunas.sql")));
    m_columnPurchasesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_compras_colunas.sql")));
    m_columnSalesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_vendas_colunas.sql")));
    m_columnGrossProfitBlocks.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobruto_blocos_colunas.sql")));
}

QString DreDatasets::session()
{
    if (m_replica.isEmpty())
        return kSharedSession;
    // Kept once open: like every session of the module's own, it opens again by itself between
    // runs when the server ended it, and never in the middle of one.
    if (m_replicaSession)
        return m_replicaSession->databaseName();
    platform::db::Connection *shared = platform::db::Connection::find(kSharedSession);
    if (!shared)
        throw platform::db::DatabaseError(QStringLiteral("Banco de dados '%1' desconhecido.").arg(kSharedSession));
    try {
        m_replicaSession = shared->openElsewhere(QStringLiteral("Data_Base_Replica_%1").arg(m_instance),
                                                 platform::db::parseConnectionString(m_replica));
    } catch (const platform::db::DatabaseError &e) {
        m_replicaSession.reset();
        throw platform::db::DatabaseError(
            QString::fromUtf8("Não foi possível ler na réplica indicada em %1: %2").arg(m_replicaSource, e.message()),
            e.sqlState());
    }
    return m_replicaSession->databaseName();
}

void DreDatasets::readOn(const QString &home)
{
    for (platform::db::Query *q : {&Q_ParamEmpresa, &Qr_Relatorio, &Qr_DespesaContabil, &Qr_LucroBrutoAtualizado,
                                   &Qr_LucroLiquido, &m_stockArm, &m_purchasesArm, &m_salesArm, &m_grossProfitBlocks,
                                   &columnInventory, &columnExpenses, &columnGrossProfit, &columnNetProfit,
                                   &m_columnPurchasesArm, &m_columnSalesArm, &m_columnGrossProfitBlocks})
        if (q->databaseName() != home)
            q->setDatabaseName(home);
    for (const auto &part : m_columnStockParts)
        if (part->databaseName() != home)
            part->setDatabaseName(home);
}

QList<platform::db::Query *> DreDatasets::datasets()
{
    return {&Qr_Relatorio, &Qr_DespesaContabil, &Qr_LucroBrutoAtualizado, &Qr_LucroLiquido};
}

QList<platform::db::Query *> DreDatasets::independentStatements()
{
    // In the order of their usual cost, so that the last to start is a short one.
    return {&m_grossProfitBlocks, &m_purchasesArm, &m_stockArm, &m_salesArm, &Qr_DespesaContabil};
}

void refuseTooManyCompanies(qsizetype count)
{
    if (count <= maxCompanies())
        return;
    const QLocale locale;
    throw CompanyListTooLong(QStringLiteral("A lista tem %1 códigos de empresa; o relatório aceita até %2 de uma vez.")
                                 .arg(locale.toString(count), locale.toString(maxCompanies())));
}

namespace {
// Company codes as the statements compare them: a code that is no whole number of the integer
// range names no company (the permission check has refused it already).
QString integerArray(const QList<double> &codes)
{
    QStringList items;
    items.reserve(codes.size());
    for (const double code : codes) {
        if (code == std::trunc(code) && code >= -2147483648.0 && code <= 2147483647.0)
            items << QString::number(qint64(code));
    }
    return arrayLiteral(items);
}

// The codes exactly as typed, for the permission check (1.5 is no company and must be refused).
QString numericArray(const QList<double> &codes)
{
    QStringList items;
    items.reserve(codes.size());
    for (const double code : codes)
        items << QString::number(code, 'g', QLocale::FloatingPointShortest);
    return arrayLiteral(items);
}
}

QList<double> DreDatasets::readCompanyLines(const QStringList &linhasEmpresa)
{
    m_companies = QStringLiteral("{}");
    m_stockLocations = QStringLiteral("{}");
    // Every line is read before the server is asked anything: a list too long is refused at once.
    QList<double> codes;
    for (const QString &line : linhasEmpresa) {
        if (const std::optional<double> code = companyCode(line))
            codes << *code;
    }
    refuseTooManyCompanies(codes.size());
    return codes;
}

void DreDatasets::takeCompanies(const QList<double> &codes)
{
    m_companies = QStringLiteral("{}");
    m_stockLocations = QStringLiteral("{}");
    refuseCompaniesNotPermitted(numericArray(codes));
    m_companies = integerArray(codes);
}

void DreDatasets::setCompanies(const QStringList &linhasEmpresa)
{
    takeCompanies(readCompanyLines(linhasEmpresa));
}

void DreDatasets::refuseCompaniesNotPermitted(const QString &codes)
{
    // A typed code reaches the report only when the user may see that company, as the form's
    // list of companies shows only those; otherwise nothing of the run is read. The message
    // names the first few: a list of thousands is no message.
    constexpr int named = 5;
    platform::db::Query check(session());
    check.setSql(QStringList{
        QStringLiteral("select numero, count(*) over () as quantas"),
        QStringLiteral("  from (select distinct e.numero from unnest(cast(:empresas as numeric[])) as e(numero)"),
        QStringLiteral("         where korva.permissao_empresa(e.numero) <> 1) as recusadas"),
        QStringLiteral(" order by numero"),
        QStringLiteral(" limit %1").arg(named)});
    check.bind(QStringLiteral("empresas"), codes);
    check.open();
    if (check.isEmpty())
        return;
    const qint64 total = check.field(QStringLiteral("quantas")).asInteger();
    QStringList refused;
    for (check.first(); !check.eof(); check.next())
        refused << check.field(QStringLiteral("numero")).asText();
    if (total == 1)
        throw CompanyNotPermitted(QStringLiteral("O seu usuário não tem acesso à empresa %1 (ou ela não existe). "
                                                 "Retire-a da lista de empresas.").arg(refused.first()));
    QString listed = refused.join(QStringLiteral(", "));
    if (total > refused.size())
        listed += QStringLiteral(" e mais %1").arg(QLocale().toString(total - refused.size()));
    throw CompanyNotPermitted(QStringLiteral("O seu usuário não tem acesso às empresas %1 (ou elas não existem). "
                                             "Retire-as da lista de empresas.").arg(listed));
}

void DreDatasets::readStockLocations()
{
    Q_ParamEmpresa.close();
    bindLists(Q_ParamEmpresa);
    Q_ParamEmpresa.open();
    QStringList locations;
    m_companyLocations.clear();
    for (Q_ParamEmpresa.first(); !Q_ParamEmpresa.eof(); Q_ParamEmpresa.next()) {
        QList<int> &own = m_companyLocations[Q_ParamEmpresa.field(QStringLiteral("CODIGO_EMPRESA")).asInteger()];
        for (int location : stockLocations(Q_ParamEmpresa.field(QStringLiteral("ALMOXARIFADOS")).asText())) {
            locations << QString::number(location);
            own << location;
        }
    }
    m_stockLocations = arrayLiteral(locations);
}

void DreDatasets::bindLists(platform::db::Query &q) const
{
    q.bind(QStringLiteral("empresas"), m_companies);
    q.bind(QStringLiteral("almoxarifados"), m_stockLocations);
}

QList<StatementColumn> parametrosColumns(const DreParametros &p)
{
    QList<qint64> codes;
    if (p.columns == ColumnMode::Companies) {
        for (const QString &line : p.linhasEmpresa)
            if (const std::optional<double> code = companyCode(line))
                codes << qint64(*code);
    }
    return statementColumns(p.columns, p.dataInicial, p.dataFinal, codes, p.accumulated);
}

void DreDatasets::bindParts(const DreParametros &p)
{
    for (platform::db::Query *q : {&m_stockArm, &m_purchasesArm, &m_salesArm, &m_grossProfitBlocks}) {
        bindPeriod(*q, p.dataInicial, p.dataFinal);
        bindLists(*q);
    }
    bindDespesaContabil(p.dataInicial, p.dataFinal, p.quebrarObjetoCusto);
}

void DreDatasets::bindDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto)
{
    bindPeriod(Qr_DespesaContabil, dataInicial, dataFinal);
    bindLists(Qr_DespesaContabil);
    Qr_DespesaContabil.bind(QStringLiteral("listar_objeto_custo"), quebrarObjetoCusto ? 1 : 0);
}

bool DreDatasets::meetRelatorio()
{
    // The arms' text goes back to the server untouched: the client never reads their figures.
    Qr_Relatorio.close();
    Qr_Relatorio.bind(QStringLiteral("linhas_estoques"), m_stockArm.field(QStringLiteral("linhas")).value());
    Qr_Relatorio.bind(QStringLiteral("linhas_compras"), m_purchasesArm.field(QStringLiteral("linhas")).value());
    Qr_Relatorio.bind(QStringLiteral("linhas_vendas"), m_salesArm.field(QStringLiteral("linhas")).value());
    Qr_Relatorio.open();
    return !Qr_Relatorio.isEmpty();
}

void DreDatasets::meetLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal)
{
    Qr_Relatorio.first();
    Qr_LucroBrutoAtualizado.close();
    Qr_LucroBrutoAtualizado.bind(QStringLiteral("data_inicial"), dataInicial);
    Qr_LucroBrutoAtualizado.bind(QStringLiteral("data_final"), dataFinal);
    for (const char *name : {"receitas_vendas", "estoque_inicial", "compras", "estoque_final"})
        Qr_LucroBrutoAtualizado.bind(QString::fromLatin1(name), amount(Qr_Relatorio.field(QString::fromLatin1(name))));
    Qr_LucroBrutoAtualizado.bind(QStringLiteral("blocos"), m_grossProfitBlocks.field(QStringLiteral("blocos")).value());
    Qr_LucroBrutoAtualizado.open();
}

bool DreDatasets::openRelatorio(const QDate &dataInicial, const QDate &dataFinal)
{
    const QList<platform::db::Query *> arms{&m_purchasesArm, &m_stockArm, &m_salesArm};
    for (platform::db::Query *q : arms) {
        bindPeriod(*q, dataInicial, dataFinal);
        bindLists(*q);
    }
    platform::db::Query::openAll(arms, {session()});
    return meetRelatorio();
}

void DreDatasets::openDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto)
{
    bindDespesaContabil(dataInicial, dataFinal, quebrarObjetoCusto);
    platform::db::Query::openAll({&Qr_DespesaContabil}, {session()});
}

void DreDatasets::openLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal)
{
    bindPeriod(m_grossProfitBlocks, dataInicial, dataFinal);
    bindLists(m_grossProfitBlocks);
    platform::db::Query::openAll({&m_grossProfitBlocks}, {session()});
    meetLucroBrutoAtualizado(dataInicial, dataFinal);
}

void DreDatasets::openLucroLiquido()
{
    Qr_Relatorio.first();
    Qr_DespesaContabil.first();
    Qr_LucroLiquido.close();
    Qr_LucroLiquido.bind(QStringLiteral("lucro_bruto"),
                         amount(Qr_LucroBrutoAtualizado.field(QStringLiteral("LUCRO_BRUTO_ATUALIZADO"))));
    Qr_LucroLiquido.bind(QStringLiteral("total_despesas"),
                         Qr_DespesaContabil.isEmpty() ? QVariant(QStringLiteral("0"))
                                                      : amount(Qr_DespesaContabil.field(QStringLiteral("VALOR_TOTAL"))));
    Qr_LucroLiquido.bind(QStringLiteral("valor_Venda"), amount(Qr_Relatorio.field(QStringLiteral("RECEITAS_VENDAS"))));
    Qr_LucroLiquido.open();
}

DreDatasets::~DreDatasets() = default;

bool DreDatasets::run(const DreParametros &p)
{
    return readOnSessions(p, [&](const QStringList &sessions) {
        bindParts(p);
        step(QString::fromUtf8("Lendo estoque, compras, vendas e despesas"));
        platform::db::Query::openAll(independentStatements(), sessions);
        const bool temDados = meetRelatorio();
        if (temDados) {
            step(QString::fromUtf8("Apurando o lucro bruto e o lucro líquido"));
            meetLucroBrutoAtualizado(p.dataInicial, p.dataFinal);
            openLucroLiquido();
        }
        return temDados;
    });
}

bool DreDatasets::runColumns(const DreParametros &p, const QList<StatementColumn> &columns)
{
    if (columns.isEmpty())
        throw platform::app::Failure(QString::fromUtf8("Nenhuma coluna para o demonstrativo."));
    return readOnSessions(p, [&](const QStringList &sessions) {
        step(QString::fromUtf8("Lendo estoque, compras, vendas e despesas de %1 colunas").arg(columns.size()));
        platform::db::Query::openAll(bindColumnParts(p, columns, int(sessions.size())), sessions);
        const bool temDados = meetColumnInventory(columns);
        if (temDados) {
            step(QString::fromUtf8("Apurando o lucro bruto e o lucro líquido"));
            meetColumnProfits(int(columns.size()));
        }
        return temDados;
    });
}

bool DreDatasets::readOnSessions(const DreParametros &p, const std::function<bool(const QStringList &)> &read)
{
    step(QString::fromUtf8("Conferindo as empresas e os almoxarifados"));
    const QList<double> codes = readCompanyLines(p.linhasEmpresa);
    for (int attempt = 1;; ++attempt) {
        const QString home = session();
        readOn(home);
        // Asked before the snapshot is taken: the snapshot then holds at least what was replayed.
        m_replayedUntil.reset();
        const ReplicaState replica = readReplicaState(home);
        refuseStaleReplica(replica, m_replicaMaxLag);
        if (replica.standby)
            m_replayedUntil = replica.replayedUntil;
        const QStringList sessions = readingSessions();
        const bool ownTransaction = !inHostTransaction(home);
        try {
            if (ownTransaction)
                beginSnapshot(sessions);
            // The companies the user may see and their stock locations, as of the run's instant.
            takeCompanies(codes);
            readStockLocations();
            const bool temDados = read(sessions);
            if (ownTransaction)
                endSnapshot(sessions);
            return temDados;
        } catch (const platform::db::DatabaseError &e) {
            endAfterFailure(home, ownTransaction);
            // A standby cancels a read that stands in the way of what it replays, and ends a
            // session that holds a snapshot in its way. The server's words for the latter are
            // often lost with the connection (it closes with the client's next message unread),
            // so a reading session of the standby lost on the way counts as such a conflict too.
            // Read once more from the start, in new sessions and as of a newer instant: the run
            // writes nothing, so a second reading is harmless, and a second failure is the
            // user's to see. Inside a transaction of another's, the reading is not the run's to redo.
            if (attempt > 1 || !(e.recoveryConflict() || e.sessionLost()) || !ownTransaction || !m_replicaSession)
                throw;
            step(QString::fromUtf8("Os dados mudaram na réplica durante a leitura; lendo outra vez"));
            m_replicaSession.reset(); // its workers went with endAfterFailure
        } catch (...) {
            endAfterFailure(home, ownTransaction);
            throw;
        }
    }
}

namespace {
// When the last session ends, statements of these costs handed out longest first, each to the
// session that is free first, as the run hands them out.
double longestSession(QList<double> costs, int sessions)
{
    std::sort(costs.begin(), costs.end(), std::greater<>());
    QList<double> load(std::max(sessions, 1), 0.0);
    for (double c : costs)
        *std::min_element(load.begin(), load.end()) += c;
    return *std::max_element(load.begin(), load.end());
}
}

QList<platform::db::Query *> DreDatasets::bindColumnParts(const DreParametros &p, const QList<StatementColumn> &columns,
                                                          int sessions)
{
    QDate first = columns.first().from;
    QDate last = columns.first().to;
    for (const StatementColumn &c : columns) {
        first = std::min(first, c.from);
        last = std::max(last, c.to);
    }
    const QString inicios = columnDates(columns, &StatementColumn::from);
    const QString fins = columnDates(columns, &StatementColumn::to);
    // A company's column reads that company's rows alone: the statements sum per company too.
    const bool byCompany = splitsByCompany(columns);
    QStringList empresas;
    for (const StatementColumn &c : columns)
        empresas << (c.kind == StatementColumn::Kind::Company ? QString::number(c.company) : QStringLiteral("NULL"));
    // Relative costs, as the scale-1 year measures them: the stock routines asked at one date,
    // and each flow statement over a year of dates.
    const double years = double(first.daysTo(last) + 1) / 365.0;
    QList<QPair<double, platform::db::Query *>> costed{
        {2.4 * years, &m_columnPurchasesArm},
        {1.7 * years, &m_columnSalesArm},
        {1.6 * years, &m_columnGrossProfitBlocks},
        {0.3 * years, &columnExpenses},
    };
    for (const auto &c : costed) {
        platform::db::Query *q = c.second;
        q->close();
        q->clearBindings();
        q->bind(QStringLiteral("inicios"), inicios);
        q->bind(QStringLiteral("fins"), fins);
        // what lies between the first and the last day is read once and sorted into the columns
        q->bind(QStringLiteral("data_inicial"), first);
        q->bind(QStringLiteral("data_final"), last);
        bindLists(*q);
        q->bind(QStringLiteral("empresas_colunas"), arrayLiteral(empresas));
        q->bind(QStringLiteral("por_empresa"), byCompany ? 1 : 0);
    }
    columnExpenses.bind(QStringLiteral("listar_objeto_custo"), p.quebrarObjetoCusto ? 1 : 0);

    // The stock routines cost most, at every date. Their dates are spread over the sessions only
    // when the sessions would end sooner, as a part of them costs: besides its dates, a part
    // repeats what does not depend on them (the stocked materials, their costs, the grouping) and
    // keeps a session from the other statements. Measured at scale 1 (dre over a year, two
    // sessions), the five dates of the quarters read a second sooner as one part; that share,
    // about two and a half dates, still splits the thirteen of the months.
    const QList<QDate> dates = stockDates(columns);
    constexpr double perDate = 1.2;
    constexpr double perPart = 2.5 * perDate;
    // the first date of part i of k, counted from 0 (edge(k, k) is one past the last date)
    const auto edge = [&](int i, int k) { return dates.size() * i / k; };
    int parts = 1;
    double soonest = 0;
    for (int k = 1; k <= std::clamp(sessions, 1, int(dates.size())); ++k) {
        QList<double> costs;
        for (const auto &c : costed)
            costs << c.first;
        for (int i = 0; i < k; ++i)
            costs << perPart + perDate * double(edge(i + 1, k) - edge(i, k));
        const double finish = longestSession(costs, sessions);
        if (k == 1 || finish < soonest) {
            parts = k;
            soonest = finish;
        }
    }
    while (int(m_columnStockParts.size()) < parts) {
        auto part = std::make_unique<platform::db::Query>(session());
        part->setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_estoques_colunas.sql")));
        m_columnStockParts.push_back(std::move(part));
    }
    m_columnStockPartsRead = parts;
    for (int k = 0; k < parts; ++k) {
        const qsizetype from = edge(k, parts);
        const qsizetype to = edge(k + 1, parts);
        QStringList datas;
        for (qsizetype i = from; i < to; ++i)
            datas << dates[i].toString(Qt::ISODate);
        platform::db::Query &part = *m_columnStockParts[size_t(k)];
        part.close();
        part.clearBindings();
        part.bind(QStringLiteral("datas"), arrayLiteral(datas));
        bindLists(part);
        part.bind(QStringLiteral("por_local"), byCompany ? 1 : 0);
        // handed out by its dates alone, as before: the share only decides how many parts
        costed.append({perDate * double(to - from), &part});
    }
    std::stable_sort(costed.begin(), costed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<platform::db::Query *> statements;
    for (const auto &c : costed)
        statements << c.second;
    return statements;
}

bool DreDatasets::meetColumnInventory(const QList<StatementColumn> &columns)
{
    // The parts' arrays go back to the server untouched, as one array of them.
    QStringList parts;
    for (int k = 0; k < m_columnStockPartsRead; ++k) {
        const Field linhas = m_columnStockParts[size_t(k)]->field(QStringLiteral("linhas"));
        parts << (linhas.isNull() ? QStringLiteral("null") : linhas.asText());
    }
    columnInventory.close();
    columnInventory.bind(QStringLiteral("inicios"), columnDates(columns, &StatementColumn::from));
    columnInventory.bind(QStringLiteral("fins"), columnDates(columns, &StatementColumn::to));
    columnInventory.bind(QStringLiteral("linhas_estoques"), QStringLiteral("[%1]").arg(parts.join(u',')));
    columnInventory.bind(QStringLiteral("linhas_compras"), m_columnPurchasesArm.field(QStringLiteral("linhas")).value());
    columnInventory.bind(QStringLiteral("linhas_vendas"), m_columnSalesArm.field(QStringLiteral("linhas")).value());
    // Which stock locations each column counts, when the stock is kept per location: a company's
    // column those of its own parameters, the consolidated column those of every company.
    QStringList locaisColuna;
    QStringList locaisAlmoxarifado;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        QList<int> locations;
        if (columns[c].kind == StatementColumn::Kind::Company)
            locations = m_companyLocations.value(columns[c].company);
        else if (columns[c].kind == StatementColumn::Kind::Consolidated)
            for (const QList<int> &own : std::as_const(m_companyLocations))
                locations << own;
        for (int location : std::as_const(locations)) {
            locaisColuna << QString::number(c + 1);
            locaisAlmoxarifado << QString::number(location);
        }
    }
    columnInventory.bind(QStringLiteral("locais_coluna"), arrayLiteral(locaisColuna));
    columnInventory.bind(QStringLiteral("locais_almoxarifado"), arrayLiteral(locaisAlmoxarifado));
    columnInventory.open();
    return !columnInventory.isEmpty();
}

namespace {
// The values of a field on the first row of each column, as a run of the column alone reads them
// from its dataset (null, and a column without rows, read as 0).
QStringList firstRowAmounts(platform::db::Query &q, const QString &name, int columns)
{
    QStringList values(columns, QStringLiteral("0"));
    QList<bool> seen(columns, false);
    for (q.first(); !q.eof(); q.next()) {
        const qint64 column = q.field(QStringLiteral("coluna")).asInteger();
        if (column < 1 || column > columns || seen[column - 1])
            continue;
        seen[column - 1] = true;
        values[column - 1] = amount(q.field(name)).toString();
    }
    q.first();
    return values;
}
}

void DreDatasets::meetColumnProfits(int columns)
{
    columnGrossProfit.close();
    for (const char *name : {"receitas_vendas", "estoque_inicial", "compras", "estoque_final"})
        columnGrossProfit.bind(QString::fromLatin1(name),
                               arrayLiteral(firstRowAmounts(columnInventory, QString::fromLatin1(name), columns)));
    columnGrossProfit.bind(QStringLiteral("blocos"), m_columnGrossProfitBlocks.field(QStringLiteral("blocos")).value());
    columnGrossProfit.open();

    columnNetProfit.close();
    columnNetProfit.bind(QStringLiteral("lucro_bruto"),
                         arrayLiteral(firstRowAmounts(columnGrossProfit, QStringLiteral("LUCRO_BRUTO_ATUALIZADO"), columns)));
    columnNetProfit.bind(QStringLiteral("total_despesas"),
                         arrayLiteral(firstRowAmounts(columnExpenses, QStringLiteral("VALOR_TOTAL"), columns)));
    columnNetProfit.bind(QStringLiteral("valor_Venda"),
                         arrayLiteral(firstRowAmounts(columnInventory, QStringLiteral("RECEITAS_VENDAS"), columns)));
    columnNetProfit.open();
}

QStringList DreDatasets::readingSessions()
{
    // Five statements of a run are independent of each other; more sessions would have nothing
    // to read.
    const int wanted = std::min(m_sessions, int(independentStatements().size())) - 1;
    const QString home = session();
    platform::db::Connection *shared = platform::db::Connection::find(home);
    if (wanted < 1 || !shared || shared->inTransaction()) {
        if (wanted < 1)
            m_workers.clear();
        return {home};
    }
    if (int(m_workers.size()) > wanted)
        m_workers.resize(size_t(wanted));
    while (int(m_workers.size()) < wanted) {
        const QString name = QStringLiteral("Data_Base_DRE_%1_%2").arg(m_instance).arg(m_workers.size() + 1);
        try {
            m_workers.push_back(shared->openSibling(name));
            // The new session must read what the shared one reads (the suite's role taken); a host
            // that prepares its session itself leaves a sibling without it.
            execOn(name, QStringLiteral("select count(*) from korva_fis.empresa where false"));
        } catch (const platform::db::DatabaseError &) {
            // No usable other session (the server's connection limit, say): read on those
            // already open, or on the shared one alone.
            if (!m_workers.empty() && m_workers.back()->databaseName() == name)
                m_workers.pop_back();
            break;
        }
    }
    QStringList names{home};
    for (const auto &worker : m_workers)
        names << worker->databaseName();
    return names;
}

void DreDatasets::readSideBySide(const QList<platform::db::Query *> &statements)
{
    const QString home = session();
    if (statements.size() < 2) {
        for (platform::db::Query *q : statements) {
            q->setDatabaseName(home);
            q->open();
        }
        return;
    }
    const QStringList sessions = readingSessions();
    const bool ownTransaction = !inHostTransaction(home);
    try {
        if (ownTransaction)
            beginSnapshot(sessions);
        platform::db::Query::openAll(statements, sessions);
        if (ownTransaction)
            endSnapshot(sessions);
    } catch (...) {
        endAfterFailure(home, ownTransaction);
        throw;
    }
}

void DreDatasets::beginSnapshot(const QStringList &sessions)
{
    // The statements of a run are read as of one instant: on the shared session alone, one
    // transaction holds them; with others, the shared session exports the snapshot its
    // transaction reads and every other reads that same one, so a sale or a receipt committed
    // meanwhile is in all of them or in none.
    const QString &home = sessions.first();
    platform::db::Connection *shared = platform::db::Connection::find(home);
    shared->beginTransaction({QStringLiteral("begin isolation level repeatable read read only")});
    if (sessions.size() < 2)
        return;
    platform::db::Query exported(home);
    exported.setSql(QStringLiteral("select pg_export_snapshot() as instantaneo"));
    exported.open();
    const QString snapshot = checkedSnapshotName(exported.field(QStringLiteral("instantaneo")).asText());
    if (m_afterSnapshotExported)
        m_afterSnapshotExported();
    for (const QString &worker : sessions.mid(1))
        platform::db::Connection::find(worker)->beginTransaction(
            {QStringLiteral("begin isolation level repeatable read read only"),
             QStringLiteral("set transaction snapshot '%1'").arg(snapshot)});
}

bool DreDatasets::inHostTransaction(const QString &home)
{
    // A transaction the host left open is the host's: a reading reads inside it and does not end it.
    platform::db::Connection *shared = platform::db::Connection::find(home);
    return !shared || shared->inTransaction();
}

void DreDatasets::endSnapshot(const QStringList &sessions)
{
    for (const QString &worker : sessions.mid(1))
        execOn(worker, QStringLiteral("commit"));
    execOn(sessions.first(), QStringLiteral("commit"));
}

void DreDatasets::endAfterFailure(const QString &home, bool ownTransaction)
{
    // The first failure is the one the user reads; what fails while cleaning up is not news.
    try {
        if (platform::db::Connection *shared = ownTransaction ? platform::db::Connection::find(home) : nullptr) {
            if (shared->holdsHandle() && shared->inTransaction())
                execOn(home, QStringLiteral("rollback"));
        }
    } catch (...) {
    }
    // Closing a worker session also closes the statement that was reading on it.
    m_workers.clear();
}

} // namespace module::reports::income_statement
