#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::xlsx {

namespace {
// The library prints numbers with the C library's printf, whose decimal point is the process
// locale's: under a comma locale (the Brazilian one the suite's users run) "1234,5" would go into
// the file, which no spreadsheet reads as a number. Every call that may print a number (a row
// flushed in constant-memory mode, a width, the whole file at save) runs with the C locale's
// numbers, on this thread only, the rest of the locale as it was.
class CNumbers
{
public:
    CNumbers()
    {
        if (locale_t base = duplocale(uselocale(locale_t(nullptr)))) {
            m_c = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!m_c)
                freelocale(base);
        }
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumbers()
    {
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};

QString libraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

lxw_datetime toLxw(QDate date, QTime time = QTime(0, 0))
{
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

// libxlsxwriter says why it failed on stderr ("[ERROR] workbook_close(): ... System error =
// No space left on device"), bare, beside the error code it returns. While it runs, stderr goes
// to a memory file: its lines become part of our message, and whatever else was written there
// meanwhile goes on to stderr afterwards.
class LibraryMessages
{
public:
    LibraryMessages()
    {
        std::fflush(stderr);
        m_capture = ::memfd_create("xlsxwriter", MFD_CLOEXEC);
        if (m_capture < 0)
            return;
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_saved < 0 || ::dup2(m_capture, STDERR_FILENO) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            ::close(m_capture);
            m_capture = -1;
        }
    }
    ~LibraryMessages() { finish(); }
    LibraryMessages(const LibraryMessages &) = delete;
    LibraryMessages &operator=(const LibraryMessages &) = delete;

    // Gives stderr back; the library's lines, each without its "[ERROR] function(): " heading.
    QStringList finish()
    {
        if (m_capture < 0)
            return {};
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        QByteArray captured;
        char buffer[4096];
        for (off_t offset = 0;;) {
            const ssize_t n = ::pread(m_capture, buffer, sizeof buffer, offset);
            if (n <= 0)
                break;
            captured.append(buffer, n);
            offset += n;
        }
        ::close(m_capture);
        m_capture = -1;
        QStringList library;
        for (const QByteArray &line : captured.split('\n')) {
            if (line.startsWith("[ERROR]") || line.startsWith("[WARNING]")) {
                const qsizetype heading = line.indexOf(": ");
                library << QString::fromLocal8Bit(heading < 0 ? line : line.mid(heading + 2)).trimmed();
            } else if (!line.isEmpty()) {
                std::fprintf(stderr, "%s\n", line.constData());
            }
        }
        return library;
    }

private:
    int m_capture = -1;
    int m_saved = -1;
};

// A file's data on disk, or the reason it is not.
bool syncFile(const QString &path, int *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    *error = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        *error = errno;
    }
    return ok;
}

// How many decimals a number format shows (see CellFormat::m_decimals).
int shownDecimals(QStringView numberFormat)
{
    // The first section is the one positive numbers and zero use.
    bool point = false, digits = false;
    int decimals = 0, percent = 0;
    for (qsizetype i = 0; i < numberFormat.size(); ++i) {
        const QChar c = numberFormat[i];
        if (c == u'"') {
            const qsizetype end = numberFormat.indexOf(u'"', i + 1);
            i = end < 0 ? numberFormat.size() : end;
        } else if (c == u'[') {
            const qsizetype end = numberFormat.indexOf(u']', i + 1);
            i = end < 0 ? numberFormat.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is a literal, a space's width or a fill
        } else if (c == u';') {
            break;
        } else if (c == u'E' || c == u'e' || c == u'@' || c == u'/') {
            return -1; // scientific, text, fractions, and dates (whose "/" or "e" shows no decimals)
        } else if (c == u'.') {
            point = true;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            digits = true;
            decimals += point ? 1 : 0;
        } else if (c == u'%') {
            ++percent;
        }
    }
    return digits ? decimals + 2 * percent : -1;
}

// A decimal number's text ("-1234.5678", C locale) rounded half away from zero to `decimals`
// places, as the report prints it; nothing when the text is no such number.
std::optional<QString> roundedDecimalText(QStringView text, int decimals)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    QByteArray whole, fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole) += char(c.unicode());
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (fraction.size() > decimals) {
        const bool up = fraction.at(decimals) >= '5';
        fraction.truncate(decimals);
        if (up) {
            QByteArray all = whole + fraction;
            qsizetype d = all.size() - 1;
            for (; d >= 0 && all[d] == '9'; --d)
                all[d] = '0';
            if (d < 0)
                all.prepend('1');
            else
                all[d] = char(all[d] + 1);
            whole = all.left(all.size() - fraction.size());
            fraction = all.right(fraction.size());
        }
    }
    // A negative amount that rounds to zero shows as zero, not as "-0,00".
    if (QByteArray(whole + fraction).count('0') == whole.size() + fraction.size())
        negative = false;
    QString out = negative ? QStringLiteral("-") : QString();
    out += whole.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(whole);
    if (!fraction.isEmpty())
        out += u'.' + QString::fromLatin1(fraction);
    return out;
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
    const CNumbers numbers;
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format.m_format), row,
          column);
}

