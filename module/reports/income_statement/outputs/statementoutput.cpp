/*
 * Turns an income statement into JSON, PDF or a workbook, written to a path or, for the first two,
 * returned as bytes. Both entry points switch on the format and share the same builders, so a file
 * and its bytes carry the same content. The workbook goes straight to its path through a writer of
 * its own.
 */
#include "module/reports/income_statement/outputs/statementoutput.h"

#include "module/reports/income_statement/outputs/columnsreportlayout.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "module/reports/income_statement/outputs/statementjson.h"
#include "module/reports/income_statement/outputs/statementworkbook.h"
#include "platform/app/failure.h"
#include "platform/report/output.h"
#include "platform/xlsx/workbook.h"

#include <QSaveFile>

namespace module::reports::income_statement {

namespace {
std::shared_ptr<const platform::report::Document> reportOf(const IncomeStatement &statement,
                                                       StatementOutputOptions options)
{
    // The workbook's statement sheet makes the same test, so the PDF and the sheet agree on when
    // columns stand side by side.
    if (printsInColumns(statement)) {
        ColumnsReportLayout layout(statement);
        layout.showCharts(options.charts);
        return layout.report().generate();
    }
    DreReportLayout layout;
    // This layout gets its statement here, not in its constructor, so bind comes before the report
    // is generated.
    layout.bind(statement);
    layout.showCharts(options.charts);
    return layout.report().generate();
}

void writeWorkbook(const IncomeStatement &statement, const QString &path, StatementOutputOptions options)
{
    // Rows go out as they are written: a long statement never sits whole in memory.
    platform::xlsx::Workbook workbook(path, {.constantMemory = true});
    fillStatementWorkbook(statement, workbook, options);
    // Saving comes last, once every sheet is filled; an exception while filling skips it.
    workbook.save();
}

void writeJson(const IncomeStatement &statement, const QString &path)
{
    // Complete or not at all, as the other formats.
    QSaveFile file(path);
    const QByteArray json = statementToJson(statement);
    // write gives the count of bytes taken, or -1, so comparing it with the size catches a short
    // write as well as an error. Until commit succeeds, a file already at the path keeps its old
    // content.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw platform::app::Failure(QString::fromUtf8("não foi possível gravar %1: %2").arg(path, file.errorString()));
}
}

void writeStatement(const IncomeStatement &statement, StatementFormat format, const QString &path,
                    StatementOutputOptions options)
{
    switch (format) {
    case StatementFormat::Json:
        writeJson(statement, path);
        return;
    case StatementFormat::Pdf:
        // The temporary shared pointer keeps the document alive until writePdf returns.
        platform::report::writePdf(*reportOf(statement, options), path);
        return;
    case StatementFormat::Workbook:
        writeWorkbook(statement, path, options);
        return;
    }
}

QByteArray statementBytes(const IncomeStatement &statement, StatementFormat format, StatementOutputOptions options)
{
    switch (format) {
    case StatementFormat::Json:
        return statementToJson(statement);
    case StatementFormat::Pdf:
        return platform::report::pdfBytes(*reportOf(statement, options));
    case StatementFormat::Workbook:
        // Leaves the switch for the throw below.
        break;
    }
    throw platform::app::Failure(QStringLiteral("A planilha só é gravada em arquivo."));
}

} // namespace module::reports::income_statement
