/*
 * Runs two modal search dialogs and the helpers that build their SQL against a small table created
 * for the run. One database and one connection are set up before the first test and shared by the
 * rest. Open does not return until its dialog closes, so each dialog test first queues its clicks
 * and keys with during, lets them record what they see in local variables, and compares those
 * after Open returns. Errors that reach the application's failure handler are collected in
 * m_failures, which the dialog tests expect to be empty.
 */
#include "module/search/legacysearch.h"
#include "module/search/tf_pesquisaglobal.h"
#include "module/search/tf_pesquisaglobal2.h"

#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using module::search::TF_PesquisaGlobal;
using module::search::TF_PesquisaGlobal2;

namespace {

// A picture to look at: KORVA_SHOT_DIR=folder saves the window as NAME.png there.
void shot(QWidget *window, const char *name)
{
    // With the variable unset or empty nothing is written and the test runs as usual. The folder
    // must already exist, because save does not create it and its result is ignored.
    if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

class tst_LegacySearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Declared after m_db so that it is destroyed first: it works on a handle obtained from that
    // database.
    std::unique_ptr<platform::db::Connection> m_connection;
    QStringList m_failures;

    // Call this before Open: the zero timer fires only once the dialog's event loop is running.
    // Steps may capture the test's locals by reference, since they run while Open is still on the
    // stack. The widget must really be a QDialog because of the unchecked cast.
    static void during(QWidget *dialog, std::function<void()> steps)
    {
        QTimer::singleShot(0, dialog, [dialog, steps] {
            steps();
            // Steps that leave the dialog open would otherwise block Open forever; rejecting it
            // also gives a test a simple way to play a cancel.
            if (dialog->isVisible())
                static_cast<QDialog *>(dialog)->reject();
        });
    }
    // Returns the texts in the model's present row order, which is how the tests observe sorting.
    // A null field comes out as an empty string.
    static QStringList column(QTableView *grid, int c)
    {
        QStringList values;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            values << grid->model()->index(row, c).data().toString();
        return values;
    }
    static void clickTitle(QTableView *grid, int c)
    {
        QHeaderView *header = grid->horizontalHeader();
        // Header clicks are handled by the viewport, and the middle of the section is used because
        // a press near its edge would start a resize instead of a sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_db->admin("create table public.legado_teste (codigo integer primary key, nome varchar(60))");
        m_db->admin("grant select on public.legado_teste to korva_user");
        // The names are deliberately not in code order, so ascending, descending and unsorted rows
        // all differ. The null name can never satisfy a like condition, so a search on nome finds
        // at most three of the four rows.
        m_db->admin("insert into public.legado_teste values (1, 'Beta'), (2, 'Alfa'), (3, 'Gama'), (4, null)");
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        platform::app::ModuleApplication::instance().setFailureHandler(
            [this](QObject *, const std::exception &e) { m_failures.append(platform::app::failureMessage(e)); });
    }
    void cleanupTestCase()
    {
        // The handler captures this, so it is removed before the test object goes away.
        platform::app::ModuleApplication::instance().setFailureHandler({});
        m_connection.reset();
        m_db.reset();
    }
    // Qt Test calls this before every test function and data row, so messages from one cannot fail
    // the next.
    void init() { m_failures.clear(); }

    // The direction is remembered in the statement itself, through the trailing ORDER comment: the
    // second row's input is the first row's output plus a newline. The comparison is exact, so the
    // doubled blank left where an old clause was cut out counts too.
    void sortedStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("neither clause: ascending")
            << "select * from t\n" << "NOME" << "select * from t order by \"NOME\" ASC /* ORDER ASC */";
        QTest::newRow("second click: descending")
            << "select * from t order by \"NOME\" ASC /* ORDER ASC */\n" << "NOME"
            << "select * from t  order by \"NOME\" DESC /* ORDER DESC */";
        QTest::newRow("third click: ascending again")
            << "select * from t order by \"NOME\" DESC /* ORDER DESC */\n" << "NOME"
            << "select * from t  order by \"NOME\" ASC /* ORDER ASC */";
        QTest::newRow("another column starts ascending")
            << "select * from t order by \"NOME\" ASC /* ORDER ASC */\n" << "codigo"
            << "select * from t  order by \"codigo\" ASC /* ORDER ASC */";
        QTest::newRow("the condition survives")
            << "select * from t\nwhere nome like :WordSearch\n" << "NOME"
            << "select * from t\n where nome like :WordSearch order by \"NOME\" ASC /* ORDER ASC */";
        // Without the marker comment, a clause that already names the quoted column is removed and
        // none is added, so the result has no order at all. The next row differs: its unquoted b
        // is replaced by a quoted, ascending clause.
        QTest::newRow("own order on exactly that column is dropped")
            << "select * from t order by \"NOME\"\n" << "NOME" << "select * from t ";
        QTest::newRow("outer order around an inner where")
            << "select * from (select * from t where a = 1) x order by b\n" << "b"
            << "select * from (select * from t  where a = 1) x order by \"b\" ASC /* ORDER ASC */";
        // Inside a quoted SQL identifier a quote is written twice; otherwise a"b would end after
        // the a.
        QTest::newRow("a quote in the name is doubled")
            << "select 1\n" << "a\"b" << "select 1 order by \"a\"\"b\" ASC /* ORDER ASC */";
    }
    void sortedStatement()
    {
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(QString, sorted);
        QCOMPARE(module::search::legacy::sortedStatement(text, column), sorted);
    }

