#pragma once

#include <QString>

namespace module::reports::income_statement {

class IncomeStatement;

// The files a statement is written as.
enum class StatementFormat {
    Json,     // its four datasets (see statementjson.h)
    Pdf,      // the report, as the preview shows it
    Workbook, // the statement, the family and group table and the expenses (see statementworkbook.h)
};

// Writes the statement as `format` into the file `path`, created or replaced. The one way every
// front end writes a statement to a file; all of them read the statement alone. Failures throw
// (korva::report::ReportError, korva::xlsx::XlsxError, or platform::app::Failure naming the file).
void writeStatement(const IncomeStatement &statement, StatementFormat format, const QString &path);

} // namespace module::reports::income_statement