namespace {
// Spreadsheet programs keep 15 significant digits of a number (the file holds 16 as written).
constexpr int kKeptDigits = 15;

// Digits from the first non-zero to the last non-zero one: what a number needs to be held.
qsizetype significantDigits(QStringView text)
{
    qsizetype first = -1, last = -1, position = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        if (c != u'0') {
            first = first < 0 ? position : first;
            last = position;
        }
        ++position;
    }
    return first < 0 ? 0 : last - first + 1;
}

// Digits before the decimal point, leading zeros not counted.
qsizetype integerDigits(QStringView text)
{
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c == u'.')
            break;
        if (c >= u'0' && c <= u'9' && (digits > 0 || c != u'0'))
            ++digits;
    }
    return digits;
}

// The number a cell gets for an exact decimal text: as it is while a spreadsheet can keep it;
// beyond 15 significant digits, rounded to 15 of them, but never to fewer decimals than the
// format shows, so that the digits kept include the last one shown. Rounding no further than
// that keeps what is below the cent: a column of such cells sums to the total the report prints
// from the exact amounts, where cells rounded to the cent could miss it by cents over a few
// hundred rows. Nothing when the text is no plain decimal number.
std::optional<double> cellNumber(QStringView text, int decimals)
{
    if (decimals >= 0 && significantDigits(text) > kKeptDigits) {
        const int kept = std::max(decimals, int(kKeptDigits - integerDigits(text)));
        if (const auto rounded = roundedDecimalText(text, kept))
            return rounded->toDouble();
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
}

namespace {
// The number a cell keeps for a double: its shortest fixed text, which is the text it was read
// from when that had 17 digits or fewer, rounded as exact text would be.
double heldNumber(double value, int decimals)
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    // Fixed notation of a finite double takes at most 1075 characters.
    char text[1100];
    const auto [end, failed] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (failed != std::errc())
        return value;
    return cellNumber(QString::fromLatin1(text, end - text), decimals).value_or(value);
}
}

double Sheet::writeNumber(int row, int column, double value, CellFormat format)
{
    const CNumbers numbers;
    value = heldNumber(value, format.m_decimals);
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format.m_format), row, column);
    return value;
}

double Sheet::writeNumber(int row, int column, QStringView decimalText, CellFormat format)
{
    const CNumbers numbers;
    // Rounded from the exact text itself, not from the double nearest to it.
    const std::optional<double> value = cellNumber(decimalText, format.m_decimals);
    if (!value)
        throw XlsxError(QStringLiteral("\"%1\" não é um número (célula (%2, %3) da planilha \"%4\").")
                            .arg(decimalText.toString())
                            .arg(row)
                            .arg(column)
                            .arg(m_name));
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), *value, format.m_format), row, column);
    return *value;
}

