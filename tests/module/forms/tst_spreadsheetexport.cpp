// The spreadsheet exports of the print form and the export destination dialog, against the
// real server; every workbook is read back by openpyxl.
#include "module/forms/spreadsheetexport.h"
#include "module/forms/tf_print_form5.h"
#include "module/forms/tf_relatorioexportar.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "testreports.h"
#include "tests/support/testdatabase.h"
#include "tests/support/xlsxreadback.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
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
    bool desktopWorks = false;
    bool officeWorks = false;
    QStringList attempts;
    QString file;
    bool openWithDesktop(const QString &f) override { attempts << "desktop"; file = f; return desktopWorks; }
    bool openWithOffice(const QString &f) override { attempts << "office"; file = f; return officeWorks; }
};

const QString kRelatorio = QString::fromUtf8("Relatório");

// Runs `action` once the export dialog is up (its creation lets queued events through, so a
// plain timer could fire before the dialog exists).
void whenDialogShown(std::function<void(TF_RelatorioExportar *)> action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        TF_RelatorioExportar *d = F_RelatorioExportar;
        if (!d || !d->isVisible() || QApplication::activeModalWidget() != d)
            return;
        timer->stop();
        timer->deleteLater();
        action(d);
    });
    timer->start(20);
}
}

class tst_SpreadsheetExport : public QObject
{
    Q_OBJECT

    tests::TestDatabase *db = nullptr;
    platform::db::Connection *connection = nullptr;

    void open(platform::db::Query &q, const QString &sql)
    {
        q.setSql(sql);
        q.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db = new tests::TestDatabase;
        REQUIRE_DATABASE(*db);
        connection = new platform::db::Connection(QStringLiteral("Data_Base"));
        connection->adopt(db->handle());
    }
    void cleanupTestCase()
    {
        delete connection;
        delete db;
    }

