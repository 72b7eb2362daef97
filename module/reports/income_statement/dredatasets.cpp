#include "module/reports/income_statement/dredatasets.h"

#include "module/data/sessionhelpers.h"
#include "platform/app/failure.h"

#include <QFile>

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

DreDatasets::DreDatasets()
{
    Q_ParamEmpresa.setSql(QStringList{
        QStringLiteral("select *"),
        QStringLiteral("  from korva_ger.param_balanco_empresa"),
        QStringLiteral(" where codigo_empresa in (select numero from korva.clausula_in where chave = 1)")});
    Qr_Relatorio.setSql(lines(QStringLiteral(":/income_statement/sql/qr_relatorio.sql")));
    Qr_DespesaContabil.setSql(lines(QStringLiteral(":/income_statement/sql/qr_despesacontabil.sql")));
    Qr_LucroBrutoAtualizado.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucrobrutoatualizado.sql")));
    Qr_LucroLiquido.setSql(lines(QStringLiteral(":/income_statement/sql/qr_lucroliquido.sql")));
}

QList<platform::db::Query *> DreDatasets::datasets()
{
    return {&Qr_Relatorio, &Qr_DespesaContabil, &Qr_LucroBrutoAtualizado, &Qr_LucroLiquido};
}

void DreDatasets::stageCompanies(const QStringList &linhasEmpresa)
{
    {
        // Staged rows of sessions that have ended can never be read again; sweeping them at each
        // run keeps the staging table as small as the sessions alive.
        platform::db::Query sweep;
        sweep.setSql(QStringLiteral("select korva.limpa_sessoes_encerradas()"));
        sweep.exec();
    }
    data::DeleteClausulaIn(1);
    for (const QString &line : linhasEmpresa) {
        if (const std::optional<double> code = companyCode(line))
            data::InsertClausulaIn(1, *code);
    }
    refuseCompaniesNotPermitted();
}

void DreDatasets::refuseCompaniesNotPermitted()
{
    // A typed code reaches the report only when the user may see that company, as the form's
    // list of companies shows only those; otherwise nothing of the run is read.
    platform::db::Query check;
    check.setSql(QStringList{
        QStringLiteral("select distinct numero from korva.clausula_in"),
        QStringLiteral(" where chave = 1 and korva.permissao_empresa(numero) <> 1"),
        QStringLiteral(" order by numero")});
    check.open();
    if (check.isEmpty())
        return;
    QStringList codes;
    for (check.first(); !check.eof(); check.next())
        codes << check.field(QStringLiteral("numero")).asText();
    data::DeleteClausulaIn(1);
    throw CompanyNotPermitted(codes.size() == 1
        ? QStringLiteral("O seu usuário não tem acesso à empresa %1 (ou ela não existe). "
                         "Retire-a da lista de empresas.").arg(codes.first())
        : QStringLiteral("O seu usuário não tem acesso às empresas %1 (ou elas não existem). "
                         "Retire-as da lista de empresas.").arg(codes.join(QStringLiteral(", "))));
}

void DreDatasets::stageStockLocations()
{
    data::DeleteClausulaIn(2);
    Q_ParamEmpresa.close();
    Q_ParamEmpresa.open();
    for (Q_ParamEmpresa.first(); !Q_ParamEmpresa.eof(); Q_ParamEmpresa.next()) {
        for (int location : stockLocations(Q_ParamEmpresa.field(QStringLiteral("ALMOXARIFADOS")).asText()))
            data::InsertClausulaIn(2, location);
    }
}

bool DreDatasets::openRelatorio(const QDate &dataInicial, const QDate &dataFinal)
{
    Qr_Relatorio.close();
    Qr_Relatorio.bind(QStringLiteral("data_inicial"), dataInicial);
    Qr_Relatorio.bind(QStringLiteral("data_final"), dataFinal);
    Qr_Relatorio.open();
    return !Qr_Relatorio.isEmpty();
}

void DreDatasets::openDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto)
{
    Qr_DespesaContabil.close();
    Qr_DespesaContabil.bind(QStringLiteral("data_inicial"), dataInicial);
    Qr_DespesaContabil.bind(QStringLiteral("data_final"), dataFinal);
    Qr_DespesaContabil.bind(QStringLiteral("listar_objeto_custo"), quebrarObjetoCusto ? 1 : 0);
    Qr_DespesaContabil.open();
}

void DreDatasets::openLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal)
{
    Qr_Relatorio.first();
    Qr_LucroBrutoAtualizado.close();
    Qr_LucroBrutoAtualizado.bind(QStringLiteral("data_inicial"), dataInicial);
    Qr_LucroBrutoAtualizado.bind(QStringLiteral("data_final"), dataFinal);
    for (const char *name : {"receitas_vendas", "estoque_inicial", "compras", "estoque_final"})
        Qr_LucroBrutoAtualizado.bind(QString::fromLatin1(name), amount(Qr_Relatorio.field(QString::fromLatin1(name))));
    Qr_LucroBrutoAtualizado.open();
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

bool DreDatasets::run(const DreParametros &p)
{
    stageCompanies(p.linhasEmpresa);
    stageStockLocations();
    if (!openRelatorio(p.dataInicial, p.dataFinal))
        return false;
    openDespesaContabil(p.dataInicial, p.dataFinal, p.quebrarObjetoCusto);
    openLucroBrutoAtualizado(p.dataInicial, p.dataFinal);
    openLucroLiquido();
    return true;
}

} // namespace module::reports::income_statement
