#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform::xlsx {

// A workbook could not be built or saved; the message says why, in the user's language.
class XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// How a cell looks: a number format ("#,##0.00", "dd/mm/yyyy") and boldness. Created by the
// workbook, valid while it lives; a default-constructed one is the general format.
class CellFormat
{
public:
    CellFormat() = default;

private:
    friend class Workbook;
    friend class Sheet;
    explicit CellFormat(lxw_format *format, int decimals = -1) : m_format(format), m_decimals(decimals) {}
    lxw_format *m_format = nullptr;
    // The decimals a number in this format shows (a percentage's counted on the value itself:
    // "0.0%" shows 3); -1 when the format fixes none (the general format, a scientific one).
    int m_decimals = -1;
};


// A series of a chart: its values (and the categories they stand for) are ranges of cells,
// references in the spreadsheet's syntax ("='Gráfico'!$B$2:$B$9"; see rangeReference).
struct ChartSeries
{
    QString name;
    QString categories;
    QString values;
    std::optional<quint32> colour; // 0xRRGGBB; none: no fill, for the unseen base of a stack
    bool inLegend = true;
    QString labelFormat;    // the number format of a label on each bar; empty: no labels
};

// A chart the spreadsheet program draws from the cells it names, so it follows them as they are
// edited.
struct ChartSpec
{
    enum class Type { Column, StackedColumn, Bar };
    Type type = Type::Column;
    QString title;
    QList<ChartSeries> series;
    QString valueFormat;    // the value axis' number format
    int gapPercent = -1;    // room between categories, in percent of a bar; -1: the program's
    bool legend = true;
    double widthScale = 1;  // of the program's default size (480 x 288 pixels)
    double heightScale = 1;
};

struct FormatSpec
{
    QString numberFormat;
    bool bold = false;
};

// One worksheet. Rows and columns count from 0. In constant-memory mode the rows must be written
// top to bottom (cells of one row in any order): a cell above the current row is refused.
class Sheet
{
public:
    static constexpr double kDefaultWidth = 8.43;

    const QString &name() const { return m_name; }

    void writeText(int row, int column, const QString &text, CellFormat format = {});
    // A number. Spreadsheets keep 15 significant digits: a value with more, in a format that
    // shows a fixed count of decimals, is rounded to 15 of them first, or to the decimals shown
    // when those are more (half away from zero, as the report prints it), so that
    // 1207074802900.7552 is kept as ...900.76, not cut to ...900.755 and shown as ,75, while
    // 4717.9999999999999999682896 keeps its fraction and a column of such cells sums as the
    // exact amounts do. An amount of up to 13 integer digits thus reads back to the cent shown;
    // from 14 on, its last shown digits are beyond what a spreadsheet keeps. A value of 15
    // digits or fewer is kept as given; a double is read as its shortest exact text. Both forms
    // return the number the cell holds.
    double writeNumber(int row, int column, double value, CellFormat format = {});
    // A number from text in the C locale ("1234.56", "-0.5"): exact decimal text stays text
    // until this cell, the only place it becomes a double. Throws XlsxError when it is no number.
    double writeNumber(int row, int column, QStringView decimalText, CellFormat format = {});
    // A formula in the spreadsheet's own (English) syntax, "=SUM(B2:B9)", with the value it gives
    // cached in the file: a program that calculates shows the formula's result as the cells
    // change, one that does not (a viewer, a script's reader) shows the cached value. The cached
    // value is kept as a number cell's would be (above), so it reads back as the digits shown;
    // for a total of exact amounts, pass their exact sum as text. Both return the value cached.
    double writeFormula(int row, int column, const QString &formula, double cachedValue, CellFormat format = {});
    double writeFormula(int row, int column, const QString &formula, QStringView cachedDecimalText,
                        CellFormat format = {});
    // Dates and date-times need a date number format to read as dates: without one given, the
    // workbook's "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss".
    void writeDate(int row, int column, QDate date, CellFormat format = {});
    void writeDateTime(int row, int column, const QDateTime &dateTime, CellFormat format = {});

    // Column widths in characters of the default font; applied when the workbook is saved.
    void setColumnWidth(int column, double width);
    double columnWidth(int column) const { return m_widths.value(column, kDefaultWidth); }

    // Printed (or converted to PDF) across the page, all columns scaled onto one page's width.
    void setLandscapeFitToWidth();
    // The first `rows` rows and `columns` columns stay in view while the rest scrolls.
    void freezePanes(int rows, int columns);

    // A chart with its top-left corner on the cell (row, column).
    void insertChart(int row, int column, const ChartSpec &spec);

private:
    friend class Workbook;
    Sheet(class Workbook *workbook, lxw_worksheet *sheet, QString name)
        : m_workbook(workbook), m_sheet(sheet), m_name(std::move(name)) {}
    void check(int result, int row, int column) const;
    void applyWidths();

    class Workbook *m_workbook;
    lxw_worksheet *m_sheet;
    QString m_name;
    QHash<int, double> m_widths;
};

// A workbook written to `path` when saved, complete or not at all: the library writes a
// temporary file beside it that replaces `path` only once it is whole. A workbook destroyed
// unsaved leaves no file behind.
class Workbook
{
public:
    struct Options
    {
        // Rows go to a temporary file as they are written, so memory stays flat however many
        // rows there are; rows must then be written in order.
        bool constantMemory = false;
    };

    explicit Workbook(const QString &path) : Workbook(path, Options()) {}
    Workbook(const QString &path, Options options);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const QString &path() const { return m_path; }

    // A sheet appended after the others; an empty name takes the library's default ("Sheet1",
    // ...). Throws XlsxError for a name a spreadsheet refuses (too long, []:*?/\, repeated).
    Sheet &addSheet(const QString &name = QString());
    QList<Sheet *> sheets() const;

    CellFormat addFormat(const FormatSpec &spec);
    CellFormat dateFormat() const { return CellFormat(m_dateFormat); }
    CellFormat dateTimeFormat() const { return CellFormat(m_dateTimeFormat); }

    // Writes the file. Throws XlsxError when it cannot; the workbook is spent either way.
    void save();

private:
    friend class Sheet; // a sheet's chart belongs to the workbook
    QString m_path;
    QString m_temporaryPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

// A cell's reference in a formula: "A1" for row 0, column 0, "AA10" for row 9, column 26.
QString cellReference(int row, int column);

// A sheet's name as a formula names another sheet's cells: "'Família e Grupo'!" (quotes doubled).
QString sheetPrefix(const QString &sheet);

// A range of cells of a sheet in a formula or a chart: "='Gráfico'!$A$2:$A$9".
QString rangeReference(const QString &sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

// Text that a sheet name may not hold replaced, cut to the 31 characters a sheet name may have.
QString safeSheetName(const QString &name);

} // namespace platform::xlsx
