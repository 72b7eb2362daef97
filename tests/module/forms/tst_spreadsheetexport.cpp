// The spreadsheet exports of the print form and the export destination dialog, against the
// real server; every workbook is read back by openpyxl.
#include "module/forms/detachedlaunch.h"
#include "module/forms/formlook.h"
#include "module/forms/spreadsheetexport.h"
#include "module/forms/tf_print_form5.h"
#include "module/forms/tf_relatorioexportar.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "testreports.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace module::forms;
using forms_test::LinesReport;
using forms_test::MessageBoxAnswerer;

namespace {

// One row of every kind the exports tell apart, then a row of nulls.
const char *kTypes =
    "select * from (values"
    " (cast(1234567.89 as numeric(15,2)), cast(7 as integer), cast(9000000000 as bigint), cast(3 as smallint),"
    "  date '2026-03-05', timestamp '2026-03-05 14:30:00', cast('00123' as text), cast('x' as text)),"
    " (null, null, null, null, null, null, null, null)"
    ") as t(valor, inteiro, grande, pequeno, data, momento, codigo, uma_coluna_de_nome_longo)";

// Records which viewer each attempt tried, and lets a test say which one works.
class RecordingLauncher : public SpreadsheetLauncher
{
public:
    // Both viewers fail unless a test says otherwise, so a test that forgets to set one sees both
    // attempts rather than a false success.
    bool desktopWorks = false;
    bool officeWorks = false;
    QStringList attempts;
    QString file;
    // The attempt is logged before the answer is given, so a viewer that refuses still shows in
    // `attempts`, and the list keeps the order in which the form tried them.
    bool openWithDesktop(const QString &f) override { attempts << "desktop"; file = f; return desktopWorks; }
    bool openWithOffice(const QString &f) override { attempts << "office"; file = f; return officeWorks; }
};

// The name of the report sheet, needed to address cells when a workbook is read back. The accent
// is why it is built from UTF-8.
const QString kRelatorio = QString::fromUtf8("Relatório");

// Runs `action` once the export dialog is up (its creation lets queued events through, so a
// plain timer could fire before the dialog exists).
void whenDialogShown(std::function<void(TF_RelatorioExportar *)> action)
{
    // The timer has no parent and lives on the heap because this function returns before the
    // dialog is opened; it removes itself once it has done its work.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // The global is read again on each tick, as it is null until the dialog is created.
        // Visible and the active modal widget together mean that the dialog's own event loop is
        // running, so `action` can click and type as a user would.
        TF_RelatorioExportar *d = F_RelatorioExportar;
        if (!d || !d->isVisible() || QApplication::activeModalWidget() != d)
            return;
        // Stopped before `action` runs: the action opens message boxes and waits, and their event
        // loops would otherwise fire this timer again and start the action a second time.
        timer->stop();
        // Not a plain delete, since the lambda being executed, and the `action` it holds, belong
        // to this timer's connection.
        timer->deleteLater();
        action(d);
    });
    // Call this before exportar_relatorio, which returns only after the dialog has closed.
    timer->start(20);
}
}

// One test process shares a database connection, the default locale and the dialog's remembered
// path. The slots run in the order they are declared, and exportDialog counts on that: it needs
// the path still empty, so no test that saves through the dialog may stand before it.
class tst_SpreadsheetExport : public QObject
{
    Q_OBJECT

    tests::TestDatabase *db = nullptr;
    // Works on the handle that `db` owns, so it must be created after it and deleted before it.
    // The tests' queries name no connection of their own.
    platform::db::Connection *connection = nullptr;

    void open(platform::db::Query &q, const QString &sql)
    {
        q.setSql(sql);
        q.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts are Brazilian: "1234567,89" with a decimal comma and "05/03/2026
        // 14:30:00" with the day first. Under another locale, the content typing and the column
        // widths checked below would differ.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db = new tests::TestDatabase;
        REQUIRE_DATABASE(*db);
        connection = new platform::db::Connection(QStringLiteral("Data_Base"));
        // The connection takes over the handle already opened for the tests instead of opening one
        // of its own, which is why the database has to be there first.
        connection->adopt(db->handle());
    }
    void cleanupTestCase()
    {
        // The connection goes before the database whose handle it uses. Deleting a null pointer
        // does nothing, so this also holds when initTestCase stopped before the connection was
        // made.
        delete connection;
        delete db;
    }

    // The kind comes from the field's type alone, without looking at a value: the three whole
    // number types share Integer, date and timestamp share DateTime, and a text of digits such as
    // '00123' stays Text.
    void cellKinds()
    {
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        // In the column order of kTypes; a column added there needs its kind here, because the
        // loop runs over the query's fields and indexes this list.
        const QList<CellKind> kinds{CellKind::Number, CellKind::Integer, CellKind::Integer, CellKind::Integer,
                                    CellKind::DateTime, CellKind::DateTime, CellKind::Text, CellKind::Text};
        for (int c = 0; c < q.fieldCount(); ++c)
            QCOMPARE(cellKind(q.fieldType(c)), kinds[c]);
    }

