/*
 * Drives the search dialog against a table of five rows and checks what its grid shows, what Open
 * returns and what it leaves in its parameters. A test queues its steps with during or a timer
 * before it calls open, because Open holds the thread in a modal loop until the dialog closes; the
 * steps copy what they see into locals, which are compared afterwards. Database and connection
 * last for the whole run, while a new dialog is built for each test or data row. Errors that reach
 * the application's failure handler gather in m_failures, so a test can demand that none, or at
 * least one, was reported.
 */
#include "module/search/tf_pesquisaglobal5report.h"

#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using module::search::TF_PesquisaGlobal5Report;
using module::search::TParametrosPesquisa;

namespace {

// Rows 2 and 5 are inactive; row 4 has no value.
const QString Records = QStringLiteral("select codigo, nome, valor, ativo from public.registro_teste");
// The leading sel column holds the ticks in multi-selection mode, so in the grid sel is section 0,
// codigo section 1 and nome section 2.
const QString TickedRecords = QStringLiteral("select 0 as sel, codigo, nome, ativo from public.registro_teste");


// A picture to look at: KORVA_SHOT_DIR=folder saves the window as NAME.png there.
void shot(QWidget *window, const char *name)
{
    // With the variable unset or empty no picture is taken, and a picture that can't be saved
    // doesn't fail the test.
    if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

class tst_PesquisaGlobal5Report : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Declared between database and dialog: members are destroyed in reverse order, so the dialog
    // goes first and the database last even without cleanupTestCase.
    std::unique_ptr<platform::db::Connection> m_connection;
    // Rebuilt by init, so search text, ticks and sort order never pass from one test to the next.
    // It is also the context object of the timers, so steps still waiting when it is destroyed
    // don't run.
    std::unique_ptr<TF_PesquisaGlobal5Report> m_dialog;
    // Filled by the handler that initTestCase installs and emptied by init.
    QStringList m_failures;

    template<typename W>
    W *child(const char *name) const
    {
        // The search goes through all levels of the window and needs both type and object name to
        // fit. A missing widget ends the run through qFatal, so callers use the result without a
        // null check.
        W *widget = m_dialog->findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    QTableView *grid() const { return child<QTableView>("cxGrid1DBTableView1"); }

    // The steps run inside the modal loop once the first search is done; a dialog they leave open
    // is cancelled so that a failing check never hangs the test.
    void during(std::function<void()> steps)
    {
        // The first shot waits for the loop that Open starts; the second puts the steps one turn
        // further back, behind work already queued. The function is copied into both lambdas
        // because during returns before it runs, but locals that the steps capture by reference
        // must live until Open has returned.
        QTimer::singleShot(0, m_dialog.get(), [this, steps] {
            QTimer::singleShot(0, m_dialog.get(), [this, steps] {
                steps();
                // Steps that confirmed have already closed the dialog and keep their result; only
                // one still visible is rejected, and Open then returns no list.
                if (m_dialog->isVisible())
                    m_dialog->reject();
            });
        });
    }

    // Fills the parameters anew for every call, since the dialog clears them after use.
    // ResultField is not touched here, so a test that wants another one sets it beforehand. The
    // result is empty when the dialog was cancelled or could not open, which differs from a list
    // without entries.
    std::optional<QStringList> open(const QString &sql, bool multi, const QString &activeColumn = {},
                                    bool hideChecks = false)
    {
        m_dialog->parametrosPesquisa.Sql = sql;
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        m_dialog->parametrosPesquisa.nomeCampoAtivo = activeColumn;
        m_dialog->parametrosPesquisa.EscondeCheckAtivoInativo = hideChecks;
        return m_dialog->Open();
    }

    // The grid's column of a heading, top to bottom.
    QStringList shown(const QString &heading) const
    {
        const QAbstractItemModel *model = grid()->model();
        QStringList values;
        for (int c = 0; c < model->columnCount(); ++c) {
            // Headings are compared exactly, in the capitals the grid shows (CODIGO for codigo). A
            // heading that no column has gives an empty list.
            if (model->headerData(c, Qt::Horizontal).toString() != heading)
                continue;
            for (int row = 0; row < model->rowCount(); ++row)
                values.append(model->index(row, c).data().toString());
        }
        return values;
    }

    // Space acts on the current row, so the row is made current first. View rows count from 0
    // among the rows shown in their present sort order: with the inactive ones hidden, rows 0, 1
    // and 2 are codes 1, 3 and 4.
    void tick(int viewRow)
    {
        grid()->setCurrentIndex(grid()->model()->index(viewRow, 0));
        QTest::keyClick(grid(), Qt::Key_Space);
    }

    // Whether the text of a grid row is drawn in red.
    bool drawnRed(int viewRow) const
    {
        // The viewport is grabbed, not the whole grid, because visualRect answers in viewport
        // coordinates; the headers would shift every cell.
        const QImage image = grid()->viewport()->grab().toImage();
        const QRect cell = grid()->visualRect(grid()->model()->index(viewRow, 0));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // One pixel is enough, since letters cover little of a cell. The limits allow for
                // softened edges: (200, 40, 40) counts as red, (200, 120, 120) does not.
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any dialog exists, as number and date texts are expected in the Brazilian
        // form.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_db->admin("create table public.registro_teste (codigo integer primary key, nome varchar(60),"
                    " valor numeric(10,2), ativo integer)");
        m_db->admin("grant select on public.registro_teste to korva_user");
        // Every name holds an "a", so a search for that letter is narrowed by the active flag
        // alone: Alfa, Gama and Omega are found, Beta and Delta are not. Only Gama holds "gam".
        m_db->admin("insert into public.registro_teste values"
                    " (1, 'Alfa', 10.50, 1), (2, 'Beta', 2, 0), (3, 'Gama', 3, 1),"
                    " (4, 'Omega', null, 1), (5, 'Delta', 5, 0)");
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        // The handler only stores the message, so an error inside the modal loop becomes something
        // the test can check after open.
        platform::app::ModuleApplication::instance().setFailureHandler(
            [this](QObject *, const std::exception &e) { m_failures.append(platform::app::failureMessage(e)); });
    }
    void cleanupTestCase()
    {
        // The handler captures this object and so is taken out first; then dialog, connection and
        // database go in the reverse order of their creation.
        platform::app::ModuleApplication::instance().setFailureHandler({});
        m_dialog.reset();
        m_connection.reset();
        m_db.reset();
    }
    void init()
    {
        // Emptied before the dialog is built, so a failure during its construction still counts
        // for the coming test.
        m_failures.clear();
        m_dialog = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    void cleanup() { m_dialog.reset(); }

    // The active-flag filter follows the two boxes; inactive rows are drawn in red.
    void situations_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("codes");
        // The dialog opens with chkAtivos ticked and chkInativos clear; the clicks of the other
        // rows toggle from there.
        QTest::newRow("active only, as the dialog opens") << QStringList{} << QStringList{"1", "3", "4"};
        QTest::newRow("both") << QStringList{"chkInativos"} << QStringList{"1", "2", "3", "4", "5"};
        // The order of the clicks matters: chkAtivos first would leave neither box ticked, which
        // the dialog refuses, as neitherSituationAsksForOne shows.
        QTest::newRow("inactive only") << QStringList{"chkInativos", "chkAtivos"} << QStringList{"2", "5"};
    }
    void situations()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, codes);
        QStringList codesShown;
        QList<bool> red, inactive;
        during([&] {
            for (const QString &box : clicks)
                QTest::mouseClick(child<QCheckBox>(qPrintable(box)), Qt::LeftButton);
            codesShown = shown(QStringLiteral("CODIGO"));
            // A selected row may be painted in the selection's colours, which would hide the red
            // that drawnRed looks for.
            grid()->clearSelection();
            // Only the "both" row has exactly one click, and its picture shows active and inactive
            // rows together.
            if (clicks.size() == 1)
                shot(m_dialog.get(), "F_PesquisaGlobal5Report");
            for (int row = 0; row < codesShown.size(); ++row) {
                red << drawnRed(row);
                // The expectation comes from the code in the same view row: codes 1 to 5 give
                // false, true, false, false, true.
                inactive << (codesShown.at(row) == QLatin1String("2") || codesShown.at(row) == QLatin1String("5"));
            }
        });
        // The caller leaves the active-flag column to be found in the statement.
        QVERIFY(!open(Records, false));
        // Checked ahead of the lists, so that a failed search reports its message and not just a
        // difference in rows.
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(codesShown, codes);
        QCOMPARE(red, inactive);
    }

    // Clearing the last ticked box brings up a message, and the grid goes on listing the active
    // rows.
    void neitherSituationAsksForOne()
    {
        QString message;
        QStringList codesShown;
        during([&] {
            // Queued before the click because the click doesn't return while the message box is
            // open; the timer fires inside the box's own loop and closes it. Without a box the
            // cast gives null, message stays empty and the comparison below fails.
            QTimer::singleShot(0, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    message = box->text();
                    box->accept();
                }
            });
            QTest::mouseClick(child<QCheckBox>("chkAtivos"), Qt::LeftButton);
            codesShown = shown(QStringLiteral("CODIGO"));
        });
        QVERIFY(!open(Records, false));
        QCOMPARE(message, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        QCOMPARE(codesShown, (QStringList{"1", "3", "4"}));
    }

    // Enter on a word that finds nothing leaves the focus in the search text, its word selected:
    // the next word typed replaces it, and Enter searches with it instead of confirming nothing.
    void emptySearchKeepsTheFocusInTheText()
    {
        QString focusAfterNone, textAfterRetry;
        QStringList namesAfterRetry;
        bool openAfterRetry = false;
        during([&] {
            auto *text = child<QLineEdit>("Word_Search");
            text->selectAll();
            QTest::keyClicks(text, "nada assim");
            QTest::keyClick(text, Qt::Key_Return);
            // Noted between the two searches, as the second one may move the focus.
            focusAfterNone = m_dialog->focusWidget() ? m_dialog->focusWidget()->objectName() : QString();
            // The keys go to whichever widget has the focus, as a user's would, so a focus gone
            // astray shows in the text read below.
            QTest::keyClicks(m_dialog->focusWidget(), "a");
            QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
            // Just "a" proves that the old word was selected; otherwise the letter would have been
            // added to "nada assim".
            textAfterRetry = text->text();
            namesAfterRetry = shown(QStringLiteral("NOME"));
            // Still open means that the second Enter searched and did not confirm.
            openAfterRetry = m_dialog->isVisible();
        });
        QVERIFY(!open(Records, false));
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(focusAfterNone, QStringLiteral("Word_Search"));
        QCOMPARE(textAfterRetry, QStringLiteral("a"));
        QCOMPARE(namesAfterRetry, (QStringList{"Alfa", "Gama", "Omega"}));
        QVERIFY(openAfterRetry);
    }

    // Ticks stay in the grid; OK lists the chosen column of every ticked row in the result's order.
    void multiSelection_data()
    {
        // The steps are split at comma and blank and run from left to right, followed by a click
        // on OK unless a double click has confirmed. The number after tick or double is a view row
        // counted from 0.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("keys");
        // Code 4 is ticked before code 1, yet the list comes back as 1, 4.
        QTest::newRow("two rows ticked") << "tick 2, tick 0" << QStringList{"1", "4"};
        // Confirming without a tick gives an empty list, not the missing result of a cancelled
        // dialog.
        QTest::newRow("none ticked") << "" << QStringList{};
        QTest::newRow("select all") << "all, shot" << QStringList{"1", "3", "4"};
        QTest::newRow("select all, then invert") << "all, invert" << QStringList{};
        // View row 1 is code 3; inverting leaves codes 1 and 4.
        QTest::newRow("one ticked, then invert") << "tick 1, invert" << QStringList{"1", "4"};
        QTest::newRow("select all, then clear") << "all, none" << QStringList{};
        QTest::newRow("double click ticks and confirms") << "tick 0, double 1" << QStringList{"1", "3"};
        // In the grid sorted 4, 3, 1 the view rows 0 and 2 are codes 4 and 1, while the list keeps
        // the order of the statement's result.
        QTest::newRow("sorted grid, result order") << "sort, tick 0, tick 2" << QStringList{"1", "4"};
    }
    void multiSelection()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, keys);
        during([&] {
            // Skipping empty parts lets the empty text of "none ticked" stand for no steps at all.
            for (const QString &step : steps.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                if (step.startsWith(QLatin1String("tick ")))
                    tick(step.section(u' ', 1).toInt());
                else if (step == QLatin1String("all"))
                    QTest::mouseClick(child<QToolButton>("b_SelecionarTodos"), Qt::LeftButton);
                else if (step == QLatin1String("none"))
                    QTest::mouseClick(child<QToolButton>("b_DesmarcarTodos"), Qt::LeftButton);
                else if (step == QLatin1String("invert"))
                    QTest::mouseClick(child<QToolButton>("b_InverterSelecao"), Qt::LeftButton);
                else if (step == QLatin1String("shot"))
                    shot(m_dialog.get(), "F_PesquisaGlobal5Report_multi");
                else if (step == QLatin1String("sort"))
                {
                    // A title clicked twice: codes 4, 3, 1.
                    QHeaderView *header = grid()->horizontalHeader();
                    // Section 1 is CODIGO, after the tick column; five pixels in from its left
                    // edge lies within the title.
                    const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
                }
                else if (step.startsWith(QLatin1String("double "))) {
                    // Aims at column 2, the name, and not at the tick column, so the tick has to
                    // come from the double click on the row.
                    const QPoint at = grid()->visualRect(grid()->model()->index(step.section(u' ', 1).toInt(), 2)).center();
                    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
                    // The double click has confirmed and closed the dialog, so the click on OK is
                    // left out.
                    return;
                }
            }
            QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
        });
        const std::optional<QStringList> list = open(TickedRecords, true);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        // Must come before the list is read, because a cancelled dialog gives none.
        QVERIFY(list);
        QCOMPARE(*list, keys);
        // The ticks never left the grid.
        QCOMPARE(m_db->adminValue("select count(*) from public.registro_teste").toInt(), 5);
    }

    // Single mode: every column of the current row, a NULL value as an empty text, the numbers in
    // the module's format; the columns after a NULL are not lost.
    void singleModeReturnsTheWholeRow()
    {
        // Ctrl+End goes to the last row shown, code 4, the one whose valor is NULL; Enter in the
        // grid then confirms it.
        during([&] {
            QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        const std::optional<QStringList> list = open(Records, false);
        QVERIFY(list);
        QCOMPARE(*list, (QStringList{"4", "Omega", "", "1"}));
    }

    // A search that finds one row confirms at once: in multi-selection mode the list holds that
    // row's key (the result column), as for a ticked row, not the whole row. The search text left
    // from an earlier use drives the first search.
    void oneRowConfirmsAtOnce_data()
    {
        // The result column counts from 1 without the tick: codigo is 1 and nome is 2.
        QTest::addColumn<int>("resultField");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("default result column") << 1 << QStringList{"3"};
        QTest::newRow("second data column") << 2 << QStringList{"Gama"};
    }
    void oneRowConfirmsAtOnce()
    {
        QFETCH(int, resultField);
        QFETCH(QStringList, keys);
        // Set before Open, and in small letters, so the first search has to use it and find Gama
        // whatever the case.
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("gam"));
        during([] {}); // cancels the dialog should it still be open
        m_dialog->parametrosPesquisa.ResultField = resultField;
        const std::optional<QStringList> list = open(TickedRecords, true);
        QVERIFY(list);
        QCOMPARE(*list, keys);
    }

    // The typed text and the caller's active-flag column never become statement text.
    void unsafeInputStaysOutOfTheStatement()
    {
        // The quote would end a text literal if the typed word were written into the statement; as
        // a plain value it just finds no row.
        during([&] {
            auto *text = child<QLineEdit>("Word_Search");
            text->setText(QStringLiteral("'; drop table public.registro_teste; --"));
            QTest::keyClick(text, Qt::Key_Return);
        });
        QVERIFY(!open(Records, false));
        QCOMPARE(m_db->adminValue("select count(*) from public.registro_teste").toInt(), 5);

        // Emptied so that the failure demanded below can only come from the second call.
        m_failures.clear();
        during([] {});
        QVERIFY(!open(Records, false, QStringLiteral("ATIVO = 1; drop table public.registro_teste; --")));
        QVERIFY(!m_failures.isEmpty()); // the server found no such column
        QCOMPARE(m_db->adminValue("select count(*) from public.registro_teste").toInt(), 5);
    }

    // The parameters are cleared after every use: a second call without filling them runs on an
    // empty statement, which fails without a window.
    void parametersClearedAfterUse()
    {
        // OK without ticks returns an empty list, which still counts as a result, so the QVERIFY
        // below tests only that the dialog was confirmed.
        during([&] { QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton); });
        QVERIFY(open(Records, true, QStringLiteral("ATIVO")));
        const TParametrosPesquisa &p = m_dialog->parametrosPesquisa;
        QVERIFY(p.Sql.isEmpty() && p.nomeCampoAtivo.isEmpty() && !p.utilizaMultiplasSelecao);
        // These three go back to 1, 2 and 3 and not to empty values.
        QCOMPARE(p.ResultField.toInt(), 1);
        QCOMPARE(p.DefaultField.toInt(), 2);
        QCOMPARE(p.DefaultOperator.toInt(), 3);

        bool shown = false;
        // Not during, whose steps don't record whether a window appeared. Should one open after
        // all, the timer notes it and closes it, so the test fails and doesn't hang.
        QTimer::singleShot(0, m_dialog.get(), [&] {
            shown = m_dialog->isVisible();
            m_dialog->reject();
        });
        // Called directly, since the open helper would fill the parameters again.
        QVERIFY(!m_dialog->Open());
        QVERIFY(!shown);
        QVERIFY(m_failures.isEmpty());
    }

    // With eleven columns Open returns no list, shows no window and hands nothing to the failure
    // handler.
    void tooManyColumnsFailQuietly()
    {
        bool shown = false;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            shown = m_dialog->isVisible();
            m_dialog->reject();
        });
        QVERIFY(!open(QStringLiteral("select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k"), false));
        QVERIFY(!shown);
        QVERIFY(m_failures.isEmpty());
    }

    // Four or more listed columns (the tick counted, the flag not) are sized to their content;
    // three or fewer share the grid's width.
    void columnWidths_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("shareWidth");
        // sel, codigo and nome are listed and ativo is not, which makes three; the next row lists
        // four besides ativo.
        QTest::newRow("tick and two columns") << TickedRecords << true << true;
        QTest::newRow("four columns") << QStringLiteral("select codigo, nome, valor, codigo * 2 as dobro, ativo"
                                                        " from public.registro_teste")
                                      << false << false;
    }
    void columnWidths()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multi);
        QFETCH(bool, shareWidth);
        // Starts with a mode that neither row expects, so steps that never ran can't pass for a
        // right answer.
        QHeaderView::ResizeMode mode = QHeaderView::Custom;
        // Section 2 is a listed column in both statements: nome in the first, valor in the second.
        during([&] { mode = grid()->horizontalHeader()->sectionResizeMode(2); });
        QVERIFY(!open(sql, multi));
        QCOMPARE(mode, shareWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    }

    // In this mode a double click on a row ticks it and confirms. With no row under the pointer
    // the dialog has to stay open.
    void doubleClickOnAnEmptyGridDoesNothing()
    {
        bool stillOpen = false;
        during([&] {
            auto *text = child<QLineEdit>("Word_Search");
            text->setText(QStringLiteral("nada assim"));
            QTest::keyClick(text, Qt::Key_Return);
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            stillOpen = m_dialog->isVisible();
        });
        QVERIFY(!open(TickedRecords, true));
        QVERIFY(stillOpen);
    }
};

// Widgets need a full QApplication, which this macro creates. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
