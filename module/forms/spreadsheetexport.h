#pragma once

#include "platform/xlsx/workbook.h"

#include <QLocale>
#include <QMetaType>
#include <QString>

#include <exception>

namespace platform::db { class Query; }

namespace module::forms {

// How a column's cells are written by the direct export: by the field's kind, not its content.
enum class CellKind { Number, Integer, DateTime, Text };

// PostgreSQL numeric (reported as Double) is the suite's number and lands as a number;
// integer, smallint and bigint as whole numbers; date and timestamp as date-times; the rest
// (text, time, boolean, ...) as the text the field shows.
CellKind cellKind(QMetaType type);

// A column's heading: its display name (the query layer gives no label, so the field's name).
QString fieldDisplayName(const platform::db::Query &query, int column);

// The direct export's sheet: the heading row, then one row per record, cells typed by kind.
// A null value leaves its cell empty, whatever its kind. Returns the rows written (heading
// included). The query's cursor is not moved.
int writeTypedRows(const platform::db::Query &query, platform::xlsx::Sheet &sheet);

// The export through the spreadsheet application, done with the writer: the first `columns`
// fields (all when 0), each cell typed by what its text reads as in `locale` (a number, then a
// date, else text), headings written with the first record (none for an empty query), column
// widths grown to a heading's length + 3 and a value's length + 10, never narrowed. Throws
// XlsxError for a column beyond the query's fields.
void writeContentTypedRows(const platform::db::Query &query, platform::xlsx::Sheet &sheet, int columns,
                           const QLocale &locale);

// A value as the field shows it in `locale`: numbers with the locale's decimal separator and
// no grouping, dates dd/mm/yyyy, date-times dd/mm/yyyy hh:mm:ss; null is empty.
QString displayText(const QVariant &value, QMetaType type, const QLocale &locale);

// Why `path` cannot be written, in the user's words ("a pasta X não existe", "X é uma pasta",
// "sem permissão de escrita na pasta X", ...); empty when nothing about the place stands in the
// way.
QString cannotWriteCause(const QString &path);
// The text of an export that failed: the cause the place gives, else the failure's own message.
QString writeFailureText(const QString &path, const std::exception &failure);
// The line that tells where an export went: "Arquivo: " and the file's absolute path.
QString exportedFileLine(const QString &path);

// Opens a saved file for viewing. Each attempt returns false when it could not start a viewer:
// the program is missing, or it ended with a failure within its first moments (an opener with
// no application for the file, an office suite that dies while starting). Tests put their own
// in place of the desktop's.
class SpreadsheetLauncher
{
public:
    virtual ~SpreadsheetLauncher() = default;
    // The desktop's default application for the file, through xdg-open.
    virtual bool openWithDesktop(const QString &file);
    // LibreOffice Calc ("soffice --calc FILE"), when installed.
    virtual bool openWithOffice(const QString &file);
};

} // namespace module::forms