double Sheet::writeFormula(int row, int column, const QString &formula, double cachedValue, CellFormat format)
{
    const CNumbers numbers;
    // Cached as a number cell keeps it: a reader that does not calculate shows the digits the
    // format shows, not a 16th digit's rounding of them.
    const double cached = heldNumber(cachedValue, format.m_decimals);
    const QByteArray utf8 = formula.toUtf8();
    check(worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format.m_format,
                                      cached),
          row, column);
    return cached;
}

double Sheet::writeFormula(int row, int column, const QString &formula, QStringView cachedDecimalText,
                           CellFormat format)
{
    const CNumbers numbers;
    const std::optional<double> cached = cellNumber(cachedDecimalText, format.m_decimals);
    if (!cached)
        throw XlsxError(QStringLiteral("\"%1\" não é um número (célula (%2, %3) da planilha \"%4\").")
                            .arg(cachedDecimalText.toString())
                            .arg(row)
                            .arg(column)
                            .arg(m_name));
    const QByteArray utf8 = formula.toUtf8();
    check(worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format.m_format,
                                      *cached),
          row, column);
    return *cached;
}

QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

QString rangeReference(const QString &sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    const auto absolute = [](int row, int column) -> QString {
        const QString cell = cellReference(row, column);
        const qsizetype digits = std::find_if(cell.begin(), cell.end(), [](QChar c) { return c.isDigit(); }) - cell.begin();
        return u'$' + cell.left(digits) + u'$' + cell.mid(digits);
    };
    return u'=' + sheetPrefix(sheet) + absolute(firstRow, firstColumn) + u':' + absolute(lastRow, lastColumn);
}

QString sheetPrefix(const QString &sheet)
{
    return u'\'' + QString(sheet).replace(u'\'', QStringLiteral("''")) + QStringLiteral("'!");
}

void Sheet::insertChart(int row, int column, const ChartSpec &spec)
{
    const CNumbers numbers;
    static constexpr uint8_t types[] = {LXW_CHART_COLUMN, LXW_CHART_COLUMN_STACKED, LXW_CHART_BAR};
    lxw_chart *chart = workbook_add_chart(m_workbook->m_workbook, types[int(spec.type)]);
    if (!chart)
        throw XlsxError(QStringLiteral("Não foi possível criar o gráfico \"%1\" da planilha \"%2\".").arg(spec.title, m_name));
    // The library copies every text it is given.
    const auto utf8 = [](const QString &text) { return text.toUtf8(); };
    std::vector<int16_t> hidden;
    for (qsizetype i = 0; i < spec.series.size(); ++i) {
        const ChartSeries &s = spec.series[i];
        lxw_chart_series *series = chart_add_series(chart, s.categories.isEmpty() ? nullptr : utf8(s.categories).constData(),
                                                    utf8(s.values).constData());
        if (!series)
            throw XlsxError(QStringLiteral("Não foi possível criar a série \"%1\" do gráfico \"%2\".").arg(s.name, spec.title));
        chart_series_set_name(series, utf8(s.name).constData());
        lxw_chart_fill fill{};
        if (s.colour)
            fill.color = lxw_color_t(*s.colour);
        else
            fill.none = LXW_TRUE;
        chart_series_set_fill(series, &fill);
        if (!s.colour) {
            lxw_chart_line line{};
            line.none = LXW_TRUE;
            chart_series_set_line(series, &line);
        }
        if (!s.labelFormat.isEmpty()) {
            chart_series_set_labels(series);
            chart_series_set_labels_num_format(series, utf8(s.labelFormat).constData());
        }
        if (!s.inLegend)
            hidden.push_back(int16_t(i));
    }
    if (!spec.title.isEmpty())
        chart_title_set_name(chart, utf8(spec.title).constData());
    else
        chart_title_off(chart);
    if (!spec.valueFormat.isEmpty())
        chart_axis_set_num_format(spec.type == ChartSpec::Type::Bar ? chart->x_axis : chart->y_axis,
                                  utf8(spec.valueFormat).constData());
    if (spec.gapPercent >= 0)
        chart_set_series_gap(chart, uint16_t(spec.gapPercent));
    if (spec.type == ChartSpec::Type::StackedColumn)
        chart_set_series_overlap(chart, 100);
    if (!spec.legend) {
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    } else if (!hidden.empty()) {
        hidden.push_back(-1);
        chart_legend_delete_series(chart, hidden.data());
    }
    lxw_chart_options options{};
    options.x_scale = spec.widthScale;
    options.y_scale = spec.heightScale;
    check(worksheet_insert_chart_opt(m_sheet, lxw_row_t(row), lxw_col_t(column), chart, &options), row, column);
}

