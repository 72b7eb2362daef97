/*
 * Tests the listing of accounting inconsistencies from the database to the printed page. Rows are
 * inserted through the host session, the form reads them when it is created, and the tests compare
 * its grid, its footer and the PDF it prints, which pdftotext turns back into text or word boxes.
 * Because the form also takes the company and period at creation, each test sets the company and
 * inserts its rows first. init resets both between runs, and ModalWatch answers the windows that
 * printing or a failure opens.
 */
#include "module/errors/textototal.h"
#include "platform/db/resultmodel.h"
#include "module/errors/tf_erro.h"
#include "module/errors/tf_processarcontabilizacaoinconsistencia.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "platform/report/report.h"
#include "tests/module/errors/modalwatch.h"
#include "tests/support/testdatabase.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace module::errors;
using platform::app::ModuleApplication;

namespace {

// A description longer than the grid's 250 characters: numbered words, so that the printed
// text can be checked for every one of them, in order.
QString descricaoLonga()
{
    // Each word has 8 characters, so 45 words and 44 spaces make 404. The zero padding gives them
    // all one length, so no word can be found inside another.
    QStringList words;
    for (int i = 1; i <= 45; ++i)
        words << QStringLiteral("termo%1").arg(i, 3, 10, QChar(u'0'));
    return words.join(u' ');
}

// Returns the whole text with its columns kept side by side, so one printed row can be matched by
// one pattern. If the tool is absent, fails or takes over 30 seconds, the result is a text naming
// the failure, which the checks then print.
QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of a PDF page and its box, in points from the page's top-left corner.
struct PdfWord
{
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Reads the first page only. An empty list stands for a failed run as well as for a page without
// words, so callers check for it before they look at positions.
QList<PdfWord> pdfWords(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("1"), file, QStringLiteral("-")});
    QList<PdfWord> words;
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return words;
    // The captures are the four edges in the order of the PdfWord fields, then the text. [^<]*
    // ends the text at the closing tag.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words << PdfWord{text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()};
    }
    return words;
}

// A position of the layout (millimetres from the left margin of 6.35 mm) in PDF points, and back.
double points(double millimetresFromMargin)
{
    // The margin is added first because PDF positions count from the page edge: 0 gives 6.35 mm or
    // 18 points, and 107.95 gives 114.3 mm or 324 points.
    return (millimetresFromMargin + 6.35) * 72.0 / 25.4;
}
double millimetres(double pointsFromEdge)
{
    // Undoes points(), so 18 points give 0 again; used to word a failure in the units of the
    // layout.
    return pointsFromEdge * 25.4 / 72.0 - 6.35;
}

} // namespace

