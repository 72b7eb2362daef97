// Batch front end of the income statement: stages the filters, opens the four datasets in its
// own database session and writes them as JSON and/or the report as PDF.
#include "apps/dre/jsonwriter.h"
#include "apps/dre/options.h"
#include "module/reports/income_statement/dredatasets.h"
#include "module/reports/income_statement/drereportlayout.h"
#include "platform/app/failure.h"
#include "module/data/modulesettings.h"
#include "module/data/tdatamodule_library.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"

#include <QApplication>
#include <QFile>

#include <QDir>

#include <cstdio>
#include <unistd.h>

using namespace module::reports::income_statement;

namespace {
enum Exit { Done = 0, DatabaseFailure = 1, BadArguments = 2, NoData = 3 };

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "dre: %s\n", qPrintable(message));
    return code;
}

bool writeFile(const QString &name, const QByteArray &bytes, QString *error)
{
    if (name == u"-") {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("não foi possível gravar %1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

// The first company on the command line heads the report, as the form's company list names it.
double firstCompany(const QStringList &companies)
{
    for (const QString &c : companies)
        if (!c.trimmed().isEmpty())
            return c.trimmed().toDouble();
    return 0;
}

void writePdf(DreDatasets &datasets, const apps::dre::Options &options)
{
    const double empresa = firstCompany(options.companies);
    // The logo is the session's current company's: make it the company that heads the report.
    {
        platform::db::Query setEmpresa;
        setEmpresa.setSql(QStringLiteral("select korva.pkg_korva_set_empresa(:empresa)"));
        setEmpresa.bind(QStringLiteral("empresa"), empresa);
        setEmpresa.open();
    }
    DreReportLayout layout;
    layout.setDatasets(datasets);
    const QString nomeEmpresa = descricaoEmpresa(empresa);
    const QString inicio = options.from.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = options.to.toString(QStringLiteral("dd/MM/yyyy"));
    layout.setCabecalho({[nomeEmpresa] { return nomeEmpresa; }, [inicio] { return inicio; }, [fim] { return fim; }});
    layout.ajustarLayout(options.costObjects);
    korva::report::Report &report = layout.report();
    report.setDevice(korva::report::Device::PDFFile);
    report.setOutputFileName(options.pdf);
    report.setShowPrintDialog(false);
    report.print();
}
}

int main(int argc, char **argv)
{
    // A batch command: it never opens a window, with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toUtf8() + "/runtime-dre-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    apps::dre::Options options;
    QString error;
    if (!apps::dre::parseOptions(app.arguments().mid(1), &options, &error))
        return fail(error, BadArguments);

    try {
        // A session of its own, opened from the connection info as libpq parses it and prepared
        // as the module prepares every session it opens (role check, settings, company).
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.setOwnConnectionParameters(platform::db::parseConnectionString(
            options.db.isEmpty() ? qEnvironmentVariable("KORVA_DRE_DB") : options.db));
        const QString rolePassword = module::data::ModuleSettings::load().rolePassword;
        connection.setAfterConnect([rolePassword](platform::db::Connection &c) {
            module::data::prepareSuiteSession(c, rolePassword, 1);
        });
        connection.handle();
        DreDatasets datasets;
        const DreParametros p{options.companies, options.from, options.to, options.costObjects};
        if (!datasets.run(p))
            return fail(QString::fromUtf8("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."),
                        NoData);
        if (!options.json.isEmpty()) {
            const QByteArray json = apps::dre::datasetsToJson({
                {QStringLiteral("Qr_Relatorio"), &datasets.Qr_Relatorio},
                {QStringLiteral("Qr_DespesaContabil"), &datasets.Qr_DespesaContabil},
                {QStringLiteral("Qr_LucroBrutoAtualizado"), &datasets.Qr_LucroBrutoAtualizado},
                {QStringLiteral("Qr_LucroLiquido"), &datasets.Qr_LucroLiquido},
            });
            if (!writeFile(options.json, json, &error))
                return fail(error, DatabaseFailure);
        }
        if (!options.pdf.isEmpty())
            writePdf(datasets, options);
    } catch (const CompanyNotPermitted &e) {
        return fail(QString::fromUtf8(e.what()), BadArguments);
    } catch (const korva::report::ReportError &e) {
        return fail(e.message(), DatabaseFailure);
    } catch (const platform::db::DatabaseError &e) {
        return fail(e.message(), DatabaseFailure);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), DatabaseFailure);
    }
    return Done;
}
