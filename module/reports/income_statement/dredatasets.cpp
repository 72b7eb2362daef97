#include "module/reports/income_statement/dredatasets.h"

#include "module/data/modulesettings.h"
#include "module/data/sessionhelpers.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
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
    : m_sessions(data::ModuleSettings::load().sessions)
{
    static QAtomicInt instances;
    m_instance = instances.fetchAndAddRelaxed(1) + 1;
    Q_ParamEmpresa.setSql(QStringList{
        QStringLiteral("select *"),
        QStringLiteral("  from korva_ger.param_balanco_empresa"),
        QStringLiteral(" where codigo_empresa in (select numero from korva.clausula_in where chave = 1)")});
    Qr_Relatorio.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio.sql")));
    Qr_DespesaContabil.setSql(lines(QStringLiteral(":/income_statement/sql/qr_despesacontabil.sql")));
    Qr_LucroBrutoAtualizado.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobrutoatualizado.sql")));
    Qr_LucroLiquido.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucroliquido.sql")));
    m_stockArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_estoques.sql")));
    m_purchasesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_compras.sql")));
    m_salesArm.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio_vendas.sql")));
    m_grossProfitBlocks.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobruto_blocos.sql")));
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

void DreDatasets::stageCompanies(const QStringList &linhasEmpresa)
{
    // Every line is read before the server is asked anything: a list too long is refused at once.
    QList<double> codes;
    std::exception_ptr badLine;
    for (const QString &line : linhasEmpresa) {
        try {
            if (const std::optional<double> code = companyCode(line))
                codes << *code;
        } catch (const platform::app::ConversionError &) {
            badLine = std::current_exception();
            break;
        }
    }
    refuseTooManyCompanies(codes.size());
    {
        // Staged rows of sessions that have ended can never be read again; sweeping them at each
        // run keeps the staging table as small as the sessions alive.
        platform::db::Query sweep;
        sweep.setSql(QStringLiteral("select korva.limpa_sessoes_encerradas()"));
        sweep.exec();
    }
    data::DeleteClausulaIn(1);
    data::stageNumbers(1, codes);
    if (badLine)
        std::rethrow_exception(badLine);
    refuseCompaniesNotPermitted();
}

void DreDatasets::refuseCompaniesNotPermitted()
{
    // A typed code reaches the report only when the user may see that company, as the form's
    // list of companies shows only those; otherwise nothing of the run is read. The message
    // names the first few: a list of thousands is no message.
    constexpr int named = 5;
    platform::db::Query check;
    check.setSql(QStringList{
        QStringLiteral("select numero, count(*) over () as quantas"),
        QStringLiteral("  from (select distinct numero from korva.clausula_in"),
        QStringLiteral("         where chave = 1 and korva.permissao_empresa(numero) <> 1) as recusadas"),
        QStringLiteral(" order by numero"),
        QStringLiteral(" limit %1").arg(named)});
    check.open();
    if (check.isEmpty())
        return;
    const qint64 total = check.field(QStringLiteral("quantas")).asInteger();
    QStringList codes;
    for (check.first(); !check.eof(); check.next())
        codes << check.field(QStringLiteral("numero")).asText();
    data::DeleteClausulaIn(1);
    if (total == 1)
        throw CompanyNotPermitted(QStringLiteral("O seu usuário não tem acesso à empresa %1 (ou ela não existe). "
                                                 "Retire-a da lista de empresas.").arg(codes.first()));
    QString listed = codes.join(QStringLiteral(", "));
    if (total > codes.size())
        listed += QStringLiteral(" e mais %1").arg(QLocale().toString(total - codes.size()));
    throw CompanyNotPermitted(QStringLiteral("O seu usuário não tem acesso às empresas %1 (ou elas não existem). "
                                             "Retire-as da lista de empresas.").arg(listed));
}

void DreDatasets::stageStockLocations()
{
    data::DeleteClausulaIn(2);
    Q_ParamEmpresa.close();
    Q_ParamEmpresa.open();
    QList<double> locations;
    for (Q_ParamEmpresa.first(); !Q_ParamEmpresa.eof(); Q_ParamEmpresa.next()) {
        for (int location : stockLocations(Q_ParamEmpresa.field(QStringLiteral("ALMOXARIFADOS")).asText()))
            locations << location;
    }
    data::stageNumbers(2, locations);
}

void DreDatasets::bindParts(const DreParametros &p)
{
    for (platform::db::Query *q : {&m_stockArm, &m_purchasesArm, &m_salesArm, &m_grossProfitBlocks})
        bindPeriod(*q, p.dataInicial, p.dataFinal);
    bindDespesaContabil(p.dataInicial, p.dataFinal, p.quebrarObjetoCusto);
}

void DreDatasets::bindDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto)
{
    bindPeriod(Qr_DespesaContabil, dataInicial, dataFinal);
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
    for (platform::db::Query *q : arms)
        bindPeriod(*q, dataInicial, dataFinal);
    platform::db::Query::openAll(arms, {kSharedSession});
    return meetRelatorio();
}

void DreDatasets::openDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto)
{
    bindDespesaContabil(dataInicial, dataFinal, quebrarObjetoCusto);
    platform::db::Query::openAll({&Qr_DespesaContabil}, {kSharedSession});
}

