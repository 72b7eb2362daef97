// Batch front end of the income statement: stages the filters, opens the four datasets in its
// own database session and writes them as JSON and/or the report as PDF.
#include "apps/dre/jsonwriter.h"
#include "apps/dre/options.h"
#include "module/reports/income_statement/dredatasets.h"
#include "module/reports/income_statement/drereportlayout.h"
#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementworkbook.h"
#include "platform/app/failure.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

void writePdf(DreDatasets &datasets, const IncomeStatement &statement, const apps::dre::Options &options)
{
    // The logo is the session's current company's: make it the company that heads the report.
    {
        platform::db::Query setEmpresa;
        setEmpresa.setSql(QStringLiteral("select korva.pkg_korva_set_empresa(:empresa)"));
        setEmpresa.bind(QStringLiteral("empresa"), firstCompany(options.companies));
        setEmpresa.open();
    }
    DreReportLayout layout;
    layout.setDatasets(datasets);
    layout.bindStatement(statement);
    korva::report::Report &report = layout.report();
    report.setDevice(korva::report::Device::PDFFile);
    report.setOutputFileName(options.pdf);
    report.setShowPrintDialog(false);
    report.print();
}

void writeXlsx(const IncomeStatement &statement, const QString &path)
{
    korva::xlsx::Workbook workbook(path, {.constantMemory = true});
    fillStatementWorkbook(statement, workbook);
    workbook.save();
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

    QSqlDatabase db = platform::db::addDatabaseFromConnInfo(
        QStringLiteral("dre"), options.db.isEmpty() ? qEnvironmentVariable("KORVA_DRE_DB") : options.db);
    if (!db.open())
        return fail(QStringLiteral("não foi possível conectar ao banco de dados: %1").arg(db.lastError().databaseText()),
                    DatabaseFailure);

    try {
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.adopt(db.driver());
        {
            QSqlQuery nls(db);
            if (!nls.exec(QStringLiteral("select korva.set_nls_parameters()")))
                throw platform::db::DatabaseError::fromSqlError(nls.lastError());
        }
        DreDatasets datasets;
        const DreParametros p{options.companies, options.from, options.to, options.costObjects};
        StatementHeading heading;
        heading.company = descricaoEmpresa(firstCompany(options.companies));
        heading.periodStart = options.from.toString(QStringLiteral("dd/MM/yyyy"));
        heading.periodEnd = options.to.toString(QStringLiteral("dd/MM/yyyy"));
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, heading);
        if (!statement)
            return fail(QString::fromUtf8("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."),
                        NoData);
        if (!options.json.isEmpty() && !writeFile(options.json, apps::dre::statementToJson(*statement), &error))
            return fail(error, DatabaseFailure);
        if (!options.pdf.isEmpty())
            writePdf(datasets, *statement, options);
        if (!options.xlsx.isEmpty())
            writeXlsx(*statement, options.xlsx);
    } catch (const korva::report::ReportError &e) {
        return fail(e.message(), DatabaseFailure);
    } catch (const korva::xlsx::XlsxError &e) {
        return fail(e.message(), DatabaseFailure);
    } catch (const platform::db::DatabaseError &e) {
        return fail(e.message(), DatabaseFailure);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), DatabaseFailure);
    }
    return Done;
}
