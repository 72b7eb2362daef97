/*
 * Writes a query's rows to a spreadsheet in either of two ways, explains a failed write and opens
 * the finished file. writeTypedRows picks each cell's type from the field's type through cellKind,
 * while writeContentTypedRows formats the value with displayText and lets that text decide. Both
 * leave null values without a cell and keep row 0 for headings, so record r lands in row r + 1.
 * After a failure, writeFailureText looks for a cause in the path before falling back on the
 * exception. The two launcher methods share launchViewer.
 */
#include "module/forms/spreadsheetexport.h"

#include "module/forms/detachedlaunch.h"
#include "module/forms/waitcursor.h"
#include "platform/app/failure.h"
#include "platform/db/query.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <unistd.h>

namespace module::forms {

using platform::xlsx::Sheet;

// Types not listed here, such as booleans, become text. The type is the field's, and the value
// itself may come in another form: a Number field can deliver a string, which writeNumber handles.
CellKind cellKind(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Number;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return CellKind::Integer;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

QString fieldDisplayName(const platform::db::Query &query, int column)
{
    return query.fieldName(column);
}

namespace {
bool isNull(const QVariant &value)
{
    return value.isNull() || !value.isValid();
}

// Numeric values arrive as exact decimal text; NaN and infinities have no cell of their own.
void writeNumber(Sheet &sheet, int row, int column, const QVariant &value)
{
    // The text is parsed with a decimal point, whatever the locale. What does not parse, or is not
    // finite, keeps its own wording in a text cell.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d))
            sheet.writeNumber(row, column, d);
        else
            sheet.writeText(row, column, text);
        return;
    }
    const double d = value.toDouble();
    if (std::isfinite(d))
        sheet.writeNumber(row, column, d);
    else
        sheet.writeText(row, column, value.toString());
}
}

// Dates are recognised by the value's own type, but the decimal point is replaced by the field's
// type, so "1234.5" becomes "1234,5" in a Number field under a decimal comma, while a text field
// keeps its points. No thousands separators are added.
QString displayText(const QVariant &value, QMetaType type, const QLocale &locale)
{
    if (isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        break;
    }
    QString text = value.toString();
    if (cellKind(type) == CellKind::Number)
        text.replace(u'.', locale.decimalPoint());
    return text;
}

// Returns the number of rows written, heading included, so an empty query gives 1.
int writeTypedRows(const platform::db::Query &query, Sheet &sheet)
{
    const int columns = query.fieldCount();
    for (int c = 0; c < columns; ++c)
        sheet.writeText(0, c, fieldDisplayName(query, c));
    QList<CellKind> kinds;
    for (int c = 0; c < columns; ++c)
        kinds << cellKind(query.fieldType(c));
    const int rows = query.rowCount();
    for (int r = 0; r < rows; ++r) {
        const int row = r + 1;
        for (int c = 0; c < columns; ++c) {
            const QVariant value = query.value(r, c);
            if (isNull(value))
                continue;
            switch (kinds[c]) {
            case CellKind::Number:
                writeNumber(sheet, row, c, value);
                break;
            case CellKind::Integer:
                sheet.writeNumber(row, c, double(value.toLongLong()));
                break;
            case CellKind::DateTime:
                // A plain date gets a date cell, with no midnight added to it.
                if (value.typeId() == QMetaType::QDate)
                    sheet.writeDate(row, c, value.toDate());
                else
                    sheet.writeDateTime(row, c, value.toDateTime());
                break;
            case CellKind::Text:
                sheet.writeText(row, c, value.toString());
                break;
            }
        }
    }
    return rows + 1;
}

// The text decides the cell, whatever the field's type: a text field holding "123" becomes a
// number. `columns` limits the output to the first fields, and 0 stands for all of them; a count
// out of range throws before anything is written.
void writeContentTypedRows(const platform::db::Query &query, Sheet &sheet, int columns, const QLocale &locale)
{
    if (columns == 0)
        columns = query.fieldCount();
    if (columns < 0 || columns > query.fieldCount())
        throw platform::xlsx::XlsxError(
            QStringLiteral("A consulta tem %1 campos; não há o campo %2.").arg(query.fieldCount()).arg(columns));
    // Headings come with the first record: an empty query has none. They are all written before
    // that record's cells so that the rows reach the writer in order.
    for (int c = 0; c < columns && query.rowCount() > 0; ++c) {
        const QString heading = fieldDisplayName(query, c);
        // Columns are only ever widened. The extra 3 here and 10 below leave some slack: a
        // 20-character text in a column 15 wide makes it 30, and later texts up to 30 change
        // nothing.
        if (sheet.columnWidth(c) < heading.size())
            sheet.setColumnWidth(c, heading.size() + 3);
        sheet.writeText(0, c, heading);
    }
    for (int r = 0; r < query.rowCount(); ++r) {
        const int j = r + 1;
        for (int c = 0; c < columns; ++c) {
            const QVariant value = query.value(r, c);
            if (isNull(value))
                continue;
            const QString text = displayText(value, query.fieldType(c), locale);
            if (sheet.columnWidth(c) < text.size())
                sheet.setColumnWidth(c, text.size() + 10);
            bool isNumber = false;
            // Read with the same locale displayText wrote the decimal separator in, so "1234,5"
            // comes back as 1234.5 under a decimal comma.
            const double number = locale.toDouble(text, &isNumber);
            if (isNumber && std::isfinite(number)) {
                sheet.writeNumber(j, c, number);
                continue;
            }
            // The whole text must match, so a value shown with its time, as "05/03/2024 10:20:30",
            // is written as text.
            const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (date.isValid())
                sheet.writeDate(j, c, date);
            else
                sheet.writeText(j, c, text);
        }
    }
}

// Returns an empty string when the path shows no obstacle. The causes start in lower case and have
// no full stop because writeFailureText sets them inside its sentence. The order matters: the
// folder is checked before the file, so the message names the outermost obstacle.
QString cannotWriteCause(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("nenhum arquivo foi informado");
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(target.absolutePath());
    const QFileInfo place(target.absolutePath());
    if (!place.exists())
        return QStringLiteral("a pasta %1 não existe").arg(folder);
    if (!place.isDir())
        return QStringLiteral("%1 não é uma pasta").arg(folder);
    if (target.isDir())
        return QStringLiteral("%1 é uma pasta").arg(shown);
    // The file is written beside its target and then put in its place: the folder must take
    // new files, and an existing file must be one the user may replace.
    if (::access(QFile::encodeName(target.absolutePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("sem permissão de escrita na pasta %1").arg(folder);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("sem permissão para substituir o arquivo %1").arg(shown);
    return {};
}

QString writeFailureText(const QString &path, const std::exception &failure)
{
    // The path is examined now, after the failure, so this finds only obstacles that are still
    // there. For others the exception's message is used.
    const QString cause = cannotWriteCause(path);
    if (cause.isEmpty())
        return platform::app::failureMessage(failure);
    // Both values go into one arg call, so a "%2" inside the path is not taken for the second
    // placeholder.
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), cause);
}

QString exportedFileLine(const QString &path)
{
    // Made absolute so that a relative path still tells the user which folder the file is in.
    return QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

namespace {
// Long enough for an opener with no application for the file, or an office suite that cannot
// start, to give up; short enough to pass for the start of the viewer itself.
constexpr std::chrono::milliseconds kViewerSettle{1500};

// False when the program is not found or its start is not reported as successful, so a caller can
// try another one.
bool launchViewer(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return false;
    // Destroyed only after the return value has been worked out, so it spans the whole launch.
    WaitCursor espera;
    return launchDetached(program, arguments, kViewerSettle).started();
}
} // namespace

bool SpreadsheetLauncher::openWithDesktop(const QString &file)
{
    // The file goes as an argument of its own, absolute so that it never reads as an option.
    return launchViewer(QStringLiteral("xdg-open"), {QFileInfo(file).absoluteFilePath()});
}

bool SpreadsheetLauncher::openWithOffice(const QString &file)
{
    return launchViewer(QStringLiteral("soffice"), {QStringLiteral("--calc"), QFileInfo(file).absoluteFilePath()});
}

} // namespace module::forms