void Sheet::writeDate(int row, int column, QDate date, CellFormat format)
{
    const CNumbers numbers;
    if (!date.isValid())
        return;
    lxw_datetime value = toLxw(date);
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                   format.m_format ? format.m_format : m_workbook->dateFormat().m_format),
          row, column);
}

void Sheet::writeDateTime(int row, int column, const QDateTime &dateTime, CellFormat format)
{
    const CNumbers numbers;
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
    const CNumbers numbers;
    worksheet_set_landscape(m_sheet);
    worksheet_fit_to_pages(m_sheet, 1, 0);
}

void Sheet::freezePanes(int rows, int columns)
{
    worksheet_freeze_panes(m_sheet, lxw_row_t(rows), lxw_col_t(columns));
}

void Sheet::applyWidths()
{
    const CNumbers numbers;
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
    const CNumbers numbers;
    if (!m_workbook)
        throw XlsxError(QStringLiteral("A planilha \"%1\" já foi gravada.").arg(m_path));
    QByteArray utf8;
    if (!name.isEmpty()) {
        utf8 = name.toUtf8();
        const lxw_error valid = workbook_validate_sheet_name(m_workbook, utf8.constData());
        if (valid != LXW_NO_ERROR)
            throw XlsxError(QStringLiteral("Nome de planilha inválido \"%1\": %2").arg(name, libraryError(valid)));
    }
    LibraryMessages messages;
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    const QStringList said = messages.finish();
    if (!sheet)
        throw XlsxError(QStringLiteral("Não foi possível criar a planilha \"%1\"%2")
                            .arg(name, said.isEmpty() ? QStringLiteral(".") : u": " + said.join(QStringLiteral("; "))));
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
    return CellFormat(format, spec.numberFormat.isEmpty() ? -1 : shownDecimals(spec.numberFormat));
}

void Workbook::save()
{
    const CNumbers numbers;
    if (!m_workbook)
        throw XlsxError(QStringLiteral("A planilha \"%1\" já foi gravada.").arg(m_path));
    // A workbook needs a sheet to be opened by anyone.
    if (m_sheets.empty())
        addSheet();
    for (const auto &s : m_sheets)
        s->applyWidths();
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    LibraryMessages messages;
    const lxw_error closed = workbook_close(workbook);
    QStringList said = messages.finish();
    // The library names the file it wrote, our temporary one; the user knows the target.
    said.replaceInStrings(m_temporaryPath, m_path);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(m_temporaryPath);
        // The system's reason (a full disk, a permission) says most; the library's words otherwise.
        QString cause = (QStringList{libraryError(closed)} + said).join(QStringLiteral("; "));
        for (const QString &line : std::as_const(said))
            if (const qsizetype at = line.indexOf(QStringLiteral("System error = ")); at >= 0)
                cause = line.mid(at + 15).trimmed();
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_path, cause));
    }
    // On disk before it takes the target's place: a full disk found only later would leave a
    // truncated file where the old one was.
    int failed = 0;
    if (!syncFile(m_temporaryPath, &failed)) {
        QFile::remove(m_temporaryPath);
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(failed))));
    }
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(m_path) ? QFile::permissions(m_path)
                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther;
    QFile::setPermissions(m_temporaryPath, permissions);
    if (std::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int renameError = errno;
        QFile::remove(m_temporaryPath);
        throw XlsxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(renameError))));
    }
}

} // namespace platform::xlsx
