// Batch front end of the income statement: stages the filters, opens the four datasets in its
// own database session and writes the statement as JSON, as the report in PDF and/or as a workbook.
#include "apps/dre/interrupt.h"
#include "apps/dre/options.h"
#include "apps/dre/outputfile.h"
#include "module/reports/income_statement/outputs/compositionjson.h"
#include "module/reports/income_statement/statement/compositionreader.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/statementoutput.h"
#include "platform/app/failure.h"
#include "module/data/modulesettings.h"
#include "module/data/tdatamodule_library.h"
#include "platform/db/cancellation.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/report/report.h"
#include "platform/db/runscope.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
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

// Whatever the toolkit or the database layer says on the way (a server's notice, a warning of
// Qt's) reaches stderr as this command's, one prefixed line per line.
void messageHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    for (const QString &line : message.split(u'\n', Qt::SkipEmptyParts))
        std::fprintf(stderr, "dre: %s\n", qPrintable(line));
}

// The toolkit wants a runtime folder of the user's own. Without XDG_RUNTIME_DIR it would make
// (and chmod) $TMPDIR/runtime-USER, a fixed name another user may have planted first, as a folder
// or as a link to one of ours; a folder made by mkdtemp is new, private and this run's alone.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/dre-runtime-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_error = errno;
            return;
        }
        m_path = QFile::decodeName(pattern);
        qputenv("XDG_RUNTIME_DIR", pattern);
    }
    // Why no folder could be made (errno), 0 when there is one. Without it the toolkit would
    // fall back on the fixed name.
    int error() const { return m_error; }
    ~PrivateRuntimeFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

private:
    QString m_path;
    int m_error = 0;
};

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

QByteArray statementPdf(const IncomeStatement &statement, const apps::dre::Options &options)
{
    // The logo is the session's current company's: the company that heads the report is made
    // current for one transaction, in which the pages are drawn.
    platform::db::Connection *session = platform::db::Connection::find(QStringLiteral("Data_Base"));
    session->beginTransaction({QStringLiteral("begin isolation level read committed read only")});
    try {
        platform::db::Query setEmpresa;
        setEmpresa.setSql(QStringLiteral("select set_config('korva.empresa', cast(:empresa as text), true)"));
        setEmpresa.bind(QStringLiteral("empresa"), options.companies.first());
        setEmpresa.open();
        // The bytes are written here, every write checked, rather than by the engine's file device.
        QByteArray bytes = statementBytes(statement, StatementFormat::Pdf, {.charts = options.charts});
        platform::db::Query commit;
        commit.setSql(QStringLiteral("commit"));
        commit.exec();
        return bytes;
    } catch (...) {
        try {
            platform::db::Query rollback;
            rollback.setSql(QStringLiteral("rollback"));
            rollback.exec();
        } catch (...) {
            // the first failure is the one reported
        }
        throw;
    }
}
}

