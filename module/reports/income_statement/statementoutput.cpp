#include "module/reports/income_statement/statementoutput.h"

#include "module/reports/income_statement/drereportlayout.h"
#include "module/reports/income_statement/incomestatement.h"
#include "module/reports/income_statement/statementjson.h"
#include "module/reports/income_statement/statementworkbook.h"
#include "platform/app/failure.h"
#include "platform/xlsx/workbook.h"

#include <QFile>

namespace module::reports::income_statement {

namespace {
void writeJson(const IncomeStatement &statement, const QString &path)
{
    const QByteArray json = statementToJson(statement);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size() || !file.flush())
        throw platform::app::Failure(
            QString::fromUtf8("não foi possível gravar %1: %2").arg(path, file.errorString()));
}

void writePdf(const IncomeStatement &statement, const QString &path)
{
    DreReportLayout layout;
    layout.bind(statement);
    korva::report::Report &report = layout.report();
    report.setDevice(korva::report::Device::PDFFile);
    report.setOutputFileName(path);
    report.setShowPrintDialog(false);
    report.print();
}

void writeWorkbook(const IncomeStatement &statement, const QString &path)
{
    // Rows go out as they are written: a long statement never sits whole in memory.
    korva::xlsx::Workbook workbook(path, {.constantMemory = true});
    fillStatementWorkbook(statement, workbook);
    workbook.save();
}
}

void writeStatement(const IncomeStatement &statement, StatementFormat format, const QString &path)
{
    switch (format) {
    case StatementFormat::Json:
        writeJson(statement, path);
        return;
    case StatementFormat::Pdf:
        writePdf(statement, path);
        return;
    case StatementFormat::Workbook:
        writeWorkbook(statement, path);
        return;
    }
}

} // namespace module::reports::income_statement