    // Cells typed by the field's kind; nulls of every kind are empty cells; a second export from
    // the same form holds only its own rows.
    void directExport()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto launcher = std::make_shared<RecordingLauncher>();
        // With a working desktop application the office suite must not be tried, so one opening
        // leaves exactly one attempt.
        launcher->desktopWorks = true;
        form.setSpreadsheetLauncher(launcher);
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        // No extension on purpose: the workbook must be written under exactly the name given, and
        // it is read back from that same name.
        const QString first = dir.filePath(QStringLiteral("primeira"));
        {
            // The answerer lives in its own block so that `seen` holds only this export's messages
            // and it is gone before the second export sets up another. No declines to view the
            // file.
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
            QVERIFY(form.exportar_excel2(q, first));
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].title, QString::fromUtf8(".:: Processo Concluído ::."));
            // Where the file went, then the question.
            QCOMPARE(answerer.seen[0].text, QString::fromUtf8("Exportação concluída! \r\nArquivo: %1\r\n"
                                                              "Deseja visualizar a planilha?").arg(first));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
            QCOMPARE(answerer.seen[0].buttons, (QStringList{"&Sim", "&Não"}));
            // The whole title stands in the title bar, beside the window manager's buttons.
            QFont bold = QApplication::font();
            // The width is measured in bold as the wider case for a title bar, and the 120 pixels
            // added to it leave room for the buttons.
            bold.setBold(true);
            QVERIFY2(answerer.seen[0].frame.width()
                         >= QFontMetrics(bold).horizontalAdvance(answerer.seen[0].title) + 120,
                     qPrintable(QString::number(answerer.seen[0].frame.width())));
        }
        // The answer was No, so neither viewer may have been tried. The check also gives the later
        // attempt count a clean start.
        QVERIFY(launcher->attempts.isEmpty());
        tests::XlsxReadBack r(first);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // The workbook holds a second sheet besides the report, and both exports must give the
        // same pair.
        QCOMPARE(r.sheetNames(), (QStringList{kRelatorio, QStringLiteral("Sheet2")}));
        const QStringList names{"valor", "inteiro", "grande", "pequeno", "data", "momento", "codigo", "uma_coluna_de_nome_longo"};
        for (int c = 0; c < names.size(); ++c)
            QCOMPARE(r.cell(kRelatorio, 0, c).value.toString(), names[c]);
        // Type letters as openpyxl gives them: n for numbers, d for dates, s for text. A date
        // without a time reads back as midnight, and '00123' keeps its zeros because its field is
        // text.
        const struct { const char *type; QVariant value; } expected[] = {
            {"n", 1234567.89}, {"n", 7.0}, {"n", 9000000000.0}, {"n", 3.0},
            {"d", QStringLiteral("2026-03-05T00:00:00")}, {"d", QStringLiteral("2026-03-05T14:30:00")},
            {"s", QStringLiteral("00123")}, {"s", QStringLiteral("x")},
        };
        // Row 0 holds the headings, row 1 the values and row 2 the nulls, so a single pass over
        // the columns checks a value and its empty counterpart for every kind.
        for (int c = 0; c < names.size(); ++c) {
            const tests::XlsxCell cell = r.cell(kRelatorio, 1, c);
            QCOMPARE(cell.type, QString::fromLatin1(expected[c].type));
            // Whole and fractional numbers share the type n, so both are compared as doubles;
            // 9000000000 does not fit in 32 bits but is exact in a double.
            if (cell.type == u"n")
                QCOMPARE(cell.value.toDouble(), expected[c].value.toDouble());
            else
                QCOMPARE(cell.value.toString(), expected[c].value.toString());
            QVERIFY2(r.cell(kRelatorio, 2, c).type.isEmpty(), qPrintable(names[c]));
        }

        // Smaller than the first result in both directions, one column and one row, so anything
        // left over from the first export would show up beside or below it.
        platform::db::Query small;
        open(small, QStringLiteral("select 'b' as so_uma"));
        const QString second = dir.filePath(QStringLiteral("segunda.xlsx"));
        {
            // Yes leads on to the viewer, unlike the first export.
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Yes; });
            form.exportar_excel2(small, second);
        }
        // One attempt over both exports: the first was declined, and here the desktop application
        // worked, so the office suite was not reached.
        QCOMPARE(launcher->attempts, QStringList{"desktop"});
        QCOMPARE(launcher->file, second);
        tests::XlsxReadBack r2(second);
        QCOMPARE(r2.sheetNames(), (QStringList{kRelatorio, QStringLiteral("Sheet2")}));
        // The heading and one value. The first export filled three rows, so a larger count would
        // mean that its rows had stayed.
        QCOMPARE(r2.rowCount(kRelatorio), 2);
        QCOMPARE(r2.cell(kRelatorio, 0, 0).value.toString(), QStringLiteral("so_uma"));
        // In the first export this cell held the heading "inteiro".
        QVERIFY(r2.cell(kRelatorio, 0, 1).type.isEmpty());
    }

    // A workbook that cannot be written is one message, and it says why: the module writes the
    // file itself, so the cause is the place, never a missing spreadsheet program.
    void directExportFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("target");
        // `{dir}` stands for the temporary folder, which does not exist yet when the rows are
        // built; the test puts the real path in.
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder missing") << "nao/existe.xlsx" << "a pasta {dir}/nao não existe";
        QTest::newRow("target is a folder") << "pasta" << "{dir}/pasta é uma pasta";
        QTest::newRow("folder is a file") << "arquivo/dados.xlsx" << "{dir}/arquivo não é uma pasta";
    }
    void directExportFailureSaysWhy()
    {
        QFETCH(QString, target);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // The folder "pasta" and the file "arquivo" set up two of the cases; "nao" is deliberately
        // not created, which makes the third.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
        QFile file(dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TF_Print_Form5 form;
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
        // Failure is told by the return value and by a single message; no exception reaches the
        // caller and no question about viewing follows.
        QVERIFY(!form.exportar_excel2(q, dir.filePath(target)));
        QCOMPARE(answerer.seen.size(), 1);
        // For "nao/existe.xlsx" the message names the full target path, then gives "a pasta
        // <dir>/nao não existe" as the cause. Both texts go in with one arg call, so a percent
        // sign in a path is not taken for a placeholder.
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Erro ao Gerar Arquivo! Não foi possível gravar o arquivo %1: %2.")
                                            .arg(dir.filePath(target), cause.replace(QStringLiteral("{dir}"), dir.path())));
        // A failure, shown as one.
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Erro"));
    }

    void contentTypedExport_data()
    {
        // The number of leading fields to export, where 0 means all of them.
        QTest::addColumn<int>("columns");
        QTest::newRow("all fields") << 0;
        QTest::newRow("first three") << 3;
    }

    // Cells typed by what their text reads as; widths grown to value + 10 and heading + 3.
    void contentTypedExport()
    {
        QFETCH(int, columns);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("conteudo.xlsx"));
        TF_Print_Form5 form;
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
        // Unlike exportar_excel2, this export asks nothing about viewing the file: its one message
        // reports success and the path.
        form.exportar_excel(q, path, columns);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ") + path);

        tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // The sheet's name is taken from the workbook rather than assumed. With no sheets,
        // value(0) gives an empty string instead of reading past the end.
        const QString s = r.sheetNames().value(0);
        QCOMPARE(r.cell(s, 1, 0).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 1, 0).value.toDouble(), 1234567.89);
        // "1234567,89" is 10 characters: 8.43 grows to 20.
        QVERIFY(qAbs(r.width(s, "A") - 20) < 1);
        // A limit of 3 keeps columns 0 to 2, so column 3 must have neither heading nor value. The
        // checks after this need the later columns and apply only to the full export.
        if (columns == 3) {
            QVERIFY(r.cell(s, 0, 3).type.isEmpty());
            QVERIFY(r.cell(s, 1, 3).type.isEmpty());
            return;
        }
        // The date's text, without a time, is recognised as a date, in contrast to the timestamp
        // in the next column.
        QCOMPARE(r.cell(s, 1, 4).type, QStringLiteral("d"));
        // A date-time's text is no date: it stays text.
        QCOMPARE(r.cell(s, 1, 5).type, QStringLiteral("s"));
        QCOMPARE(r.cell(s, 1, 5).value.toString(), QStringLiteral("05/03/2026 14:30:00"));
        // "05/03/2026 14:30:00" is 19 characters, and 19 + 10 gives 29. The tolerance of 1 allows
        // for the way a file stores widths.
        QVERIFY(qAbs(r.width(s, "F") - 29) < 1);
        // An account code of digits reads as a number here, by its content.
        QCOMPARE(r.cell(s, 1, 6).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 1, 6).value.toDouble(), 123.0);
        // Neither the heading "codigo" (6 characters) nor "00123" (5) is longer than the standard
        // 8.43, so column G is left without a width of its own, which reads back as -1.
        QCOMPARE(r.width(s, "G"), -1.0);
        // A long heading widens its column to its length + 3; the short value never narrows it.
        QVERIFY(qAbs(r.width(s, "H") - 27) < 1);
        // A null stays an empty cell here too, rather than becoming a zero or an empty text.
        QVERIFY(r.cell(s, 2, 0).type.isEmpty());
    }

    // Three limits of exportar_excel: a result without rows, a target that already exists, and
    // more columns than the query has.
    void contentTypedExportEdges()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        platform::db::Query empty;
        // The query has a field but no rows, which tells an empty result apart from a query
        // without columns.
        open(empty, QStringLiteral("select 1 as a where false"));
        const QString path = dir.filePath(QStringLiteral("vazia.xlsx"));
        {
            // The block ends this answerer before the one that says No is set up further down.
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
            form.exportar_excel(empty, path, 0);
            QCOMPARE(answerer.seen.size(), 1);
        }
        tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Without rows not even the heading "a" is written, yet the file is still a valid workbook
        // with a sheet.
        QVERIFY(r.cell(r.sheetNames().value(0), 0, 0).type.isEmpty());

        // Answering No to the overwrite question leaves the file alone.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        // It refuses the overwrite, and `path` exists because the empty export above has just
        // written it.
        MessageBoxAnswerer no([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
        form.exportar_excel(q, path, 0);
        // Just the question: a success message after a refusal would make this two.
        QCOMPARE(no.seen.size(), 1);
        QCOMPARE(no.seen[0].text, QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, since a rewritten workbook could hold the same cells and still
        // be a new file.
        QCOMPARE(f.readAll(), before);

        // A column beyond the query's fields is the caller's failure.
        QVERIFY_THROWS_EXCEPTION(platform::xlsx::XlsxError, form.exportar_excel(q, dir.filePath("mais.xlsx"), 9));
    }

    void openingTheFile_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("office");
        // The viewers expected to be tried, in order: the office suite is a fallback, reached only
        // after the desktop application has failed.
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("warned");
        QTest::newRow("desktop application") << true << true << QStringList{"desktop"} << false;
        QTest::newRow("office suite") << false << true << QStringList{"desktop", "office"} << false;
        QTest::newRow("neither") << false << false << QStringList{"desktop", "office"} << true;
    }

    void openingTheFile()
    {
        QFETCH(bool, desktop);
        QFETCH(bool, office);
        QFETCH(QStringList, attempts);
        QFETCH(bool, warned);
        TF_Print_Form5 form;
        auto launcher = std::make_shared<RecordingLauncher>();
        launcher->desktopWorks = desktop;
        launcher->officeWorks = office;
        form.setSpreadsheetLauncher(launcher);
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
        // The file need not exist, as the recording launcher only notes the path it is given.
        form.AbrirPlanilha(QStringLiteral("/tmp/planilha.xlsx"));
        QCOMPARE(launcher->attempts, attempts);
        // A viewer that started may still never show its window: either way the user learns
        // where the file is.
        QCOMPARE(answerer.seen.size(), 1);
        // The path closes the message in all three cases, so a single check covers success and
        // failure alike.
        QVERIFY2(answerer.seen[0].text.endsWith(QStringLiteral("\r\nArquivo: /tmp/planilha.xlsx")),
                 qPrintable(answerer.seen[0].text));
        if (warned) {
            QCOMPARE(answerer.seen[0].title, QString::fromUtf8(".:: Advertência ::."));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
            QVERIFY(answerer.seen[0].text.startsWith(QString::fromUtf8("Não foi possível iniciar o programa de planilhas")));
        } else {
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
            QVERIFY2(answerer.seen[0].text.contains(QString::fromUtf8("Se ela não aparecer, abra o arquivo")),
                     qPrintable(answerer.seen[0].text));
        }
    }

    void exportPaths_data()
    {
        // `typed` is what stands in the path field and `written` the file that results. The other
        // format's extension is replaced and the format's own is kept whatever its case; only PDF
        // gets one added when there is none.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("written");
        QTest::newRow("pdf, no extension") << "/t/rel" << true << "/t/rel.pdf";
        QTest::newRow("pdf, already .pdf") << "/t/rel.pdf" << true << "/t/rel.pdf";
        QTest::newRow("pdf, upper case") << "/t/rel.PDF" << true << "/t/rel.PDF";
        QTest::newRow("pdf, browsed .xlsx") << "/t/rel.xlsx" << true << "/t/rel.pdf";
        // Excel writes the name as typed, which is what lets a workbook be saved without an
        // extension.
        QTest::newRow("excel, no extension") << "/t/rel" << false << "/t/rel";
        QTest::newRow("excel, .xlsx") << "/t/rel.xlsx" << false << "/t/rel.xlsx";
        // The one case in which Excel changes the path: a .pdf name would mislabel a workbook.
        QTest::newRow("excel, .pdf") << "/t/rel.pdf" << false << "/t/rel.xlsx";
    }

    void exportPaths()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pdf);
        QFETCH(QString, written);
        // Only the name is worked out, so the folder /t does not have to exist.
        QCOMPARE(exportPath(typed, pdf ? ExportFormat::Pdf : ExportFormat::Excel), written);
    }

    // The dialog as exportar_relatorio opens it: its look, the empty-path message, an Excel and a
    // PDF save, Esc closing it.
    void exportDialog()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        LinesReport lines(3, QStringLiteral("Relatório exportado"));
        QList<MessageBoxAnswerer::Seen> seen;
        QStringList pathWhileTold; // what "Caminho" showed while each message was up
        // The checks run in a callback inside the dialog's event loop, where a QtTest macro would
        // leave only the callback and the dialog would stay open. The first failure is kept here
        // and reported once the dialog has closed.
        QString failure;
        // Shows that the callback ran at all; without it, a dialog that closed early would pass
        // with nothing checked.
        bool ran = false;
        // Capturing by reference is sound because exportar_relatorio blocks until the dialog
        // closes, so these locals outlive the callback.
        whenDialogShown([&](TF_RelatorioExportar *d) {
            ran = true;
            // A picture to look at: KORVA_DIALOG_PNG=file.png
            if (const QString png = qEnvironmentVariable("KORVA_DIALOG_PNG"); !png.isEmpty())
                d->grab().save(png);
            // Only the first failure is kept, since later ones often follow from it.
            const auto check = [&](bool ok, const char *what) { if (!ok && failure.isEmpty()) failure = QString::fromLatin1(what); };
            check(d->windowTitle() == QStringLiteral("Exportar"), "caption");
            // Sizes and positions are compared in exact pixels, so a change to the form's layout
            // has to be made here as well.
            check(d->size() == QSize(489, 168), "size");
            check(d->cxComboFormaExportar->geometry() == QRect(75, 74, 219, 21), "combo geometry");
            check(d->caminho->geometry() == QRect(75, 104, 331, 21), "path geometry");
            check(d->b_arquivo->geometry() == QRect(412, 103, 20, 22), "browse geometry");
            // The buddies are what make Alt with a label's letter move the focus to its field; the
            // keyboard test relies on both.
            check(d->Label1->buddy() == d->cxComboFormaExportar && d->Label11->buddy() == d->caminho, "labels");
            check(d->B_Localiza->text() == QStringLiteral("Sa&lvar") && d->B_Localiza->toolTip() == QStringLiteral("Salvar"), "save button");
            // The save button shows a disk, not the magnifying glass of the search it replaces.
            const QImage glyph = d->B_Localiza->icon().pixmap(16, 16).toImage();
            check(glyph == actionIcon(QStringLiteral("B_Salvar")).pixmap(16, 16).toImage(), "save glyph");
            check(glyph != actionIcon(QStringLiteral("B_Localiza")).pixmap(16, 16).toImage(), "not the search glyph");
            check(!d->b_detalhe->isVisible() && !d->b_imprime->isVisible() && !d->b_grafico->isVisible(), "hidden buttons");
            check(d->cxComboFormaExportar->currentIndex() == 0, "Excel first");
            check(d->printForm() && !d->printForm()->isVisible(), "hidden print form");
            {
                // The path is still empty because no dialog has saved a file yet in this process.
                // Saving must give one message and put the focus where the path is missing.
                MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
                d->B_Localiza->click();
                seen += answerer.seen;
                check(d->focusWidget() == d->caminho, "focus in path");
            }
            {
                // The path field is read while each message is up, because reading it after both
                // saves would show only the last one. No keeps the viewer from starting after the
                // Excel export.
                MessageBoxAnswerer answerer([&pathWhileTold, d](const MessageBoxAnswerer::Seen &) {
                    pathWhileTold << d->caminho->text();
                    return QMessageBox::No;
                });
                // With Excel selected, "dados" is written without an extension.
                d->caminho->setText(dir.filePath(QStringLiteral("dados")));
                d->B_Localiza->click();
                // Index 1 is PDF. The .xlsx name set next is what browsing for a workbook would
                // have left in the field, and it must become "dados.pdf".
                d->cxComboFormaExportar->setCurrentIndex(1);
                d->caminho->setText(dir.filePath(QStringLiteral("dados.xlsx")));
                d->B_Localiza->click();
                seen += answerer.seen;
            }
            QTest::keyClick(d, Qt::Key_Escape);
            check(!d->isVisible(), "Esc closes");
            // If Esc did not work, the dialog is closed anyway: exportar_relatorio would otherwise
            // never return and the test would hang instead of failing.
            if (d->isVisible())
                d->reject();
        });
        form.exportar_relatorio(&q, &lines.report, 5);
        QVERIFY(ran);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Both globals must be null again, for the dialog and for the print form hidden behind it,
        // or the next opening would start from a stale pointer.
        QVERIFY(!F_RelatorioExportar);
        QVERIFY(!F_Print_Form5);
        // The empty path, the Excel save and the PDF save, in that order.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].text, QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        QCOMPARE(seen[1].title, QString::fromUtf8(".:: Processo Concluído ::."));
        QCOMPARE(seen[2].text, QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ") + dir.filePath(QStringLiteral("dados.pdf")));
        // The path names the file the message speaks of, the PDF's with its own extension.
        QCOMPARE(pathWhileTold, (QStringList{dir.filePath(QStringLiteral("dados")), dir.filePath(QStringLiteral("dados.pdf"))}));
        // Excel wrote the path as typed; PDF gave the browsed-looking name its own extension.
        tests::XlsxReadBack r(dir.filePath(QStringLiteral("dados")));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // '00123' read back as text shows that the dialog types cells by field, as exportar_excel2
        // does; typing by content would have made it the number 123.
        QCOMPARE(r.cell(kRelatorio, 1, 6).value.toString(), QStringLiteral("00123"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dados.pdf"))));
        // The extension is replaced, not added after the old one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dados.xlsx.pdf"))));
    }

    // Everything from the keyboard, over the form it was opened from: the focus starts in the
    // path, Enter there saves, Alt+F and Alt+C reach the two fields, Alt+L saves, F2 browses,
    // Alt+S closes. The path then shows the file as written, and the next dialog of the session
    // offers it again.
    void exportDialogFromTheKeyboard()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        form.show();
        form.move(40, 30);
        // The form must be active before the dialog opens over it, as keyboard focus and the
        // centring checked below both depend on that.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        LinesReport lines(3, QStringLiteral("Relatório do teclado"));
        const QString typed = dir.filePath(QStringLiteral("teclado"));
        QList<MessageBoxAnswerer::Seen> seen;
        // Each step is written down as a sentence and the whole list compared at the end, so a
        // failure shows how far the keyboard got and where it went astray.
        QStringList steps;
        QPoint dialogCentre, formCentre = form.frameGeometry().center();
        whenDialogShown([&](TF_RelatorioExportar *d) {
            if (!QTest::qWaitForWindowActive(d))
                return;
            dialogCentre = d->frameGeometry().center();
            const auto focused = [d] { return d->focusWidget() ? d->focusWidget()->objectName() : QString(); };
            // Offscreen, nothing gives the dialog back its activation when a window it opened
            // closes; a window manager does.
            const auto giveBackActivation = [d, &steps] {
                QApplication::setActiveWindow(d);
                if (QApplication::activeWindow() != d)
                    steps << QStringLiteral("not active again");
            };
            // Typing replaces what is offered (here the file an earlier test saved).
            steps << QStringLiteral("opens in ") + focused()
                         + (d->caminho->selectedText() == d->caminho->text() ? QStringLiteral(", all selected")
                                                                               : QStringLiteral(", not selected"));
            // The Excel save asks whether to view the file and is told No; the PDF save only
            // informs and gets Ok.
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &s) {
                return s.icon == QMessageBox::Question ? QMessageBox::No : QMessageBox::Ok;
            });
            // The path field is not named: the keys go to whichever widget has the focus, so a
            // wrong starting focus shows up as a file that was not saved.
            QTest::keyClicks(d->focusWidget(), typed);
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            steps << QStringLiteral("Enter saved ") + (QFile::exists(typed) ? d->caminho->text() : QStringLiteral("nothing"));
            // Offscreen, nothing gives the dialog back its activation when a message closes.
            giveBackActivation();
            QTest::keyClick(d, Qt::Key_F, Qt::AltModifier);
            steps << QStringLiteral("Alt+F to ") + focused();
            // Moves the combo from Excel to PDF, which decides both the file that Alt+L writes and
            // the suffix the browse dialog offers.
            QTest::keyClick(d->focusWidget(), Qt::Key_Down);
            QTest::keyClick(d, Qt::Key_C, Qt::AltModifier);
            steps << QStringLiteral("Alt+C to ") + focused();
            QTest::keyClick(d, Qt::Key_L, Qt::AltModifier);
            QTest::qWait(300); // a key presses the button after the press has shown
            // The field held the typed name without an extension; after a PDF save it must show
            // the name with .pdf, the file really written.
            steps << QStringLiteral("Alt+L saved ") + (QFile::exists(typed + QStringLiteral(".pdf")) ? d->caminho->text()
                                                                                                    : QStringLiteral("nothing"));
            // Copied out now because the answerer ends with this callback, while the messages are
            // checked after the dialog has closed.
            seen = answerer.seen;
            giveBackActivation();
            bool browsed = false;
            // The file dialog may hold up the key press until it is closed, so a timer has to look
            // for it and dismiss it from within.
            QTimer browse;
            QObject::connect(&browse, &QTimer::timeout, [&] {
                if (!d->SaveDialog1->isVisible())
                    return;
                // PDF is still selected from the step before, so the browse dialog must propose
                // that suffix. Rejecting it leaves the path as it was.
                browsed = d->SaveDialog1->defaultSuffix() == QStringLiteral("pdf");
                d->SaveDialog1->reject();
            });
            browse.start(20);
            QTest::keyClick(d, Qt::Key_F2);
            QTest::qWait(300);
            // Stopped before going on, so that a late tick cannot reject a dialog or change
            // `browsed` after the result has been noted.
            browse.stop();
            steps << QStringLiteral("F2 browsed ") + (browsed ? QStringLiteral("for a pdf") : QStringLiteral("nothing"));
            giveBackActivation();
            QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);
            QTest::qWait(300);
            steps << QStringLiteral("Alt+S ") + (d->isVisible() ? QStringLiteral("left it open") : QStringLiteral("closed it"));
            if (d->isVisible())
                d->reject();
        });
        form.exportar_relatorio(&q, &lines.report, 0);
        QCOMPARE(steps, (QStringList{
                            QStringLiteral("opens in caminho, all selected"),
                            QStringLiteral("Enter saved ") + typed,
                            QStringLiteral("Alt+F to cxComboFormaExportar"),
                            QStringLiteral("Alt+C to caminho"),
                            QStringLiteral("Alt+L saved ") + typed + QStringLiteral(".pdf"),
                            QStringLiteral("F2 browsed for a pdf"),
                            QStringLiteral("Alt+S closed it"),
                        }));
        // One message for the workbook and one for the PDF; browsing and closing add none.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].text, QStringLiteral("Relatório exportado com sucesso\r\nArquivo: ") + typed + QStringLiteral(".pdf"));
        // The dialog stood over the form, its messages over the dialog.
        QVERIFY2((dialogCentre - formCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("dialog at %1,%2, form at %3,%4").arg(dialogCentre.x()).arg(dialogCentre.y())
                                .arg(formCentre.x()).arg(formCentre.y())));
        // Messages must be centred over the dialog, not over the screen. Four pixels, across and
        // down together, leave room for rounding in the frames.
        for (const MessageBoxAnswerer::Seen &box : std::as_const(seen))
            QVERIFY2((box.frame.center() - dialogCentre).manhattanLength() <= 4, qPrintable(box.text));

        // The next dialog of the session starts from the file written last, Excel selected.
        QString offered;
        // Starts at -1, which no selected entry gives, so a callback that never ran fails the
        // check below.
        int index = -1;
        whenDialogShown([&](TF_RelatorioExportar *d) {
            offered = d->caminho->text();
            index = d->cxComboFormaExportar->currentIndex();
            d->B_Sair->click();
        });
        form.exportar_relatorio(&q, &lines.report, 0);
        QCOMPARE(offered, typed + QStringLiteral(".pdf"));
        // The path is remembered but the format is not: the last save was a PDF, yet Excel is
        // selected again.
        QCOMPARE(index, 0);
    }

    // The real launcher: an opener or office suite that ends with a failure within its first
    // moments did not open the file, and the user is warned; one that hands the file on or keeps
    // running did. The programs are scripts in a folder of their own that stands as the PATH.
    void viewerThatFailsAtOnceIsNoViewer_data()
    {
        QTest::addColumn<QString>("xdgOpen");
        QTest::addColumn<QString>("soffice");
        // The programs expected to have been started, in order. An empty script body in the
        // columns before means that the program is not installed.
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<bool>("warned");
        QTest::newRow("opener hands the file on") << "exit 0" << "" << QStringList{"xdg-open"} << false;
        QTest::newRow("opener runs the viewer") << "sleep 4" << "" << QStringList{"xdg-open"} << false;
        QTest::newRow("opener without an application, office runs")
            << "exit 3" << "sleep 4" << QStringList{"xdg-open", "soffice"} << false;
        QTest::newRow("no opener, office dies while starting") << "" << "sleep 0.2; exit 1" << QStringList{"soffice"} << true;
        QTest::newRow("both fail") << "exit 4" << "kill -9 $$" << QStringList{"xdg-open", "soffice"} << true;
        QTest::newRow("neither installed") << "" << "" << QStringList{} << true;
    }
    void viewerThatFailsAtOnceIsNoViewer()
    {
        QFETCH(QString, xdgOpen);
        QFETCH(QString, soffice);
        QFETCH(QStringList, started);
        QFETCH(bool, warned);
        QTemporaryDir bin;
        // Every script appends its name and arguments here, so the file shows which programs ran,
        // in what order and with what arguments.
        const QString log = bin.filePath(QStringLiteral("started.log"));
        for (const auto &[name, body] : {std::pair{QStringLiteral("xdg-open"), xdgOpen}, std::pair{QStringLiteral("soffice"), soffice}}) {
            if (body.isEmpty())
                continue;
            QFile script(bin.filePath(name));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script sets its own PATH after logging because it inherits one holding only this
            // temporary folder, where `sleep` would not be found. The first line it logs is, for
            // example, "xdg-open /tmp/planilha.xlsx".
            script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\nPATH=/usr/bin:/bin\n%3\n").arg(name, log, body).toUtf8());
            script.close();
            // Without the execute permission the script could not be started and would look like a
            // missing program.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        // Restores the PATH even when a failed check leaves the function early; the tests that
        // follow run in the same process.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        // No launcher is set, so the form uses its real one and searches the PATH prepared above.
        TF_Print_Form5 form;
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
        QElapsedTimer clock;
        clock.start();
        form.AbrirPlanilha(QStringLiteral("/tmp/planilha.xlsx"));
        // Taken before the checks so that only the opening is timed. The viewers that keep running
        // sleep for 4 seconds, so a limit of 3500 ms tells a short wait from waiting for their
        // end.
        const qint64 took = clock.elapsed();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].icon, warned ? QMessageBox::Warning : QMessageBox::Information);
        QVERIFY2(answerer.seen[0].text.endsWith(QStringLiteral("\r\nArquivo: /tmp/planilha.xlsx")),
                 qPrintable(answerer.seen[0].text));
        if (warned)
            QCOMPARE(answerer.seen[0].title, QString::fromUtf8(".:: Advertência ::."));
        // When neither program is installed the log is never created; `lines` then stays empty,
        // just as expected.
        QFile file(log);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QStringList expected;
        // The office suite is started with --calc before the file, while the opener gets the file
        // alone.
        for (const QString &program : std::as_const(started))
            expected << (program == u"soffice" ? QStringLiteral("soffice --calc /tmp/planilha.xlsx")
                                               : QStringLiteral("xdg-open /tmp/planilha.xlsx"));
        QCOMPARE(lines, expected);
        // A viewer that keeps running is left to run: the module waits for its first moments only.
        QVERIFY2(took < 3500, qPrintable(QString::number(took)));
    }

    // How a started program looked after its first moments.
    void launchOutcome_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Carried as an int, which QtTest can store in a column without the enum being registered
        // as a type.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("exitCode");
        using State = LaunchOutcome::State;
        QTest::newRow("ends well") << "/bin/sh" << QStringList{"-c", "exit 0"} << int(State::Succeeded) << 0;
        QTest::newRow("ends with a failure") << "/bin/sh" << QStringList{"-c", "exit 3"} << int(State::Failed) << 3;
        // A killed program has no exit code to report, so the outcome is a failure with -1. A
        // program still running also gives -1, and only the state tells the two apart.
        QTest::newRow("killed") << "/bin/sh" << QStringList{"-c", "kill -9 $$"} << int(State::Failed) << -1;
        // Sleeps for 3 seconds, well beyond the 800 ms the test waits.
        QTest::newRow("still running") << "/bin/sleep" << QStringList{"3"} << int(State::Running) << -1;
        QTest::newRow("no such program") << "/nao/existe" << QStringList{} << int(State::Failed) << -1;
        // With `sh -c`, the argument after the script becomes $0. The script ends with 0 only if
        // that text arrived whole, which shows that arguments reach the program unsplit and are
        // not run by a shell.
        QTest::newRow("an argument that looks like an option or a command")
            << "/bin/sh" << QStringList{"-c", "test \"$0\" = '; rm -rf x'", "; rm -rf x"} << int(State::Succeeded) << 0;
    }
    void launchOutcome()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, state);
        QFETCH(int, exitCode);
        // 800 ms is long enough for the short scripts to end, and short enough that the sleeping
        // program is still running.
        const LaunchOutcome outcome = launchDetached(program, arguments, std::chrono::milliseconds(800));
        QCOMPARE(int(outcome.state), state);
        QCOMPARE(outcome.exitCode, exitCode);
        // Only a program that could not be started carries an error text; one that ran and then
        // failed is described by its state and exit code.
        QCOMPARE(outcome.error.isEmpty(), program != QLatin1String("/nao/existe"));
    }
};

// Creates the application object the widgets need before it runs the slots.
QTEST_MAIN(tst_SpreadsheetExport)
#include "tst_spreadsheetexport.moc"
