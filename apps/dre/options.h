#pragma once

#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/statement/statementanalysis.h"
#include "module/reports/income_statement/statement/statementcolumns.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace apps::dre {

struct Options
{
    QList<int> companies;   // in the order given; the first heads the report
    QDate from;
    QDate to;
    bool costObjects = false;
    bool charts = false;    // the chart pages in the PDF and the charts in the workbook
    module::reports::income_statement::ColumnMode columns = module::reports::income_statement::ColumnMode::Period;
    module::reports::income_statement::StatementAnalysis analysis = {};
    bool accumulated = false;   // months or quarters, each column from the period's first day
    bool help = false;      // --help or -h standing as an option: print the usage and stop, nothing else is checked
    QString db;
    QString json;   // file name, "-" for standard output, empty for none
    QString pdf;    // file name, empty for none
    QString xlsx;   // file name, empty for none
    // --explain: the figure whose rows --json writes instead of the statement
    std::optional<module::reports::income_statement::ExplainTarget> explain;
};

// Parses the command line (without the program name). On a bad argument returns false and
// sets a one-line message saying which. Touches neither the file system nor the database.
bool parseOptions(const QStringList &args, Options *options, QString *error);
// A company code as the server keeps it (a positive integer column): ASCII digits only, blanks
// around them allowed, 1 to 2147483647. Nothing for anything else.
std::optional<int> parseCompanyCode(QStringView text);
// The columns the options ask for (throws ColumnsRefused when the period or the companies cannot
// give them).
QList<module::reports::income_statement::StatementColumn> optionColumns(const Options &options);
// The usage text printed by --help.
QString usage();

} // namespace apps::dre
