#include "module/forms/spreadsheetexport.h"

#include "platform/db/query.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

namespace module::forms {

using korva::xlsx::Sheet;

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

void writeContentTypedRows(const platform::db::Query &query, Sheet &sheet, int columns, const QLocale &locale)
{
    if (columns == 0)
        columns = query.fieldCount();
    if (columns < 0 || columns > query.fieldCount())
        throw korva::xlsx::XlsxError(
            QStringLiteral("A consulta tem %1 campos; não há o campo %2.").arg(query.fieldCount()).arg(columns));
    // Headings come with the first record: an empty query has none. They are all written before
    // that record's cells so that the rows reach the writer in order.
    for (int c = 0; c < columns && query.rowCount() > 0; ++c) {
        const QString heading = fieldDisplayName(query, c);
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
            const double number = locale.toDouble(text, &isNumber);
            if (isNumber && std::isfinite(number)) {
                sheet.writeNumber(j, c, number);
                continue;
            }
            const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (date.isValid())
                sheet.writeDate(j, c, date);
            else
                sheet.writeText(j, c, text);
        }
    }
}

bool SpreadsheetLauncher::openWithDesktop(const QString &file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool SpreadsheetLauncher::openWithOffice(const QString &file)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return false;
    // The file goes as an argument of its own, absolute so that it never reads as an option.
    return QProcess::startDetached(soffice, {QStringLiteral("--calc"), QFileInfo(file).absoluteFilePath()});
}

} // namespace module::forms
