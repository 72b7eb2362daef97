#pragma once

#include "module/reports/income_statement/outputs/outputoptions.h"

#include <QByteArray>
#include <QString>

namespace module::reports::income_statement {

class IncomeStatement;

// The files a statement is written as.
enum class StatementFormat {
    Json,     // its four datasets (see statementjson.h)
    Pdf,      // the report, as the preview shows it
    Workbook, // the statement, the family and group table and the expenses (see statementworkbook.h)
};

// The one way every front end writes a statement out; all of them read the statement alone.
// Failures throw (platform::report::ReportError, platform::xlsx::XlsxError, or platform::app::Failure
// naming the file).

// Writes the statement as `format` into the file `path`, created or replaced.
void writeStatement(const IncomeStatement &statement, StatementFormat format, const QString &path,
                    StatementOutputOptions options = {});
// The statement in a format made whole in memory (JSON, PDF), for a caller that writes and syncs
// the bytes itself. A workbook is written only by name: it throws Failure.
QByteArray statementBytes(const IncomeStatement &statement, StatementFormat format,
                          StatementOutputOptions options = {});

} // namespace module::reports::income_statement
