#pragma once

#include "module/reports/income_statement/companyfilters.h"
#include "platform/app/failure.h"
#include "platform/db/query.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace module::reports::income_statement {

// The parameters of one income statement run, as the form's controls give them.
struct DreParametros
{
    QStringList linhasEmpresa;   // the company memo, one code per line
    QDate dataInicial;
    QDate dataFinal;
    bool quebrarObjetoCusto = false;
};

// A company on the list that the session's user may not see (or that does not exist).
class CompanyNotPermitted : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// The datasets of the income statement and the steps that stage the filters and open them,
// in order, each fed from the ones before. Shared by the report form and the batch front end.
class DreDatasets
{
public:
    DreDatasets();

    platform::db::Query Q_ParamEmpresa;
    platform::db::Query Qr_Relatorio;
    platform::db::Query Qr_DespesaContabil;
    platform::db::Query Qr_LucroBrutoAtualizado;
    platform::db::Query Qr_LucroLiquido;

    // Stages the companies under key 1. A non-blank line that is not a number stops here with a
    // conversion error; the lines before it stay staged. A company the user may not see stops
    // the run with CompanyNotPermitted naming it, and nothing stays staged.
    void stageCompanies(const QStringList &linhasEmpresa);
    // Stages the stock locations of the staged companies under key 2.
    void stageStockLocations();
    // Opens the inventory, purchases and sales query; false when it has no row.
    bool openRelatorio(const QDate &dataInicial, const QDate &dataFinal);
    void openDespesaContabil(const QDate &dataInicial, const QDate &dataFinal, bool quebrarObjetoCusto);
    void openLucroBrutoAtualizado(const QDate &dataInicial, const QDate &dataFinal);
    void openLucroLiquido();

    // Runs all the steps; false when the inventory query is empty (the later datasets then keep
    // the state of the previous run).
    bool run(const DreParametros &p);

    QList<platform::db::Query *> datasets();

private:
    void refuseCompaniesNotPermitted();
};

// The text of a resource statement.
QString statementText(const QString &resource);

} // namespace module::reports::income_statement
