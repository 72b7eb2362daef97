#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace korva::xlsx {

namespace {
QString libraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

lxw_datetime toLxw(QDate date, QTime time = QTime(0, 0))
{
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}
}

QString safeSheetName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    // A leading or trailing apostrophe is refused too.
    if (out.startsWith(u'\''))
        out[0] = u'_';
    out = out.left(31);
    if (out.endsWith(u'\''))
        out[out.size() - 1] = u'_';
    return out;
}

void Sheet::check(int result, int row, int column) const
{
    if (result == LXW_NO_ERROR)
        return;
    throw XlsxError(QStringLiteral("Não foi possível escrever a célula (%1, %2) da planilha \"%3\": %4")
                        .arg(row)
                        .arg(column)
                        .arg(m_name, libraryError(lxw_error(result))));
}

void Sheet::writeText(int row, int column, const QString &text, CellFormat format)
{
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format.m_format), row,
          column);
}

void Sheet::writeNumber(int row, int column, double value, CellFormat format)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format.m_format), row, column);
}

void Sheet::writeNumber(int row, int column, QStringView decimalText, CellFormat format)
{
    bool ok = false;
    const double value = decimalText.toDouble(&ok);
    if (!ok)
        throw XlsxError(QStringLiteral("\"%1\" não é um número (célula (%2, %3) da planilha \"%4\").")
                            .arg(decimalText.toString())
                            .arg(row)
                            .arg(column)
                            .arg(m_name));
    writeNumber(row, column, value, format);
}

void Sheet::writeDate(int row, int column, QDate date, CellFormat format)
{
    if (!date.isValid())
        return;
    lxw_datetime value = toLxw(date);
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                   format.m_format ? format.m_format : m_workbook->dateFormat().m_format),
          row, column);
}

void Sheet::writeDateTime(int row, int column, const QDateTime &dateTime, CellFormat format)
{
    if (!dateTime.isValid())
        return;
    lxw_datetime value = toLxw(dateTime.date(), dateTime.time());
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                   format.m_format ? format.m_format : m_workbook->dateTimeFormat().m_format),
          row, column);
}

void Sheet::setColumnWidth(int column, double width)
{
    if (column < 0 || column >= LXW_COL_MAX)
        throw XlsxError(QStringLiteral("Coluna %1 fora da planilha \"%2\".").arg(column).arg(m_name));
    m_widths.insert(column, width);
}

void Sheet::setLandscapeFitToWidth()
{
    worksheet_set_landscape(m_sheet);
    worksheet_fit_to_pages(m_sheet, 1, 0);
}

void Sheet::applyWidths()
{
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        check(worksheet_set_column(m_sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(), nullptr), 0,
              it.key());
}

Workbook::Workbook(const QString &path, Options options) : m_path(path)
{
    // The library writes the whole file when the workbook is closed; it writes it under a
    // name of our own beside the target, so a failed save leaves the old file as it was.
    const QFileInfo target(path);
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                           + QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (path.isEmpty() || target.isDir() || !reserve.open())
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(path, path.isEmpty() || target.isDir() ? QStringLiteral("caminho inválido")
                                                                         : reserve.errorString()));
    m_temporaryPath = reserve.fileName();
    reserve.close();

    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray name = QFile::encodeName(m_temporaryPath);
    m_workbook = workbook_new_opt(name.constData(), &lxwOptions);
    if (!m_workbook) {
        QFile::remove(m_temporaryPath);
        throw XlsxError(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(path));
    }
    m_dateFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateFormat, "dd/mm/yyyy");
    m_dateTimeFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
}

Workbook::~Workbook()
{
    if (m_workbook) {
        lxw_workbook_free(m_workbook);
        QFile::remove(m_temporaryPath);
    }
}

Sheet &Workbook::addSheet(const QString &name)
{
    if (!m_workbook)
        throw XlsxError(QStringLiteral("A planilha \"%1\" já foi gravada.").arg(m_path));
    QByteArray utf8;
    if (!name.isEmpty()) {
        utf8 = name.toUtf8();
        const lxw_error valid = workbook_validate_sheet_name(m_workbook, utf8.constData());
        if (valid != LXW_NO_ERROR)
            throw XlsxError(QStringLiteral("Nome de planilha inválido \"%1\": %2").arg(name, libraryError(valid)));
    }
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        throw XlsxError(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(name));
    const QString actual = QString::fromUtf8(sheet->name);
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(this, sheet, actual)));
    return *m_sheets.back();
}

QList<Sheet *> Workbook::sheets() const
{
    QList<Sheet *> out;
    for (const auto &s : m_sheets)
        out << s.get();
    return out;
}

CellFormat Workbook::addFormat(const FormatSpec &spec)
{
    if (!m_workbook)
        throw XlsxError(QStringLiteral("A planilha \"%1\" já foi gravada.").arg(m_path));
    lxw_format *format = workbook_add_format(m_workbook);
    if (!spec.numberFormat.isEmpty())
        format_set_num_format(format, spec.numberFormat.toUtf8().constData());
    if (spec.bold)
        format_set_bold(format);
    return CellFormat(format);
}

void Workbook::save()
{
    if (!m_workbook)
        throw XlsxError(QStringLiteral("A planilha \"%1\" já foi gravada.").arg(m_path));
    // A workbook needs a sheet to be opened by anyone.
    if (m_sheets.empty())
        addSheet();
    for (const auto &s : m_sheets)
        s->applyWidths();
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(m_temporaryPath);
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_path, libraryError(closed)));
    }
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(m_path) ? QFile::permissions(m_path)
                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther;
    QFile::setPermissions(m_temporaryPath, permissions);
    if (std::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(m_temporaryPath);
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(m_path));
    }
}

} // namespace korva::xlsx
