// Batch front end of the income statement: stages the filters, opens the four datasets in its
// own database session and writes the statement as JSON, as the report in PDF and/or as a workbook.
#include "apps/dre/jsonwriter.h"
#include "apps/dre/options.h"
#include "apps/dre/outputfile.h"
#include "module/reports/income_statement/dredatasets.h"
#include "module/reports/income_statement/drereportlayout.h"
#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementworkbook.h"
#include "platform/app/failure.h"
#include "module/data/modulesettings.h"
#include "module/data/tdatamodule_library.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QFile>

#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace module::reports::income_statement;

namespace {
enum Exit { Done = 0, Failure = 1, BadArguments = 2, NoData = 3 };

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "dre: %s\n", qPrintable(message));
    return code;
}

// What the run is doing, for someone watching a terminal; scripts that keep standard error get
// only the failures.
void step(const QString &text)
{
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal)
        std::fprintf(stderr, "dre: %s...\n", qPrintable(text));
}

// Whether standard output was open at start. Descriptors 0 to 2 found closed are pointed at
// /dev/null, so that no file or database socket opened later takes their number and receives
// what was meant for the terminal.
bool reserveStandardDescriptors()
{
    const bool stdoutOpen = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
    return stdoutOpen;
}

// The companies as the report names them, each once, in the order given.
QString companiesCaption(const QList<int> &companies)
{
    QStringList names;
    QList<int> seen;
    for (int code : companies) {
        if (seen.contains(code))
            continue;
        seen << code;
        names << descricaoEmpresa(code);
    }
    return names.join(QStringLiteral(", "));
}

void writePdf(DreDatasets &datasets, const IncomeStatement &statement, const apps::dre::Options &options,
              const QString &fileName)
{
    // The logo is the session's current company's: make it the company that heads the report.
    {
        platform::db::Query setEmpresa;
        setEmpresa.setSql(QStringLiteral("select korva.pkg_korva_set_empresa(:empresa)"));
        setEmpresa.bind(QStringLiteral("empresa"), options.companies.first());
        setEmpresa.open();
    }
    DreReportLayout layout;
    layout.setDatasets(datasets);
    layout.bindStatement(statement);
    korva::report::Report &report = layout.report();
    report.setDevice(korva::report::Device::PDFFile);
    report.setOutputFileName(fileName);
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
    const bool stdoutOpen = reserveStandardDescriptors();
    // A reader that went away is a write error to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    // Everything that needs neither Qt's application object nor the database is settled first:
    // a bad argument or output path stops the run before anything is touched.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    apps::dre::Options options;
    QString error;
    if (!apps::dre::parseOptions(args, &options, &error))
        return fail(error, BadArguments);
    if (options.help)
        return apps::dre::writeAll(STDOUT_FILENO, apps::dre::usage().toLocal8Bit()) ? Done : Failure;
    QStringList targets;
    if (!apps::dre::checkOutputPaths({options.json, options.pdf, options.xlsx}, &targets, &error))
        return fail(error, BadArguments);
    if (options.json == u"-" && !stdoutOpen)
        return fail(QStringLiteral("a saída padrão está fechada; não há onde gravar o JSON"), Failure);

    // A batch command: it never opens a window, with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toUtf8() + "/runtime-dre-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // Qt sees none of the arguments: they are this command's, not options of the toolkit.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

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
        step(QStringLiteral("conectando ao banco"));
        connection.handle();
        DreDatasets datasets;
        // The codes go on as plain digits, which every locale reads as the same whole number.
        QStringList linhasEmpresa;
        for (int code : options.companies)
            linhasEmpresa << QString::number(code);
        const DreParametros p{linhasEmpresa, options.from, options.to, options.costObjects, options.columns,
                              options.analysis};
        StatementHeading heading;
        heading.company = companiesCaption(options.companies);
        heading.periodStart = options.from.toString(QStringLiteral("dd/MM/yyyy"));
        heading.periodEnd = options.to.toString(QStringLiteral("dd/MM/yyyy"));
        const int columns = int(statementColumns(options.columns, options.from, options.to).size());
        step(columns == 1 ? QStringLiteral("lendo o demonstrativo")
                          : QStringLiteral("lendo o demonstrativo, %1 colunas de uma vez").arg(columns));
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, heading);
        if (!statement)
            return fail(QString::fromUtf8("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."),
                        NoData);

        // Each file is written beside its target and put in place only once every output,
        // standard output included, has been written in full.
        std::vector<std::unique_ptr<apps::dre::StagedFile>> staged;
        auto stage = [&](const QString &target) -> apps::dre::StagedFile * {
            staged.push_back(std::make_unique<apps::dre::StagedFile>(target));
            return staged.back()->create(&error) ? staged.back().get() : nullptr;
        };
        QByteArray json;
        if (!options.json.isEmpty()) {
            step(QStringLiteral("gerando o JSON"));
            json = apps::dre::statementToJson(*statement);
            if (options.json != u"-") {
                apps::dre::StagedFile *file = stage(targets.at(0));
                if (!file || !file->write(json, &error))
                    return fail(error, Failure);
            }
        }
        if (!options.pdf.isEmpty()) {
            apps::dre::StagedFile *file = stage(targets.at(1));
            if (!file)
                return fail(error, Failure);
            step(QStringLiteral("gerando o PDF"));
            writePdf(datasets, *statement, options, file->temporaryPath());
        }
        if (!options.xlsx.isEmpty()) {
            apps::dre::StagedFile *file = stage(targets.at(2));
            if (!file)
                return fail(error, Failure);
            step(QStringLiteral("gerando a planilha"));
            writeXlsx(*statement, file->temporaryPath());
        }
        if (options.json == u"-" && !apps::dre::writeAll(STDOUT_FILENO, json))
            return fail(QStringLiteral("não foi possível gravar o JSON na saída padrão: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))),
                        Failure);
        for (const auto &file : staged)
            if (!file->commit(&error))
                return fail(error, Failure);
    } catch (const CompanyNotPermitted &e) {
        return fail(QString::fromUtf8(e.what()), BadArguments);
    } catch (const korva::report::ReportError &e) {
        return fail(e.message(), Failure);
    } catch (const korva::xlsx::XlsxError &e) {
        return fail(e.message(), Failure);
    } catch (const platform::db::DatabaseError &e) {
        return fail(e.message(), Failure);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), Failure);
    }
    return Done;
}