    void wordSearchValue_data()
    {
        // The mode travels as an int and is cast back in the test, which spares registering the
        // enum with Qt's meta-type system.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("content, empty") << int(TF_PesquisaGlobal::Mode::Conteudo) << "" << "%%";
        QTest::newRow("starts, empty") << int(TF_PesquisaGlobal::Mode::IniciadoPor) << "" << "%";
        // The blank is trimmed before the percent sign is added; kept, it would demand a space
        // after ABC in the data.
        QTest::newRow("starts, trailing blank") << int(TF_PesquisaGlobal::Mode::IniciadoPor) << "abc " << "ABC%";
        // The value is raised to upper case, accents included, to suit conditions written as
        // upper(nome) like :WordSearch.
        QTest::newRow("ends, accents raised") << int(TF_PesquisaGlobal::Mode::FinalizadoPor) << "ção" << "%ÇÃO";
    }
    void wordSearchValue()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(TF_PesquisaGlobal::wordSearchValue(text, TF_PesquisaGlobal::Mode(mode)), value);
    }

    // The forerunner: "Contendo" first, a one-row search does not confirm, Enter in the panel
    // searches and moves on to the grid, Enter in the grid confirms.
    void pesquisaGlobal2()
    {
        TF_PesquisaGlobal2 dialog;
        QString comparison;
        bool openAfterOneRow = false;
        QWidget *focusAfterSearch = nullptr;
        during(&dialog, [&] {
            comparison = dialog.findChild<QComboBox *>("ComboBox2")->currentText();
            auto *text = dialog.findChild<QLineEdit *>("Word_Search");
            // Only Gama contains this text, so the search leaves exactly one row, the case in
            // which the dialog must stay open.
            text->setText(QStringLiteral("gam"));
            QTest::keyClick(text, Qt::Key_Return);
            openAfterOneRow = dialog.isVisible();
            shot(&dialog, "F_PesquisaGlobal2");
            focusAfterSearch = dialog.focusWidget();
            QTest::keyClick(dialog.findChild<QTableView *>("DBGrid1"), Qt::Key_Return);
        });
        const QVariant result =
            dialog.Open(QStringLiteral("select codigo, nome from public.legado_teste"), 1, 2, 1, module::search::pgWordSearch);
        // Checked first so that a database error is shown by its own message and not as a puzzling
        // mismatch further down.
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(comparison, QStringLiteral("Contendo"));
        QVERIFY(openAfterOneRow);
        QCOMPARE(focusAfterSearch, dialog.findChild<QTableView *>("DBGrid1"));
        QCOMPARE(result, QVariant(3));
    }

    // The oldest dialog: the caller's statement with :WordSearch, title clicks alternating the
    // direction, a refused sort restoring the rows, Results kept after a cancel.
    void pesquisaGlobal()
    {
        TF_PesquisaGlobal dialog;
        // The third column repeats the name codigo on purpose, which makes an order by "codigo"
        // ambiguous and gives the refused sort used below.
        dialog.Query.setSql(QStringList{QStringLiteral("select codigo, nome, codigo * 10 as codigo from public.legado_teste"),
                                        QStringLiteral("where upper(nome) like :WordSearch")});
        // Fields count from 1: this one yields the code 2 for Alfa, while GetResults(2) yields the
        // name.
        dialog.ResultField = 1;
        dialog.WordSearch = true;
        auto *grid = dialog.findChild<QTableView *>("DBGrid1");
        QStringList atFirst, ascending, descending, afterRefusedSort, afterSearch;
        QString message;
        during(&dialog, [&] {
            atFirst = column(grid, 0);
            clickTitle(grid, 1);
            ascending = column(grid, 1);
            clickTitle(grid, 1);
            descending = column(grid, 1);
            // Two columns share the third one's name: the server cannot order by it.
            QTimer::singleShot(0, [&] {
                // Queued before the click because the message box blocks inside clickTitle; this
                // runs in the box's own event loop and closes it. If no box appears, message stays
                // empty and the comparison after Open fails.
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    message = box->text();
                    box->accept();
                }
            });
            clickTitle(grid, 2);
            afterRefusedSort = column(grid, 1);
            // The choice of mode decides the outcome: all three names contain an a, but only Alfa
            // begins with one, so the single row expected later shows that the pattern was A% and
            // not %A%.
            QTest::mouseClick(dialog.findChild<QRadioButton *>("RadioButton2"), Qt::LeftButton);
            auto *text = dialog.findChild<QLineEdit *>("Word_Search");
            QTest::keyClicks(text, "a");
            QTest::keyClick(text, Qt::Key_Escape); // nothing in the panel
            QTest::keyClick(text, Qt::Key_Return);
            afterSearch = column(grid, 1);
            shot(&dialog, "F_PesquisaGlobal");
            QTest::keyClick(grid, Qt::Key_Return);
        });
        const QVariant result = dialog.Open();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(atFirst.size(), 3); // every named row: the lone pair of percent signs
        QCOMPARE(ascending, (QStringList{"Alfa", "Beta", "Gama"}));
        QCOMPARE(descending, (QStringList{"Gama", "Beta", "Alfa"}));
        QCOMPARE(message, QStringLiteral("Erro no filtro!"));
        // The rows must be those of the last sort that worked, still descending, and neither empty
        // nor back in their first order.
        QCOMPARE(afterRefusedSort, descending);
        QCOMPARE(afterSearch, (QStringList{"Alfa"}));
        QCOMPARE(result, QVariant(2));
        QCOMPARE(dialog.GetResults(2), QVariant(QStringLiteral("Alfa")));

        // No steps are needed here: during itself rejects the dialog, so Open returns an invalid
        // value while the row chosen in the first run stays readable.
        during(&dialog, [] {});
        QVERIFY(!dialog.Open().isValid());
        QCOMPARE(dialog.GetResults(2), QVariant(QStringLiteral("Alfa")));
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_LegacySearch)
#include "tst_legacysearch.moc"