int main(int argc, char **argv)
{
    const bool stdoutOpen = reserveStandardDescriptors();
    // A reader that went away is a write error to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything is made (the runtime folder, a temporary file): a signal from here on ends
    // the run through its cleanup, never by the default action that would leave them behind.
    apps::dre::cancelStatementsOnInterrupt();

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
    const QStringList given{options.json, options.pdf, options.xlsx};
    QStringList targets;
    if (!apps::dre::checkOutputPaths(given, &targets, &error))
        return fail(error, BadArguments);
    if (options.json == u"-" && !stdoutOpen)
        return fail(QStringLiteral("a saída padrão está fechada; não há onde gravar o JSON"), Failure);
    // The deployment settings, as the module reads them: one it cannot take is a bad argument.
    const module::data::ModuleSettings settings = module::data::ModuleSettings::load();
    if (!settings.problem.isEmpty())
        return fail(settings.problem, BadArguments);
    // Where to connect, as libpq reads it: --db, else the settings' (KORVA_DRE_DB, else the
    // file's conninfo). A malformed text is a bad argument, found before anything starts.
    const bool dbGiven = !options.db.isEmpty();
    platform::db::ConnectionParameters connectionParameters;
    try {
        connectionParameters = platform::db::parseConnectionString(dbGiven ? options.db : settings.conninfo);
    } catch (const platform::db::DatabaseError &e) {
        return fail(QStringLiteral("%1: %2").arg(dbGiven ? QStringLiteral("--db") : settings.conninfoSource, e.message()),
                    BadArguments);
    }

    // A batch command: it never opens a window, with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateRuntimeFolder runtimeFolder;
    if (runtimeFolder.error())
        return fail(QStringLiteral("não foi possível criar uma pasta temporária em %1: %2")
                        .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(runtimeFolder.error()))),
                    Failure);
    qInstallMessageHandler(messageHandler);
    // Qt sees none of the arguments: they are this command's, not options of the toolkit.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    try {
        // The whole command is one run: a session lost on the way is never opened again.
        platform::db::RunScope run;
        // The run starts with no cancel standing: one asked for by a signal that came earlier
        // stands again, so the first statement ends the run.
        if (apps::dre::interrupted())
            platform::db::cancellation::request();
        refuseTooManyCompanies(options.companies.size());
        // A session of its own, opened from the connection info as libpq parsed it and prepared
        // as the module prepares every session it opens (role check, settings, company).
        platform::db::Connection connection(QStringLiteral("Data_Base"));
        connection.setOwnConnectionParameters(connectionParameters);
        connection.setLockTimeout(settings.lockTimeoutSeconds * 1000);
        const QString rolePassword = settings.rolePassword;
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
        const DreParametros p{linhasEmpresa, options.from,     options.to,         options.costObjects,
                              options.columns, options.analysis, options.accumulated};
        StatementHeading heading;
        heading.company = companiesCaption(options.companies);
        heading.periodStart = options.from.toString(QStringLiteral("dd/MM/yyyy"));
        heading.periodEnd = options.to.toString(QStringLiteral("dd/MM/yyyy"));
        const int columns = int(optionColumns(options).size());
        // The rows behind a figure are read in the very snapshot the statement is read in: one
        // transaction holds both (the statement then reads on this session alone).
        // On the standby the settings name when they name one: the statement is read there.
        platform::db::Connection *reading = &connection;
        if (options.explain) {
            reading = platform::db::Connection::find(datasets.session());
            reading->beginTransaction({QStringLiteral("begin isolation level repeatable read read only")});
        }
        step(columns == 1 ? QStringLiteral("lendo o demonstrativo")
                          : QStringLiteral("lendo o demonstrativo, %1 colunas de uma vez").arg(columns));
        const std::optional<IncomeStatement> statement = runIncomeStatement(datasets, p, heading);
        if (!statement)
            return fail(QString::fromUtf8("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!."),
                        NoData);
        QByteArray explained;
        if (options.explain) {
            step(QStringLiteral("lendo a composição de %1").arg(explainTargetText(*options.explain)));
            try {
                explained = compositionToJson(readComposition(datasets, p, *statement, *options.explain));
            } catch (const ExplainTargetNotFound &e) {
                return fail(QStringLiteral("--explain %1: %2").arg(explainTargetText(*options.explain), e.message()),
                            BadArguments);
            }
            platform::db::Query commit(reading->databaseName());
            commit.setSql(QStringLiteral("commit"));
            commit.exec();
        }

        // Each file is written beside its target and put in place only once every output,
        // standard output included, has been written in full and synced to disk.
        std::vector<std::unique_ptr<apps::dre::StagedFile>> staged;
        auto stage = [&](int output) -> apps::dre::StagedFile * {
            staged.push_back(std::make_unique<apps::dre::StagedFile>(given.at(output), targets.at(output)));
            return staged.back()->create(&error) ? staged.back().get() : nullptr;
        };
        QByteArray json;
        if (!options.json.isEmpty()) {
            step(QStringLiteral("gerando o JSON"));
            json = options.explain ? explained : statementBytes(*statement, StatementFormat::Json);
            if (options.json != u"-") {
                apps::dre::StagedFile *file = stage(0);
                if (!file || !file->write(json, &error))
                    return fail(error, Failure);
            }
        }
        if (!options.pdf.isEmpty()) {
            apps::dre::StagedFile *file = stage(1);
            step(QStringLiteral("gerando o PDF"));
            if (!file || !file->write(statementPdf(*statement, options), &error))
                return fail(error, Failure);
        }
        if (!options.xlsx.isEmpty()) {
            apps::dre::StagedFile *file = stage(2);
            if (!file)
                return fail(error, Failure);
            step(QStringLiteral("gerando a planilha"));
            // The workbook writer writes the temporary file by name and speaks of that name; the
            // user gave the target's.
            try {
                writeStatement(*statement, StatementFormat::Workbook, file->temporaryPath(), {.charts = options.charts});
            } catch (const platform::xlsx::XlsxError &e) {
                return fail(file->named(e.message()), Failure);
            }
            if (!file->sync(&error))
                return fail(error, Failure);
        }
        if (apps::dre::interrupted())
            return fail(QStringLiteral("interrompido; nada foi gravado"), Failure);
        if (options.json == u"-" && (!apps::dre::writeAll(STDOUT_FILENO, json) || !apps::dre::syncStandardOutput()))
            return fail(QStringLiteral("não foi possível gravar o JSON na saída padrão: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))),
                        Failure);
        std::vector<apps::dre::StagedFile *> files;
        for (const auto &file : staged)
            files.push_back(file.get());
        if (!apps::dre::commitAll(files, &error))
            return fail(error, Failure);
    } catch (const CompanyListRefused &e) {
        return fail(QString::fromUtf8(e.what()), BadArguments);
    } catch (const platform::report::ReportError &e) {
        return fail(e.message(), Failure);
    } catch (const platform::xlsx::XlsxError &e) {
        return fail(e.message(), Failure);
    } catch (const platform::db::DatabaseError &e) {
        if (e.recoveryConflict())
            return fail(QString::fromUtf8("os dados mudaram na réplica durante a leitura; execute novamente (%1)").arg(e.message()),
                        Failure);
        return fail(e.message(), Failure);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), Failure);
    }
    return Done;
}