void DreDatasets::openLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal)
{
    bindPeriod(m_grossProfitBlocks, dataInicial, dataFinal);
    platform::db::Query::openAll({&m_grossProfitBlocks}, {kSharedSession});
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
    stageCompanies(p.linhasEmpresa);
    stageStockLocations();
    const QStringList sessions = readingSessions();
    platform::db::Connection *shared = platform::db::Connection::find(kSharedSession);
    // A transaction the host left open is the host's: the run reads inside it and does not end it.
    const bool ownTransaction = shared && !shared->inTransaction();
    try {
        for (const QString &worker : sessions.mid(1))
            copyStaging(worker);
        if (ownTransaction)
            beginSnapshot(sessions);
        bindParts(p);
        platform::db::Query::openAll(independentStatements(), sessions);
        const bool temDados = meetRelatorio();
        if (temDados) {
            meetLucroBrutoAtualizado(p.dataInicial, p.dataFinal);
            openLucroLiquido();
        }
        if (ownTransaction) {
            for (const QString &worker : sessions.mid(1))
                execOn(worker, QStringLiteral("commit"));
            execOn(kSharedSession, QStringLiteral("commit"));
        }
        return temDados;
    } catch (...) {
        endAfterFailure(ownTransaction);
        throw;
    }
}

QStringList DreDatasets::readingSessions()
{
    // Five statements of a run are independent of each other; more sessions would have nothing
    // to read.
    const int wanted = std::min(m_sessions, int(independentStatements().size())) - 1;
    platform::db::Connection *shared = platform::db::Connection::find(kSharedSession);
    if (wanted < 1 || !shared || shared->inTransaction()) {
        if (wanted < 1)
            m_workers.clear();
        return {kSharedSession};
    }
    if (int(m_workers.size()) > wanted)
        m_workers.resize(size_t(wanted));
    while (int(m_workers.size()) < wanted) {
        const QString name = QStringLiteral("Data_Base_DRE_%1_%2").arg(m_instance).arg(m_workers.size() + 1);
        try {
            m_workers.push_back(shared->openSibling(name));
            // The new session must read the staging as the shared one does (the suite's role
            // taken); a host that prepares its session itself leaves a sibling without it.
            execOn(name, QStringLiteral("select count(*) from korva.clausula_in"));
        } catch (const platform::db::DatabaseError &) {
            // No usable other session (the server's connection limit, say): read on those
            // already open, or on the shared one alone.
            if (!m_workers.empty() && m_workers.back()->databaseName() == name)
                m_workers.pop_back();
            break;
        }
    }
    QStringList names{kSharedSession};
    for (const auto &worker : m_workers)
        names << worker->databaseName();
    return names;
}

void DreDatasets::copyStaging(const QString &worker)
{
    // Staged rows are private to the session that wrote them; each worker stages its own copy.
    platform::db::Query read(kSharedSession);
    read.setSql(QStringLiteral("select chave, numero from korva.clausula_in where chave in (1, 2)"));
    read.open();
    QStringList chaves;
    QStringList numeros;
    for (read.first(); !read.eof(); read.next()) {
        chaves << read.field(QStringLiteral("chave")).asText();
        numeros << read.field(QStringLiteral("numero")).asText();
    }
    execOn(worker, QStringLiteral("delete from korva.clausula_in where chave in (1, 2)"));
    platform::db::Query write(worker);
    write.setSql(QStringList{
        QStringLiteral("insert into korva.clausula_in (chave, numero)"),
        QStringLiteral("select x.chave, x.numero"),
        QStringLiteral("  from unnest(cast(:chaves as integer[]), cast(:numeros as numeric[])) as x(chave, numero)")});
    write.bind(QStringLiteral("chaves"), QStringLiteral("{%1}").arg(chaves.join(u',')));
    write.bind(QStringLiteral("numeros"), QStringLiteral("{%1}").arg(numeros.join(u',')));
    write.exec();
}

void DreDatasets::beginSnapshot(const QStringList &sessions)
{
    // The statements of a run are read as of one instant: on the shared session alone, one
    // transaction holds them; with others, the shared session exports the snapshot its
    // transaction reads and every other reads that same one, so a sale or a receipt committed
    // meanwhile is in all of them or in none.
    execOn(kSharedSession, QStringLiteral("begin isolation level repeatable read read only"));
    if (sessions.size() < 2)
        return;
    platform::db::Query exported(kSharedSession);
    exported.setSql(QStringLiteral("select pg_export_snapshot() as instantaneo"));
    exported.open();
    const QString snapshot = checkedSnapshotName(exported.field(QStringLiteral("instantaneo")).asText());
    if (m_afterSnapshotExported)
        m_afterSnapshotExported();
    for (const QString &worker : sessions.mid(1)) {
        execOn(worker, QStringLiteral("begin isolation level repeatable read read only"));
        execOn(worker, QStringLiteral("set transaction snapshot '%1'").arg(snapshot));
    }
}

void DreDatasets::endAfterFailure(bool ownTransaction)
{
    // The first failure is the one the user reads; what fails while cleaning up is not news.
    try {
        if (platform::db::Connection *shared = ownTransaction ? platform::db::Connection::find(kSharedSession) : nullptr) {
            if (shared->holdsHandle() && shared->inTransaction())
                execOn(kSharedSession, QStringLiteral("rollback"));
        }
    } catch (...) {
    }
    // Closing a worker session also closes the statement that was reading on it.
    m_workers.clear();
}

} // namespace module::reports::income_statement
