// A 12-column query written as a workbook the way the direct export writes it (typed cells from
// the query's values, constant-memory workbook), against libxlsxwriter writing the same cells
// from values prepared beforehand, in the same run. Prints rows per second, the ratio, and the
// peak memory the export adds over the open query for several row counts. Figures only.
//
//     bench_xlsx_export CONNINFO [ROWS] [RUNS]
#include "bench/support/processmemory.h"
#include "module/forms/spreadsheetexport.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/xlsx/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each column derives from g alone, so every run gets the same cells. Row 1 has valor 1.37, data
// 2026-01-02, momento 08:01 and conta 00001. conta is text, which keeps its leading zeros.
const char *kStatement =
    "select g as codigo, 'Material ' || g as descricao, cast(g * 1.37 as numeric(15,2)) as valor,"
    "       cast(g % 1000 as integer) as quantidade, cast(g as bigint) * 10 as grande,"
    "       date '2026-01-01' + (g % 365) as data, timestamp '2026-01-01 08:00' + g * interval '1 minute' as momento,"
    "       lpad(cast(g % 99999 as text), 5, '0') as conta, cast(g * 0.001 as numeric(15,3)) as peso,"
    "       cast(g % 7 as smallint) as tipo, 'Grupo ' || (g % 50) as grupo, cast(-g * 2.5 as numeric(15,2)) as saldo"
    "  from generate_series(1, cast(:linhas as integer)) g";

// Needs q already open, and leaves it open for the next export. The clock covers reading and
// converting the values as well as writing and saving; the workbook's destructor runs after the
// time is taken.
double exportWithWriter(const platform::db::Query &q, const QString &path, bool constantMemory = true)
{
    QElapsedTimer t;
    t.start();
    platform::xlsx::Workbook book(path, {.constantMemory = constantMemory});
    module::forms::writeTypedRows(q, book.addSheet(QString::fromUtf8("Relatório")));
    book.save();
    return t.nsecsElapsed() / 1e9;
}

// The same cells, prepared as the library takes them, written straight through libxlsxwriter.
struct Prepared
{
    // kind is 0 for a number, 1 for a date and time, 2 for text, and tells exportDirect which one
    // of the other fields to read.
    struct Cell { int kind; double number; std::string text; lxw_datetime when; };
    std::vector<std::string> headings;
    std::vector<std::vector<Cell>> rows;
};

// Does all conversion ahead of exportDirect's clock, holding every row in memory. The cell kinds
// come from the same cellKind values the forms module defines, chosen by column type and not by
// value.
Prepared prepare(const platform::db::Query &q)
{
    using module::forms::CellKind;
    Prepared p;
    for (int c = 0; c < q.fieldCount(); ++c)
        p.headings.push_back(q.fieldName(c).toStdString());
    for (int r = 0; r < q.rowCount(); ++r) {
        std::vector<Prepared::Cell> row;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.value(r, c);
            Prepared::Cell cell{};
            switch (module::forms::cellKind(q.fieldType(c))) {
            case CellKind::Number:
            case CellKind::Integer:
                cell.kind = 0;
                cell.number = v.toString().toDouble();
                break;
            case CellKind::DateTime: {
                cell.kind = 1;
                // A plain date has no time, so it takes the start of its day and shares the date
                // and time path. Fractions of a second are dropped below; the statement steps by
                // whole minutes.
                const QDateTime d = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                cell.when = {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                             double(d.time().second())};
                break;
            }
            case CellKind::Text:
                cell.kind = 2;
                cell.text = v.toString().toStdString();
                break;
            }
            row.push_back(std::move(cell));
        }
        p.rows.push_back(std::move(row));
    }
    return p;
}

// Constant memory mode flushes a row once a later one begins, so the cells must go out row by row,
// never column by column.
double exportDirect(const Prepared &p, const QString &path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Relatório");
    for (size_t c = 0; c < p.headings.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), p.headings[c].c_str(), nullptr);
    // Row 0 holds the headings, so prepared row r lands on sheet row r + 1.
    for (size_t r = 0; r < p.rows.size(); ++r) {
        for (size_t c = 0; c < p.rows[r].size(); ++c) {
            const Prepared::Cell &cell = p.rows[r][c];
            if (cell.kind == 0)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr);
            else if (cell.kind == 1) {
                // The library takes a non-const pointer and p is const, hence the copy.
                lxw_datetime when = cell.when;
                worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(c), &when, date);
            } else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.text.c_str(), nullptr);
        }
    }
    // Closing assembles the file, so it belongs inside the timing. It also frees the workbook with
    // its sheet and format.
    workbook_close(book);
    return t.nsecsElapsed() / 1e9;
}

// Needs at least one value, which main's minimum of one run ensures. An even count gives the upper
// middle: the third of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the statement anew for another row count, replacing the rows q held.
void open(platform::db::Query &q, int rows)
{
    q.close();
    q.setSql(QString::fromLatin1(kStatement));
    q.bind(QStringLiteral("linhas"), rows);
    q.open();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_xlsx_export CONNINFO [LINHAS] [RODADAS]\n");
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QSqlDatabase db = platform::db::addDatabaseFromConnInfo(QStringLiteral("bench"), QString::fromLocal8Bit(argv[1]));
    if (!db.open()) {
        std::fprintf(stderr, "sem conexão: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    platform::db::Connection connection(QStringLiteral("Data_Base"));
    connection.adopt(db.driver());
    QTemporaryDir dir;

    platform::db::Query q;
    open(q, rows);
    const Prepared prepared = prepare(q);
    std::vector<double> ours, direct;
    // The two writers alternate, so a slow spell of the machine tends to touch both medians.
    for (int i = 0; i < runs; ++i) {
        ours.push_back(exportWithWriter(q, dir.filePath(QStringLiteral("writer.xlsx"))));
        direct.push_back(exportDirect(prepared, dir.filePath(QStringLiteral("direct.xlsx"))));
    }
    const double a = median(ours), b = median(direct);
    std::printf("linhas %d x %d colunas, mediana de %d rodadas\n", rows, q.fieldCount(), runs);
    std::printf("  exportação (writeTypedRows + Workbook): %.3f s, %.0f linhas/s\n", a, rows / a);
    std::printf("  libxlsxwriter direto (valores prontos): %.3f s, %.0f linhas/s\n", b, rows / b);
    std::printf("  razão exportação / direto: %.2fx (meta <= 1.3x)\n", a / b);

    std::printf("memória de pico acrescentada pela exportação (consulta já aberta):\n");
    // With 100000 rows this measures 25000, 50000 and 100000, showing whether the added memory
    // grows with the rows.
    for (int n : {rows / 4, rows / 2, rows}) {
        open(q, n);
        double added[2];
        // Constant memory goes first: heap left over from the whole-sheet export could otherwise
        // be reused and hide its use.
        for (bool constantMemory : {true, false}) {
            // Taken with the query open and the prepared cells still held, so neither counts as
            // added. Without the reset, the peak of an earlier export would stand. From 204800 kB
            // to a peak of 215040 kB gives 10.0 MiB.
            const long before = bench::statusKb("VmRSS:");
            bench::resetPeak();
            exportWithWriter(q, dir.filePath(QStringLiteral("mem.xlsx")), constantMemory);
            added[constantMemory ? 0 : 1] = (bench::statusKb("VmHWM:") - before) / 1024.0;
        }
        std::printf("  %7d linhas: +%.1f MiB em memória constante (+%.1f MiB com a planilha inteira em memória)\n", n,
                    added[0], added[1]);
    }
    return 0;
}
