/*
 * Turns a statement into JSON, PDF or a workbook, either in a file or as bytes in memory. Both
 * entry points switch on the format and share the same JSON and report builders, so file and bytes
 * come from the same source. Only the file route can make a workbook.
 */
#include "module/reports/income_statement/statementoutput.h"

#include "module/reports/income_statement/columnsreportlayout.h"
#include "module/reports/income_statement/drereportlayout.h"
#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementjson.h"
#include "module/reports/income_statement/statementworkbook.h"
#include "platform/app/failure.h"
#include "platform/report/output.h"
#include "platform/xlsx/workbook.h"

#include <QSaveFile>

namespace module::reports::income_statement {

namespace {
// A statement of more than one column goes to the columns layout, any other to the single-column
// one, which must be bound to the statement before its report is generated.
std::shared_ptr<const korva::report::Document> reportOf(const IncomeStatement &statement)
{
    if (statement.columns().size() > 1)
        return ColumnsReportLayout(statement).report().generate();
    DreReportLayout layout;
    layout.bind(statement);
    return layout.report().generate();
}

void writeWorkbook(const IncomeStatement &statement, const QString &path)
{
    // Rows go out as they are written: a long statement never sits whole in memory.
    korva::xlsx::Workbook workbook(path, {.constantMemory = true});
    fillStatementWorkbook(statement, workbook);
    workbook.save();
}

void writeJson(const IncomeStatement &statement, const QString &path)
{
    // Complete or not at all, as the other formats.
    QSaveFile file(path);
    const QByteArray json = statementToJson(statement);
    // The tests run in this order and stop at the first failure. Until commit succeeds the data
    // sits in a temporary file, so a failed open or short write leaves an existing file at path as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw platform::app::Failure(QString::fromUtf8("não foi possível gravar %1: %2").arg(path, file.errorString()));
}
}

void writeStatement(const IncomeStatement &statement, StatementFormat format, const QString &path)
{
    switch (format) {
    case StatementFormat::Json:
        writeJson(statement, path);
        return;
    case StatementFormat::Pdf:
        korva::report::writePdf(*reportOf(statement), path);
        return;
    case StatementFormat::Workbook:
        writeWorkbook(statement, path);
        return;
    }
}

QByteArray statementBytes(const IncomeStatement &statement, StatementFormat format)
{
    switch (format) {
    case StatementFormat::Json:
        return statementToJson(statement);
    case StatementFormat::Pdf:
        return korva::report::pdfBytes(*reportOf(statement));
    case StatementFormat::Workbook:
        // Workbook is constructed on a path, so this format falls through to the exception.
        break;
    }
    throw platform::app::Failure(QStringLiteral("A planilha só é gravada em arquivo."));
}

} // namespace module::reports::income_statement