class tst_Inconsistencias : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Declared after m_db, whose handle it adopts, so that it is destroyed before it.
    std::unique_ptr<platform::db::Connection> m_connection;
    // Serves as the home folder during the tests and receives the PDFs; it is removed with its
    // contents when the object is destroyed.
    QTemporaryDir m_dir;

    // Inserts one inconsistency. Date and key travel as text and are cast by the server, so a date
    // without a time is stored as midnight.
    void publica(int empresa, const QString &data, const QString &chave, const QString &especie,
                 const QString &documento, const QString &descricao)
    {
        tests::TestDatabase::run(m_db->host(),
            "insert into korva_fis.inconsistencia_contabilizacao"
            " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
            " values (?, ?::timestamp, ?::numeric, ?, ?, ?)",
            {empresa, data, chave, especie, documento, descricao});
    }
    // Sets the current company for the host session; the tests use 0 for no company at all.
    void empresaAtual(int codigo)
    {
        tests::TestDatabase::run(m_db->host(), "select korva.pkg_korva_set_empresa(?)", {codigo});
    }
    // Takes today from the server, so that the expected period does not depend on the clock or
    // time zone of the machine running the test.
    QString hoje()
    {
        return tests::TestDatabase::run(m_db->host(), "select to_char(localtimestamp, 'DD/MM/YYYY')").value(0).toString();
    }
    // Inserts the rows in the reverse of the order the grid must show: the later day comes first,
    // and Duplicata comes before Cheque on the same day. A listing that only kept the insertion
    // order would fail.
    void publicaTres()
    {
        publica(12, QStringLiteral("2026-03-02 14:30:00"), QStringLiteral("4711"), QStringLiteral("NF-e"),
                QStringLiteral("000123"), descricaoLonga());
        publica(3, QStringLiteral("2026-03-01"), QStringLiteral("88"), QStringLiteral("Duplicata"),
                QStringLiteral("DP-77"), QStringLiteral("Conta contábil 3.1.1 não encontrada"));
        publica(3, QStringLiteral("2026-03-01"), QStringLiteral("89"), QStringLiteral("Cheque"),
                QStringLiteral("CH-5"), QStringLiteral("Centro de custo inativo"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts depend on this locale, such as the dot in "Total:1.234".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(m_dir.isValid());
        // The print dialog's file goes to the documents folder of this home, not the user's.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        // Qt looks up the documents folder in user-dirs.dirs under this directory, so a setting of
        // the real user could otherwise send the file elsewhere.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        // The names are in mixed case because the report is expected to print them in capitals.
        m_db->admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values"
                    " (1, 'Comercio Alfa Ltda'), (2, 'Beta Transportes')");
        // The form must exist before it can be installed as the handler, and the application
        // object owns it from here on.
        F_Erro = ModuleApplication::instance().own(new TF_Erro);
        installAsFailureHandler(F_Erro);
    }
    void cleanupTestCase()
    {
        // The forms owned by the application go first, while the connection and the database are
        // still there.
        ModuleApplication::shutdown();
        m_connection.reset();
        m_db.reset();
    }
    void init()
    {
        // Qt Test runs init before each data row too, so the rows of a table do not see each
        // other's inserts.
        m_db->admin("delete from korva_fis.inconsistencia_contabilizacao_sessao");
        empresaAtual(1);
    }

    void grid()
    {
        publicaTres();
        // Created after the inserts, because the model is checked without any further call to load
        // it.
        TF_ProcessarContabilizacaoInconsistencia listing;
        QCOMPARE(listing.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(listing.B_Imprime->text(), QStringLiteral("&Imprime"));
        QCOMPARE(listing.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));

        const platform::db::ResultModel *model = listing.DS_Inconsistencia;
        QCOMPARE(model->rowCount(), 3);
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column) {
            headings << model->headerData(column, Qt::Horizontal).toString();
            QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::Alignment(Qt::AlignCenter));
        }
        QCOMPARE(headings, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        // Covers the first five columns; the width of the sixth, the description, is not checked.
        const int widths[] = {76, 74, 69, 126, 146};
        for (int column = 0; column < 5; ++column)
            QCOMPARE(listing.cxGrid1DBTableView1->columnWidth(column), widths[column]);

        auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        // By date, then by kind.
        QCOMPARE(cell(0, 3), QStringLiteral("Cheque"));
        QCOMPARE(cell(1, 3), QStringLiteral("Duplicata"));
        QCOMPARE(cell(2, 3), QStringLiteral("NF-e"));
        QCOMPARE(cell(0, 0), QStringLiteral("3"));
        QCOMPARE(cell(0, 1), QStringLiteral("01/03/2026"));
        // The time appears only in this row: the other two were stored as midnight and show the
        // date alone.
        QCOMPARE(cell(2, 1), QStringLiteral("02/03/2026 14:30:00"));
        QCOMPARE(cell(2, 2), QStringLiteral("4711"));
        QCOMPARE(cell(2, 4), QStringLiteral("000123"));
        // Of the 404 characters 250 remain: 27 words with their spaces take 243, and the last 7
        // are "termo02", cut out of termo028.
        QCOMPARE(cell(2, 5), descricaoLonga().left(250));
        QCOMPARE(cell(1, 5), QStringLiteral("Conta contábil 3.1.1 não encontrada"));
        QCOMPARE(listing.cxGrid1DBTableView1Footer->text(), QStringLiteral("Total:3"));
        // A picture to look at: KORVA_SHOT_DIR=folder.
        if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty()) {
            listing.show();
            // The window has to be on screen before grab(), or the picture could be taken before
            // its layout is final.
            QVERIFY(QTest::qWaitForWindowExposed(&listing));
            listing.grab().save(dir + QStringLiteral("/F_ProcessarContabilizacaoInconsistencia.png"));
        }
    }

    void footerCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("footer");
        QTest::newRow("none") << 0 << "Total:0";
        // Needs more than 999 rows, as the grouping dot appears only from there on.
        QTest::newRow("thousands grouped") << 1234 << "Total:1.234";
    }
    void footerCount()
    {
        QFETCH(int, rows);
        QFETCH(QString, footer);
        // With 0 rows generate_series(1, 0) yields nothing, so the insert succeeds and the listing
        // stays empty. Key and document are left out of the columns.
        tests::TestDatabase::run(m_db->host(),
            "insert into korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, especie, descricao_erro)"
            " select 1, date '2026-01-01' + g, 'NF-e', 'linha ' || g from generate_series(1, ?) g", {rows});
        TF_ProcessarContabilizacaoInconsistencia listing;
        QCOMPARE(listing.cxGrid1DBTableView1Footer->text(), footer);
        // Reopening follows the server.
        tests::TestDatabase::run(m_db->host(), "delete from korva_fis.inconsistencia_contabilizacao");
        // The form does not notice the delete by itself; this call has to refresh both the model
        // and the footer.
        listing.reabreInconsistencias();
        QCOMPARE(listing.DS_Inconsistencia->rowCount(), 0);
        QCOMPARE(listing.cxGrid1DBTableView1Footer->text(), QStringLiteral("Total:0"));
    }

    void printedReport_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("nome");
        QTest::newRow("current company") << 1 << "COMERCIO ALFA LTDA";
        // Company 0 has no name to print, so the heading falls back to a fixed text.
        QTest::newRow("no current company") << 0 << "<Todas>";
    }
    void printedReport()
    {
        QFETCH(int, empresa);
        QFETCH(QString, nome);
        publicaTres();
        // Has to come before the form is created, which is when the company name is read.
        empresaAtual(empresa);
        TF_ProcessarContabilizacaoInconsistencia listing;
        const QString periodo = hoje() + QStringLiteral(" a ") + hoje();
        QCOMPARE(listing.sEmpresaContabil, nome);
        QCOMPARE(listing.sPeriodoContabil, periodo);

        // The header texts were taken at creation: a later change of company does not reach them.
        empresaAtual(2);
        // The company code in the name keeps the two data rows from writing to one file.
        const QString file = m_dir.filePath(QStringLiteral("listagem-%1.pdf").arg(empresa));
        listing.Relatorio.setDevice(platform::report::Device::PDFFile);
        listing.Relatorio.setOutputFileName(file);
        // Without this print() would open the dialog and wait, as no ModalWatch is running here.
        listing.Relatorio.setShowPrintDialog(false);
        QVERIFY(listing.Relatorio.print());
        const QString text = pdfText(file);
        if (qEnvironmentVariableIsSet("KORVA_DUMP_PDF"))
            qDebug().noquote() << text;

        QVERIFY2(text.contains(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(text));
        // The name and the period are escaped to be matched literally, while \s+ absorbs the
        // padding that the layout mode puts between caption and value.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Empresa:\\s+") + QRegularExpression::escape(nome))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Período:\\s+") + QRegularExpression::escape(periodo))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("3\\s+01/03/2026\\s+89\\s+Cheque\\s+CH-5\\s+Centro de custo inativo"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("3\\s+01/03/2026\\s+88\\s+Duplicata\\s+DP-77\\s+Conta contábil 3.1.1 não encontrada"))),
                 qPrintable(text));
        // The date in its field's width: a time of day would run into the key.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("12\\s+02/03/2026\\s+4711\\s+NF-e\\s+000123\\s+termo001"))),
                 qPrintable(text));
        // The grid shows this row with its time, but the report must print the day alone.
        QVERIFY2(!text.contains(QStringLiteral("14:30")), qPrintable(text));
        // The whole description, past the grid's 250 characters, wrapped over several lines.
        qsizetype at = 0;
        // Each search starts where the previous word was found, so a word that is printed but out
        // of order counts as missing. Starting on the word itself does no harm, since the next one
        // is different.
        for (const QString &word : descricaoLonga().split(u' ')) {
            const qsizetype next = text.indexOf(word, at);
            QVERIFY2(next >= 0, qPrintable(word + QStringLiteral(" missing or out of order\n") + text));
            at = next;
        }
        // Counts the printed lines that hold part of the description, which tells a wrapped text
        // from one squeezed into a single line.
        const qsizetype linhas = text.split(u'\n').filter(QStringLiteral("termo")).size();
        QVERIFY2(linhas >= 4, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Korva - Sistemas Corporativos - RB")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Emissão:\\s+\\d\\d/\\d\\d/\\d{4}\\s+Pag\\.:\\s+1"))),
                 qPrintable(text));
    }

    // Texts wider than their columns, and a long company name with accents: in the PDF, every
    // word stays inside the column (or caption) it belongs to, so none runs into its neighbour;
    // the keys keep every digit, and the company name is upper-cased whole.
    void printedTextsStayInTheirColumns()
    {
        // A name far wider than its box, with accented letters that must also be turned into
        // capitals.
        m_db->admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, ?)",
                    {QStringLiteral("Açaí e Frutas Distribuidora do Norte e Nordeste Comércio Importação e Exportação Ltda")});
        empresaAtual(3);
        // The largest 32-bit integer and a key of 15 digits fill the numeric columns, while kind
        // and document are longer than theirs. The description is a single short word because
        // lineOf uses it to find the row.
        publica(2147483647, QStringLiteral("2026-03-04"), QStringLiteral("123456789012345"),
                QStringLiteral("NOTA FISCAL DE ENTRADA DE MERCADORIAS"), QStringLiteral("NF 000002/1 SÉRIE 001 COMPLEMENTAR"),
                QStringLiteral("fim"));
        TF_ProcessarContabilizacaoInconsistencia listing;
        const QString file = m_dir.filePath(QStringLiteral("colunas.pdf"));
        listing.Relatorio.setDevice(platform::report::Device::PDFFile);
        listing.Relatorio.setOutputFileName(file);
        listing.Relatorio.setShowPrintDialog(false);
        QVERIFY(listing.Relatorio.print());
        // A picture to look at: KORVA_SHOT_DIR=folder.
        if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), file, dir + QStringLiteral("/listagem")});

        const QList<PdfWord> words = pdfWords(file);
        QVERIFY(!words.isEmpty());
        // Collects the words on the same printed line as the first word equal to the given text. A
        // word that is not found gives an empty list, which checkLine reports.
        const auto lineOf = [&](const QString &word) {
            QList<PdfWord> line;
            const auto at = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord &w) { return w.text == word; });
            if (at == words.cend())
                return line;
            // Words of one printed line share some height (a word printed smaller sits lower).
            for (const PdfWord &w : words)
                if (w.yMin < at->yMax && w.yMax > at->yMin)
                    line << w;
            return line;
        };
        // The boxes of the layout, in millimetres from the left margin.
        struct Box { double left, right; };
        // Picks for each word the box its left edge falls in, then demands that its right edge
        // stays inside too. A QVERIFY2 that fails here leaves only the lambda: the test is marked
        // as failed, but the slot goes on with the next check.
        const auto checkLine = [&](const QList<PdfWord> &line, const QList<Box> &boxes, const QString &what) {
            QVERIFY2(!line.isEmpty(), qPrintable(what + QStringLiteral(" not found")));
            for (const PdfWord &w : line) {
                const auto box = std::find_if(boxes.cbegin(), boxes.cend(), [&](const Box &b) {
                    // Half a point, about 0.18 mm, allows for rounding. The gaps between the boxes
                    // passed below are at least 0.79 mm, or 2.2 points, so the allowance cannot
                    // put a word in two boxes.
                    return w.xMin >= points(b.left) - 0.5 && w.xMin < points(b.right);
                });
                // Must come before the next check, which reads the box found.
                QVERIFY2(box != boxes.cend(), qPrintable(what + QStringLiteral(": no column for ") + w.text));
                QVERIFY2(w.xMax <= points(box->right) + 0.5,
                         qPrintable(QStringLiteral("%1: \"%2\" ends at %3 mm, its box at %4 mm")
                                        .arg(what, w.text).arg(millimetres(w.xMax)).arg(box->right)));
            }
        };
        const QList<PdfWord> detail = lineOf(QStringLiteral("fim"));
        // One box for each of the six columns, from company to description.
        checkLine(detail, {{0.529, 11.642}, {13.229, 30.162}, {30.956, 48.419}, {49.213, 85.196}, {86.519, 107.157},
                           {107.95, 193.411}},
                  QStringLiteral("detail line"));
        const auto texts = [](const QList<PdfWord> &line) {
            QStringList out;
            for (const PdfWord &w : line)
                out << w.text;
            return out.join(u' ');
        };
        // Confirms that the numbers were not shortened to fit; for the kind it is enough that its
        // first words are there.
        QVERIFY2(texts(detail).startsWith(QStringLiteral("2147483647 04/03/2026 123456789012345 NOTA FISCAL")),
                 qPrintable(texts(detail)));
        const QList<PdfWord> empresa = lineOf(QStringLiteral("Empresa:"));
        // The caption has a box of its own, so a name starting too far left would be caught as
        // well as one running too far right.
        checkLine(empresa, {{0.794, 14.794}, {15.61, 128.852}}, QStringLiteral("company caption"));
        QVERIFY2(texts(empresa).startsWith(QString::fromUtf8("Empresa: AÇAÍ E FRUTAS DISTRIBUIDORA")), qPrintable(texts(empresa)));
        checkLine(lineOf(QStringLiteral("Relação")), {{99.748, 196.85}}, QStringLiteral("title"));
    }

    void printButtonGoesThroughThePrintDialog()
    {
        publicaTres();
        TF_ProcessarContabilizacaoInconsistencia listing;
        listing.show();
        // Takes the path from the report itself, then makes sure it lies in the temporary home
        // before the next line deletes the file.
        const QString file = platform::report::Report::defaultPrintFileName();
        QVERIFY2(file.startsWith(m_dir.path()), qPrintable(file));
        // A file left by an earlier print would make both existence checks meaningless.
        QFile::remove(file);

        // Cancelled: nothing printed.
        {
            // The action only checks the type of the window; the watch then rejects the dialog
            // because it is still open. The block ends this watch before the accepting one starts,
            // as otherwise it would go on polling and could reject the second dialog as well.
            tests::ModalWatch cancel([](QWidget *window) { QVERIFY(qobject_cast<QPrintDialog *>(window)); });
            // The click returns only once the dialog is closed. The watch must already exist,
            // because its timer fires inside the dialog's own event loop.
            QTest::mouseClick(listing.B_Imprime, Qt::LeftButton);
            QCOMPARE(cancel.seen().size(), 1);
        }
        QVERIFY(!QFileInfo::exists(file));

        QStringList seen;
        {
            tests::ModalWatch accept([](QWidget *window) {
                // Accepting closes the dialog, so the watch finds nothing left to reject and the
                // print goes ahead.
                if (auto *dialog = qobject_cast<QPrintDialog *>(window))
                    dialog->accept();
            });
            QTest::mouseClick(listing.B_Imprime, Qt::LeftButton);
            // Copied out because the watch ends with the block.
            seen = accept.seen();
        }
        QCOMPARE(seen.size(), 1);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("COMERCIO ALFA LTDA")), qPrintable(text));
    }

    void creationHandlerFailureGoesToTheHandler()
    {
        // PostgreSQL lets PUBLIC execute functions by default, so revoking from korva_user alone
        // would leave the call working.
        m_db->admin("revoke execute on function korva.pkg_korva_get_empresa() from public, korva_user");
        // The guard gives the right back even when a failed check returns early; without it the
        // forms created by later tests would fail too.
        const auto restore = qScopeGuard([this] {
            m_db->admin("grant execute on function korva.pkg_korva_get_empresa() to public, korva_user");
        });
        QString memo;
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> listing;
        {
            // The memo is read while the error window is open, since the watch closes it as soon
            // as the action returns.
            tests::ModalWatch watch([&](QWidget *window) {
                if (window == F_Erro.data())
                    memo = F_Erro->Memo1Text();
            });
            // The constructor must return normally here: the failure is shown by F_Erro and not
            // thrown.
            listing = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
            QCOMPARE(watch.seen(), QStringList{QStringLiteral("F_Erro")});
        }
        QVERIFY2(memo.startsWith(QStringLiteral("Permissão negada")), qPrintable(memo));
        // Both header texts stay empty although only the company lookup was refused, and the query
        // is open all the same, so the form remains usable.
        QVERIFY(listing->sEmpresaContabil.isEmpty());
        QVERIFY(listing->sPeriodoContabil.isEmpty());
        QVERIFY(listing->Q_Inconsistencia.isOpen());
    }

    // The counterpart of the previous test: when the query itself is refused, the exception leaves
    // the constructor and no error window opens.
    void queryFailureFailsTheCreation()
    {
        m_db->admin("revoke select on korva_fis.inconsistencia_contabilizacao from korva_user");
        const auto restore = qScopeGuard([this] {
            m_db->admin("grant select on korva_fis.inconsistencia_contabilizacao to korva_user");
        });
        // Without an action the watch still records and closes what appears, so an unexpected
        // window fails the last check instead of blocking the test.
        tests::ModalWatch watch;
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, TF_ProcessarContabilizacaoInconsistencia());
        QCOMPARE(watch.seen(), QStringList());
    }
};

// Starts a full QApplication, which the forms and the print dialog need.
QTEST_MAIN(tst_Inconsistencias)
#include "tst_inconsistencias.moc"