    void cellKinds()
    {
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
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
        launcher->desktopWorks = true;
        form.setSpreadsheetLauncher(launcher);
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        const QString first = dir.filePath(QStringLiteral("primeira"));
        {
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
            form.exportar_excel2(q, first);
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].title, QString::fromUtf8(".:: Processo Concluído ::."));
            QCOMPARE(answerer.seen[0].text, QString::fromUtf8("Exportação concluída! \r\nDeseja visualizar a planilha?"));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
        }
        QVERIFY(launcher->attempts.isEmpty());
        tests::XlsxReadBack r(first);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.sheetNames(), (QStringList{kRelatorio, QStringLiteral("Sheet2")}));
        const QStringList names{"valor", "inteiro", "grande", "pequeno", "data", "momento", "codigo", "uma_coluna_de_nome_longo"};
        for (int c = 0; c < names.size(); ++c)
            QCOMPARE(r.cell(kRelatorio, 0, c).value.toString(), names[c]);
        const struct { const char *type; QVariant value; } expected[] = {
            {"n", 1234567.89}, {"n", 7.0}, {"n", 9000000000.0}, {"n", 3.0},
            {"d", QStringLiteral("2026-03-05T00:00:00")}, {"d", QStringLiteral("2026-03-05T14:30:00")},
            {"s", QStringLiteral("00123")}, {"s", QStringLiteral("x")},
        };
        for (int c = 0; c < names.size(); ++c) {
            const tests::XlsxCell cell = r.cell(kRelatorio, 1, c);
            QCOMPARE(cell.type, QString::fromLatin1(expected[c].type));
            if (cell.type == u"n")
                QCOMPARE(cell.value.toDouble(), expected[c].value.toDouble());
            else
                QCOMPARE(cell.value.toString(), expected[c].value.toString());
            QVERIFY2(r.cell(kRelatorio, 2, c).type.isEmpty(), qPrintable(names[c]));
        }

        platform::db::Query small;
        open(small, QStringLiteral("select 'b' as so_uma"));
        const QString second = dir.filePath(QStringLiteral("segunda.xlsx"));
        {
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Yes; });
            form.exportar_excel2(small, second);
        }
        QCOMPARE(launcher->attempts, QStringList{"desktop"});
        QCOMPARE(launcher->file, second);
        tests::XlsxReadBack r2(second);
        QCOMPARE(r2.sheetNames(), (QStringList{kRelatorio, QStringLiteral("Sheet2")}));
        QCOMPARE(r2.rowCount(kRelatorio), 2);
        QCOMPARE(r2.cell(kRelatorio, 0, 0).value.toString(), QStringLiteral("so_uma"));
        QVERIFY(r2.cell(kRelatorio, 0, 1).type.isEmpty());
    }

    void directExportFailureIsOneMessage()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
        form.exportar_excel2(q, dir.filePath(QStringLiteral("nao/existe.xlsx")));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text,
                 QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado um programa de planilhas."));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
    }

    void contentTypedExport_data()
    {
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
        form.exportar_excel(q, path, columns);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Relatório exportado com sucesso"));

        tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const QString s = r.sheetNames().value(0);
        QCOMPARE(r.cell(s, 1, 0).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 1, 0).value.toDouble(), 1234567.89);
        // "1234567,89" is 10 characters: 8.43 grows to 20.
        QVERIFY(qAbs(r.width(s, "A") - 20) < 1);
        if (columns == 3) {
            QVERIFY(r.cell(s, 0, 3).type.isEmpty());
            QVERIFY(r.cell(s, 1, 3).type.isEmpty());
            return;
        }
        QCOMPARE(r.cell(s, 1, 4).type, QStringLiteral("d"));
        // A date-time's text is no date: it stays text.
        QCOMPARE(r.cell(s, 1, 5).type, QStringLiteral("s"));
        QCOMPARE(r.cell(s, 1, 5).value.toString(), QStringLiteral("05/03/2026 14:30:00"));
        QVERIFY(qAbs(r.width(s, "F") - 29) < 1);
        // An account code of digits reads as a number here, by its content.
        QCOMPARE(r.cell(s, 1, 6).type, QStringLiteral("n"));
        QCOMPARE(r.cell(s, 1, 6).value.toDouble(), 123.0);
        QCOMPARE(r.width(s, "G"), -1.0);
        // A long heading widens its column to its length + 3; the short value never narrows it.
        QVERIFY(qAbs(r.width(s, "H") - 27) < 1);
        QVERIFY(r.cell(s, 2, 0).type.isEmpty());
    }

    void contentTypedExportEdges()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        platform::db::Query empty;
        open(empty, QStringLiteral("select 1 as a where false"));
        const QString path = dir.filePath(QStringLiteral("vazia.xlsx"));
        {
            MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
            form.exportar_excel(empty, path, 0);
            QCOMPARE(answerer.seen.size(), 1);
        }
        tests::XlsxReadBack r(path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(r.cell(r.sheetNames().value(0), 0, 0).type.isEmpty());

        // Answering No to the overwrite question leaves the file alone.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        MessageBoxAnswerer no([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
        form.exportar_excel(q, path, 0);
        QCOMPARE(no.seen.size(), 1);
        QCOMPARE(no.seen[0].text, QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // A column beyond the query's fields is the caller's failure.
        QVERIFY_THROWS_EXCEPTION(korva::xlsx::XlsxError, form.exportar_excel(q, dir.filePath("mais.xlsx"), 9));
    }

    void openingTheFile_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("office");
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
        form.AbrirPlanilha(QStringLiteral("/tmp/planilha.xlsx"));
        QCOMPARE(launcher->attempts, attempts);
        QCOMPARE(answerer.seen.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(answerer.seen[0].title, QString::fromUtf8(".:: Advertência ::."));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
            QVERIFY(answerer.seen[0].text.startsWith(QString::fromUtf8("Não foi possível iniciar o programa de planilhas")));
        }
    }

    void exportPaths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("written");
        QTest::newRow("pdf, no extension") << "/t/rel" << true << "/t/rel.pdf";
        QTest::newRow("pdf, already .pdf") << "/t/rel.pdf" << true << "/t/rel.pdf";
        QTest::newRow("pdf, upper case") << "/t/rel.PDF" << true << "/t/rel.PDF";
        QTest::newRow("pdf, browsed .xlsx") << "/t/rel.xlsx" << true << "/t/rel.pdf";
        QTest::newRow("excel, no extension") << "/t/rel" << false << "/t/rel";
        QTest::newRow("excel, .xlsx") << "/t/rel.xlsx" << false << "/t/rel.xlsx";
        QTest::newRow("excel, .pdf") << "/t/rel.pdf" << false << "/t/rel.xlsx";
    }

    void exportPaths()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pdf);
        QFETCH(QString, written);
        QCOMPARE(exportPath(typed, pdf ? ExportFormat::Pdf : ExportFormat::Excel), written);
    }

    // The dialog as exportar_relatorio opens it: its look, the empty-path message, an Excel
    // and a PDF save, Excel selected again on the next opening, Esc closing it.
    void exportDialog()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        platform::db::Query q;
        open(q, QString::fromLatin1(kTypes));
        LinesReport lines(3, QStringLiteral("Relatório exportado"));
        QList<MessageBoxAnswerer::Seen> seen;
        QString failure;
        bool ran = false;
        whenDialogShown([&](TF_RelatorioExportar *d) {
            ran = true;
            // A picture to look at: KORVA_DIALOG_PNG=file.png
            if (const QString png = qEnvironmentVariable("KORVA_DIALOG_PNG"); !png.isEmpty())
                d->grab().save(png);
            const auto check = [&](bool ok, const char *what) { if (!ok && failure.isEmpty()) failure = QString::fromLatin1(what); };
            check(d->windowTitle() == QStringLiteral("Exportar"), "caption");
            check(d->size() == QSize(489, 168), "size");
            check(d->cxComboFormaExportar->geometry() == QRect(75, 74, 219, 21), "combo geometry");
            check(d->caminho->geometry() == QRect(75, 104, 331, 21), "path geometry");
            check(d->b_arquivo->geometry() == QRect(412, 103, 20, 22), "browse geometry");
            check(d->Label1->text() == QStringLiteral("Formato") && d->Label11->text() == QStringLiteral("Caminho"), "labels");
            check(d->B_Localiza->text() == QStringLiteral("&Salvar") && d->B_Localiza->toolTip() == QStringLiteral("Salvar"), "save button");
            check(!d->b_detalhe->isVisible() && !d->b_imprime->isVisible() && !d->b_grafico->isVisible(), "hidden buttons");
            check(d->cxComboFormaExportar->currentIndex() == 0, "Excel first");
            check(d->printForm() && !d->printForm()->isVisible(), "hidden print form");
            // Tab from the format goes to the path: the next widget in the focus chain that Tab
            // can reach (the window need not be active for this).
            QWidget *next = d->cxComboFormaExportar->nextInFocusChain();
            while (next && next != d && (!(next->focusPolicy() & Qt::TabFocus) || d->cxComboFormaExportar->isAncestorOf(next)))
                next = next->nextInFocusChain();
            check(next == d->caminho, "tab order");
            {
                MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
                d->B_Localiza->click();
                seen += answerer.seen;
                check(d->focusWidget() == d->caminho, "focus in path");
            }
            {
                MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
                d->caminho->setText(dir.filePath(QStringLiteral("dados")));
                d->B_Localiza->click();
                d->cxComboFormaExportar->setCurrentIndex(1);
                d->caminho->setText(dir.filePath(QStringLiteral("dados.xlsx")));
                d->B_Localiza->click();
                seen += answerer.seen;
            }
            QTest::keyClick(d, Qt::Key_Escape);
            check(!d->isVisible(), "Esc closes");
            if (d->isVisible())
                d->reject();
        });
        form.exportar_relatorio(&q, &lines.report, 5);
        QVERIFY(ran);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!F_RelatorioExportar);
        QVERIFY(!F_Print_Form5);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].text, QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        QCOMPARE(seen[1].title, QString::fromUtf8(".:: Processo Concluído ::."));
        QCOMPARE(seen[2].text, QStringLiteral("Relatório exportado com sucesso"));
        // Excel wrote the path as typed; PDF gave the browsed-looking name its own extension.
        tests::XlsxReadBack r(dir.filePath(QStringLiteral("dados")));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.cell(kRelatorio, 1, 6).value.toString(), QStringLiteral("00123"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dados.pdf"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dados.xlsx.pdf"))));

        // The next opening starts with Excel again.
        int index = -1;
        whenDialogShown([&](TF_RelatorioExportar *d) {
            index = d->cxComboFormaExportar->currentIndex();
            d->B_Sair->click();
        });
        form.exportar_relatorio(&q, &lines.report, 0);
        QCOMPARE(index, 0);
    }
};

QTEST_MAIN(tst_SpreadsheetExport)
#include "tst_spreadsheetexport.moc"
