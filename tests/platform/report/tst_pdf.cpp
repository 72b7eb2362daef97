// End to end: a report with two lists long enough to span pages, written by the PDFFile device
// and read back with pdftotext -layout; the Printer device without its dialog; failures.
#include "statement_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace platform::report;

namespace {

// Gives the program's standard output. A failed start, a run over 60 seconds or a nonzero exit
// gives "<failed: ...>" with its error text instead, so a check for expected content fails and can
// show the reason.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts non-overlapping matches; each next() only moves the iterator on and its match is dropped.
int count(const QString &text, const QRegularExpression &re)
{
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

// Expected amounts pass through the library's own formatNumber with pt_BR, so 61.0 becomes
// "61,00". Comparing with them tests the sums; the literal strings in the checks test the format
// itself.
QString brl(double v, const char *format = "##,#0.00")
{
    return formatNumber(NumberFormat(QString::fromLatin1(format)), v, QLocale(QStringLiteral("pt_BR")));
}

} // namespace

// Each test builds its own fixture::Statement, so settings made on one report don't reach the next
// test.
class TestPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statementToPdf();
    void fileNameUnchangedAndRepeatable();
    void unwritablePathThrows();
    void fullDiskKeepsTheOldFile();
    void printerWithoutDialog();

private:
    // Shared by the tests, which therefore write under different names; the folder goes away with
    // the test object.
    QTemporaryDir m_dir;
};

void TestPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A skip here, in initTestCase, skips every test of the class. pdfinfo and pdffonts come in
    // the same package, so only one tool is looked for.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestPdf::statementToPdf()
{
    // Both lists must be long enough to reach a second page, which is checked after the page loop;
    // a smaller count could leave the repeated headings untested.
    const int familyRows = 120, expenseRows = 90;
    fixture::Statement s(familyRows, expenseRows);
    const QString path = m_dir.filePath("demonstrativo.pdf");
    s.report.setDevice(Device::PDFFile);
    s.report.setOutputFileName(path);
    s.report.setShowPrintDialog(false);
    QVERIFY(s.report.print());
    QCOMPARE(s.beforePrintCalls, 1);
    QVERIFY(QFile::exists(path));
    // KORVA_TEST_OUT=folder keeps a copy to look at.
    if (qEnvironmentVariableIsSet("KORVA_TEST_OUT"))
        QFile::copy(path, QDir(qEnvironmentVariable("KORVA_TEST_OUT")).filePath("demonstrativo.pdf"));
    const int pageCount = s.report.document()->pageCount();
    QVERIFY2(pageCount >= 4, qPrintable(QString::number(pageCount)));

    // Not encrypted, as many pages as laid out, fonts embedded (Arial -> Liberation Sans).
    const QString info = run("pdfinfo", {path});
    QVERIFY2(info.contains(QRegularExpression("Encrypted:\\s+no")), qPrintable(info));
    // The \b keeps a count of 5 from matching "50".
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pageCount))));
    const QString fonts = run("pdffonts", {path});
    QVERIFY2(fonts.contains("LiberationSans"), qPrintable(fonts));
    // The first two lines of pdffonts are the column titles and a row of dashes.
    const QStringList fontLines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    for (const QString &line : fontLines) {
        const QStringList cols = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // Columns are counted from the end because a font type such as "CID TrueType" holds a
        // space. The line ends in emb, sub, uni and the two numbers of the object ID, so with 9
        // pieces index 4 is emb.
        QVERIFY2(cols.size() >= 7 && cols.at(cols.size() - 5) == "yes", qPrintable("not embedded: " + line));
    }

    const QString text = run("pdftotext", {"-layout", path, "-"});
    QStringList pages = text.split('\f');
    // pdftotext closes each page with a form feed, so the split leaves an empty piece after the
    // last page.
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), pageCount);

    const QRegularExpression familyRow("GRUPO \\d+");
    const QRegularExpression expenseRow("CONTA \\d+");
    int familyPages = 0, expensePages = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const QString &p = pages[i];
        QVERIFY2(p.contains("Demonstrativo do Resultado do Exercício"), qPrintable(QString::number(i + 1)));
        QVERIFY(p.contains("( 01) EMPRESA DEMONSTRACAO LTDA"));
        QVERIFY(p.contains(QRegularExpression("Emissão:\\s+31/12/2026 23:59")));
        // The page number must equal the position in the file; \b keeps page 1 from accepting
        // "10". On failure the end of the page's text is shown.
        QVERIFY2(p.contains(QRegularExpression(QStringLiteral("Página:\\s+%1\\b").arg(i + 1))), qPrintable(p.right(300)));
        // A page holding any row of the list must also carry the list's heading, exactly once,
        // even where the list merely continues.
        if (p.contains(familyRow)) {
            ++familyPages;
            QVERIFY2(p.contains("DEMONSTRATIVO POR FAMILIA E GRUPO"), qPrintable(QStringLiteral("page %1").arg(i + 1)));
            QCOMPARE(count(p, QRegularExpression("DEMONSTRATIVO POR FAMILIA E GRUPO")), 1);
        }
        if (p.contains(expenseRow)) {
            ++expensePages;
            QVERIFY2(p.contains("DEMONSTRATIVO DE DESPESAS"), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
    }
    QVERIFY2(familyPages >= 2, "the family list must span pages for this test");
    QVERIFY2(expensePages >= 2, "the expense list must span pages for this test");
    // Counting over the whole text shows that no row was lost or printed twice at a page break.
    QCOMPARE(count(text, familyRow), familyRows);
    QCOMPARE(count(text, expenseRow), expenseRows);

    // Totals once, after the last row of each list, with sums over the whole list.
    QCOMPARE(count(text, QRegularExpression("\\bTOTAL\\b")), 2);
    double qtd = 0, valor = 0, saldo = 0;
    for (int i = 0; i < familyRows; ++i)
        if (i % 7 != 3) {
            qtd += i * 3 + 1;
            valor += i * 100 + 10.5;
        }
    for (int i = 0; i < expenseRows; ++i)
        saldo += i * 10 + 0.25;
    // Escaped because the thousands separator is a dot, which in a pattern would match any
    // character. The \S+ lets the column between the two sums hold any value.
    const QString familyTotal = QStringLiteral("TOTAL\\s+%1\\s+\\S+\\s+%2").arg(QRegularExpression::escape(brl(qtd, "#,0;-#,0")),
                                                                             QRegularExpression::escape(brl(valor)));
    QVERIFY2(text.contains(QRegularExpression(familyTotal)), qPrintable(familyTotal));
    // The balances add up to 10 * 4005 + 90 * 0.25 = 40072.5, so "40.072,50" must appear once, in
    // the expense total.
    QCOMPARE(count(text, QRegularExpression(QRegularExpression::escape(brl(saldo)))), 1);
    QVERIFY(text.indexOf(QRegularExpression("GRUPO 120\\b")) < text.indexOf(QRegularExpression("TOTAL")));

    // Zero measures print blank; the unformatted closing quantity prints the plain number.
    const QRegularExpression zeroLine("^.*GRUPO 4\\b.*$", QRegularExpression::MultilineOption);
    const QString line4 = zeroLine.match(text).captured(0);
    QVERIFY2(QRegularExpression("GRUPO 4\\s+3\\s*$").match(line4).hasMatch(), qPrintable(line4));
    const QString line6 = QRegularExpression("^.*GRUPO 6\\b.*$", QRegularExpression::MultilineOption).match(text).captured(0);
    // 1234 without a separator shows that no number format was applied to this column.
    QVERIFY2(line6.contains(QRegularExpression("\\s1234\\s*$")), qPrintable(line6));
    // GRUPO 6 is i = 5, so its value is 5 * 100 + 10.5 = 510,50.
    QVERIFY2(line6.contains("7,625") && line6.contains("510,50"), qPrintable(line6));

    // Statement band: value, null prints nothing, zero prints 0,00.
    QVERIFY(pages[0].contains(QRegularExpression("Receitas de Vendas\\s+1.000,00")));
    // Only white space may stand between the name and the line's end, which tells a null from a
    // zero.
    QVERIFY(pages[0].contains(QRegularExpression("Devoluções\\s*\\n")));
    QVERIFY(pages[0].contains(QRegularExpression("RECEITA LIQUIDA\\s+0,00")));

    // Cost objects: printed on their first line only (and again atop a new page), subtotals.
    const int objects = (expenseRows + 3) / 4;
    const int shown = count(text, QRegularExpression("OBJETO \\d+"));
    QVERIFY2(shown >= objects && shown <= objects + expensePages, qPrintable(QString::number(shown)));
    QVERIFY(text.contains(brl(0.25 + 10.25 + 20.25 + 30.25))); // 61,00
}

void TestPdf::fileNameUnchangedAndRepeatable()
{
    // Five expense rows complete the first object, so its 61,00 subtotal is there to be hidden in
    // the second run.
    fixture::Statement s(10, 5);
    const QString path = m_dir.filePath("saida.relatorio");
    s.report.setDevice(Device::PDFFile);
    s.report.setOutputFileName(path);
    s.report.setShowPrintDialog(false);
    QVERIFY(s.report.print());
    QVERIFY(QFile::exists(path));
    // The name is taken as given, with no extension added.
    QVERIFY(!QFile::exists(path + ".pdf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    f.close();
    // The report object keeps its settings; a second run overwrites the file with the same pages,
    // the run flow's layout switches applied in between.
    s.report.find<Label>("pplblCodigoObjetoCusto")->setVisible(false);
    s.costObjectFooter->setVisible(false);
    s.report.find<Label>("ppLblDescricaoConta")->setLeft(inch(0.5226));
    QVERIFY(s.report.print());
    QCOMPARE(s.beforePrintCalls, 2);
    const QString text = run("pdftotext", {"-layout", path, "-"});
    // This check comes first because the failure text of run() would satisfy the two negative
    // checks after it.
    QVERIFY(text.contains("DEMONSTRATIVO DE DESPESAS"));
    QVERIFY(!text.contains("61,00"));
    QVERIFY(!text.contains(QRegularExpression("Código\\s+Objeto de Custo")));
}

void TestPdf::unwritablePathThrows()
{
    fixture::Statement s(3, 3);
    s.report.setDevice(Device::PDFFile);
    s.report.setShowPrintDialog(false);
    // Two ways to fail: a folder that doesn't exist and a path that is itself a folder.
    for (const QString &path : {QStringLiteral("/nonexistent-korva-dir/sub/relatorio.pdf"), m_dir.path()}) {
        s.report.setOutputFileName(path);
        bool thrown = false;
        try {
            s.report.print();
        } catch (const ReportError &e) {
            thrown = true;
            QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            // Callers that catch only std::runtime_error must find the path in what() too, as
            // UTF-8.
            const std::runtime_error &base = e;
            QVERIFY(QString::fromUtf8(base.what()).contains(path));
        }
        QVERIFY2(thrown, qPrintable(path));
    }
    // The failed print must not have created the missing folders.
    QVERIFY(!QFile::exists("/nonexistent-korva-dir"));
    // An empty file name is an error as well, not a request for a default name.
    s.report.setOutputFileName(QString());
    QVERIFY_THROWS_EXCEPTION(ReportError, s.report.print());
}

// A file system with no room left: the device reports it and the old file stays whole, instead
// of a truncated PDF taking its place.
void TestPdf::fullDiskKeepsTheOldFile()
{
    // A folder of its own, since the small file system is mounted over it and would hide the files
    // of m_dir.
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
        QSKIP("mounting a 16 KiB file system needs root");
    // Declared after dir, so it runs before dir removes the folder. MNT_DETACH lets the unmount
    // succeed even if a file there is still open.
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    {
        // The inner scopes close each file, so its bytes are on the file system before the report
        // is printed.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("antes"), 5);
    }
    {
        // Room for a few blocks: part of the PDF fits, the rest does not.
        QFile filler(dir.filePath(QStringLiteral("enchimento")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // With 4 KiB pages, 16 KiB is four blocks: the old file takes one and this one another,
        // leaving two for the PDF.
        filler.write(QByteArray(4 * 1024, 'x'));
    }
    fixture::Statement s(3, 3);
    s.report.setDevice(Device::PDFFile);
    s.report.setShowPrintDialog(false);
    s.report.setOutputFileName(path);
    QVERIFY_THROWS_EXCEPTION(ReportError, s.report.print());
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("antes"));
}

void TestPdf::printerWithoutDialog()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed: the Printer device would print on it");
    const QByteArray oldHome = qgetenv("HOME");
    // The default file name follows HOME, so the output lands in the test's folder instead of the
    // user's Documents. Nothing here creates "home", so print() has to make the folders.
    qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
    const QString expected = m_dir.filePath("home/Documents/Report.pdf");
    QCOMPARE(Report::defaultPrintFileName(), expected);
    fixture::Statement s(30, 10);
    s.report.setDevice(Device::Printer);
    s.report.setShowPrintDialog(false);
    QStringList statuses;
    s.report.setStatusHandler([&](const QString &t) { statuses << t; });
    const bool printed = s.report.print();
    // Put back ahead of the checks below, because a failed check returns from the function at
    // once.
    qputenv("HOME", oldHome);
    QVERIFY(printed);
    QVERIFY(QFile::exists(expected));
    QVERIFY(statuses.contains("Gerando página 1..."));
    // The handler gets messages from both phases: pages being generated, then pages being printed
    // with the final count.
    QVERIFY(statuses.contains(QStringLiteral("Imprimindo página 1 de %1...").arg(s.report.document()->pageCount())));
    const QString text = run("pdftotext", {"-layout", expected, "-"});
    QVERIFY(text.contains("DEMONSTRATIVO POR FAMILIA E GRUPO"));
    // GRUPO 30 is the last of the 30 family rows, so the list was printed to its end.
    QVERIFY(text.contains("GRUPO 30"));
}

QTEST_MAIN(TestPdf)
#include "tst_pdf.moc"
