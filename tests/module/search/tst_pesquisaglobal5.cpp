/*
 * Drives the search dialog through its own widgets and keys against real database tables, then
 * checks the value Open returns, the rows in the grid and the state left behind. Open blocks in a
 * modal loop, so a test first queues its steps with during(), then calls Open, and checks
 * afterwards what the steps stored in local variables. The tables and the connection are made once
 * and shared, while the dialog is new for each test and each data row. Errors raised inside the
 * loop reach m_failures through the application's failure handler, whereas a statement that fails
 * in Open itself throws to the test.
 */
#include "module/search/tf_pesquisaglobal5.h"

#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"
#include "tests/support/testdatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using module::search::TF_PesquisaGlobal5;
using module::search::pgSingle;
using module::search::pgStyle;
using module::search::pgWordSearch;

namespace {

// The quoted aliases keep their capitals, and the tests find columns by these titles. Open counts
// fields from 1, so CODIGO is 1, NOME 2, VALOR 3 and DATA 4. There is no "order by" here; a test
// that needs a fixed row order passes an order column to Open.
const QString Companies = QStringLiteral(
    "select codigo as \"CODIGO\", nome as \"NOME\", valor as \"VALOR\", data as \"DATA\"\n"
    "  from public.pesquisa_teste");

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets the event go on to the watched widget, so counting does not change
        // how it behaves.
        return false;
    }
};

} // namespace

namespace {

// A picture to look at: KORVA_SHOT_DIR=folder saves the window as NAME.png there.
void shot(QWidget *window, const char *name)
{
    // An unset variable reads as an empty string, so a normal run writes nothing. The outcome of
    // the save is not checked: a picture that cannot be written does not fail the test.
    if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

class tst_PesquisaGlobal5 : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;
    // Adopts the handle that m_db hands out, so it is released before m_db.
    std::unique_ptr<platform::db::Connection> m_connection;
    // Several tests call Open more than once on this one dialog, to see what one use leaves for
    // the next.
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
    // Holds the messages from the failure handler. init() empties it, so a test sees its own
    // failures only.
    QStringList m_failures;

    template<typename W>
    W *child(const char *name) const
    {
        // The lookup needs both the object name and the type W to fit. Callers use the pointer
        // unchecked, so a renamed widget ends the whole run here with its name instead of crashing
        // later on a null pointer.
        W *widget = m_dialog->findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }
    QLineEdit *searchText() const { return child<QLineEdit>("Word_Search"); }

    // The steps run inside the dialog's modal loop; a dialog the steps leave open is cancelled so
    // that a failing check never hangs the test.
    void during(std::function<void()> steps)
    {
        // A zero timer fires once an event loop runs, which here is the loop inside Open; during()
        // must therefore come before Open. The step function is copied, but it refers to the
        // test's locals, which have to live until Open returns. With the dialog as context, the
        // timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, m_dialog.get(), [this, steps] {
            steps();
            if (m_dialog->isVisible())
                m_dialog->reject();
        });
    }

    // By default Open returns CODIGO, preselects NOME and uses operator 3, "Contendo". Rows come
    // in CODIGO order, so the expected lists can be written as ascending codes.
    QVariant openCompanies(pgStyle style = pgWordSearch, int resultField = 1, int defaultField = 2,
                           int defaultOperator = 3, const QString &orderField = QStringLiteral("CODIGO"))
    {
        return m_dialog->Open(Companies, resultField, defaultField, defaultOperator, style, orderField);
    }

    // One column of the grid's rows, top to bottom, as text.
    QStringList gridColumn(const QString &name) const
    {
        const QAbstractItemModel *model = grid()->model();
        // Stays -1 when no title matches, and the loop below then does not run. An empty list can
        // thus mean no rows or no such column, as after a failed search that leaves the grid
        // without columns.
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == name)
                column = c;
        QStringList values;
        for (int row = 0; column >= 0 && row < model->rowCount(); ++row)
            values.append(model->index(row, column).data().toString());
        return values;
    }

    // Asks the server itself for the expected codes, so that a sort by name is compared under the
    // server's own collation instead of a hand-written order. Both arguments go into the statement
    // as they stand, so pass fixed SQL only.
    QStringList serverCodes(const QString &where, const QString &order = QStringLiteral("codigo"))
    {
        QStringList codes;
        // Giving arg() both texts at once fills the two places in one pass; the condition, which
        // contains percent signs, is not scanned again for placeholders.
        const QVariantList rows = tests::TestDatabase::run(
            m_db->host(), QStringLiteral("select codigo from public.pesquisa_teste where %1 order by %2").arg(where, order));
        for (const QVariant &code : rows)
            codes.append(code.toString());
        return codes;
    }

    void clickTitle(const QString &name)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const QAbstractItemModel *model = grid()->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != name)
                continue;
            // Aims at the middle of the title, because near a section's edge a header may take the
            // press as a resize. A section at x 100 that is 80 wide, in a header 20 high, is
            // clicked at (140, 10).
            const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        // QFAIL marks the test as failed but returns from this helper only, so the caller's
        // remaining steps still run.
        QFAIL(qPrintable("no column title " + name));
    }

    // Replaces the whole search text by key events, so the dialog reacts as it does to a user. The
    // keys go straight to the search box, wherever the focus is; an empty text just clears it.
    void type(const QString &text)
    {
        searchText()->selectAll();
        searchText()->del();
        // QTest's own typing knows ASCII only; other characters go as key events with their text.
        for (const QChar c : text) {
            // Below 128 the cast to char keeps the character. "ã" (U+00E3) is above that, so it is
            // sent with an unknown key code and carried by the event's text.
            if (c.unicode() < 128)
                QTest::keyClick(searchText(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, searchText(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests type "0,6" and "15/01/2024", the Brazilian way of writing numbers and dates.
        // Setting the default locale before any dialog exists keeps the outcome independent of the
        // machine's own settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        m_db->admin("create table public.pesquisa_teste (codigo integer primary key, nome varchar(60),"
                    " valor numeric(10,2), data date)");
        // Select is the one right granted, so a role that neither owns the table nor is a
        // superuser can read it but not change it.
        m_db->admin("grant select on public.pesquisa_teste to korva_user");
        // The rows are built as near misses: 4 and 5 tell a literal "%" from a wildcard, 6 and 7
        // do so for "_", 10 and 11 differ in case alone, 8 has no name and 9 holds a quote.
        // Expected codes and the row count of 11 in several tests depend on this list, so a new
        // row means checking them all.
        m_db->admin("insert into public.pesquisa_teste values"
                    " (1, 'Ação Comercial', 10.50, '2024-01-15'),"
                    " (2, 'AÇÃO PRIMEIRA', 20.00, '2024-02-01'),"
                    " (3, 'ação minúscula', null, null),"
                    " (4, 'Padaria 100% Pão', 5.25, '2023-12-31'),"
                    " (5, 'Padaria 1000 Pães', 7.00, '2024-03-10'),"
                    " (6, 'Loja_Central', 1.00, null),"
                    " (7, 'LojaXCentral', 2.00, null),"
                    " (8, null, 3.00, null),"
                    " (9, 'O''Brien & Filhos', 4.00, null),"
                    " (10, 'beta', 0.50, null),"
                    " (11, 'BETA', 0.75, null)");
        // Backslashes where a LIKE pattern would take them for its escape character.
        m_db->admin("create table public.pesquisa_barra (codigo integer primary key, nome varchar(60))");
        m_db->admin("grant select on public.pesquisa_barra to korva_user");
        m_db->admin("insert into public.pesquisa_barra values (1, 'C:\\dados\\'), (2, 'C:\\dados'), (3, 'a\\b'),"
                    " (4, 'ab'), (5, 'x\\%y'), (6, 'x%y'), (7, 'x_y')");
        // The dialog is constructed without a connection argument, so this named connection is set
        // up before init() makes the first dialog.
        m_connection = std::make_unique<platform::db::Connection>(QStringLiteral("Data_Base"));
        m_connection->adopt(m_db->handle());
        // Without a handler that records them, errors raised inside the modal loop could not be
        // checked by the test. The lambda keeps a pointer to this object, so it has to be removed
        // before the object goes.
        platform::app::ModuleApplication::instance().setFailureHandler(
            [this](QObject *, const std::exception &e) { m_failures.append(platform::app::failureMessage(e)); });
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of use: first the handler that points here, then the
        // dialog, then the connection, and last the database that supplied its handle.
        platform::app::ModuleApplication::instance().setFailureHandler({});
        m_dialog.reset();
        m_connection.reset();
        m_db.reset();
    }
    // Runs before each data row as well as each plain test, so texts, options and sort order from
    // one row cannot reach the next.
    void init()
    {
        m_failures.clear();
        m_dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    void cleanup() { m_dialog.reset(); }

    // A search finds its rows on the server; exactly one row confirms the dialog at once.
    void search_data()
    {
        // search() fetches these columns by name and type, so a change here needs the same change
        // in its QFETCH lines.
        QTest::addColumn<QString>("caseOption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("upper: lower-case ASCII finds both cases")
            << "RadioMaiuscula" << "NOME" << "Contendo" << "beta" << "button" << QStringList{"10", "11"};
        QTest::newRow("lower: upper-case ASCII finds both cases")
            << "RadioMinuscula" << "NOME" << "Contendo" << "BETA" << "F3" << QStringList{"10", "11"};
        // Keeps the case as typed, so "beta" finds row 10 and leaves out row 11, "BETA".
        QTest::newRow("identical: one row confirms")
            << "RadioIdentico" << "NOME" << "Contendo" << "beta" << "Enter" << QStringList{"10"};
        QTest::newRow("upper: accented lower-case letters are raised too")
            << "RadioMaiuscula" << "NOME" << "Contendo" << "ação" << "button" << QStringList{"1", "2", "3"};
        QTest::newRow("upper: one accented word finds its row")
            << "RadioMaiuscula" << "NOME" << "Contendo" << "pães" << "Enter" << QStringList{"5"};
        QTest::newRow("lower: accented capitals are lowered too")
            << "RadioMinuscula" << "NOME" << "Iniciado" << "AÇÃO" << "F3" << QStringList{"1", "2", "3"};
        QTest::newRow("upper: accented capitals typed")
            << "RadioMaiuscula" << "NOME" << "Iniciado" << "AÇÃO" << "button" << QStringList{"1", "2", "3"};
        QTest::newRow("identical: accented")
            << "RadioIdentico" << "NOME" << "Iniciado" << "Ação" << "button" << QStringList{"1"};
        // The typed "%" stands for any run of characters, so "100%" also matches "1000 Pães" in
        // row 5.
        QTest::newRow("percent is a wildcard")
            << "RadioIdentico" << "NOME" << "Contendo" << "100%" << "button" << QStringList{"4", "5"};
        // "_" stands for exactly one character, which lets "loja_c" match both "Loja_Central" and
        // "LojaXCentral".
        QTest::newRow("underscore is a wildcard")
            << "RadioMaiuscula" << "NOME" << "Iniciado" << "loja_c" << "button" << QStringList{"6", "7"};
        QTest::newRow("ends with, blanks trimmed")
            << "RadioMaiuscula" << "NOME" << "Finalizado" << "  central\t" << "button" << QStringList{"6", "7"};
        QTest::newRow("quote in the text")
            << "RadioMinuscula" << "NOME" << "Contendo" << "o'brien" << "button" << QStringList{"9"};
        // The whole text is compared as one value. The row count at the end of search() shows that
        // the table is still there.
        QTest::newRow("statement text in the search finds nothing")
            << "RadioIdentico" << "NOME" << "=" << "'; drop table public.pesquisa_teste; --" << "button"
            << QStringList{};
        // An empty text leaves a pattern of wildcards only, which matches any name but not NULL;
        // hence row 8 is absent.
        QTest::newRow("empty text with Enter finds every non-null value")
            << "RadioMaiuscula" << "NOME" << "Contendo" << "" << "Enter"
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "9", "10", "11"};
        QTest::newRow("number column searched as text")
            << "RadioMaiuscula" << "CODIGO" << "Contendo" << "1" << "button" << QStringList{"1", "10", "11"};
        // Compared as text, "10.50" and "20.00" would sort before "5" and rows 1 and 2 would be
        // lost; their presence shows a numeric comparison.
        QTest::newRow("number column compared as a number")
            << "RadioIdentico" << "VALOR" << ">=" << "5" << "button" << QStringList{"1", "2", "4", "5"};
        QTest::newRow("different from")
            << "RadioIdentico" << "CODIGO" << "<>" << "1" << "button"
            << QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        // Row 3 begins with a small "a" and is not expected, so this list relies on an order that
        // puts capitals before small letters.
        QTest::newRow("less than, text order")
            << "RadioIdentico" << "NOME" << "<" << "B" << "button" << QStringList{"1", "2"};
        // Row 1 lies exactly on the limit and counts; rows without a date match no comparison.
        QTest::newRow("date column as a date")
            << "RadioIdentico" << "DATA" << "<=" << "2024-01-15" << "button" << QStringList{"1", "4"};
        // Row 1 has this very date and stays out under ">", which leaves 1 February and 10 March.
        QTest::newRow("date typed as dd/mm/yyyy")
            << "RadioIdentico" << "DATA" << ">" << "15/01/2024" << "button" << QStringList{"2", "5"};
        // Read as 0.6, which lies between the 0.50 of row 10 and the 0.75 of row 11.
        QTest::newRow("number typed with a decimal comma")
            << "RadioIdentico" << "VALOR" << "<" << "0,6" << "button" << QStringList{"10"};
        // The fraction has to survive although the column is an integer: rounded up to 10, the
        // search would lose row 10.
        QTest::newRow("integer column, typed number")
            << "RadioIdentico" << "CODIGO" << ">" << "9,5" << "button" << QStringList{"10", "11"};
    }
    void search()
    {
        QFETCH(QString, caseOption);
        QFETCH(QString, column);
        QFETCH(QString, comparison);
        QFETCH(QString, text);
        QFETCH(QString, trigger);
        QFETCH(QStringList, codes);

        QStringList shown;
        bool stayedOpen = false;
        // The options are set before the trigger because the search reads them when it runs. The
        // results are stored and not checked here, since a failing check inside the lambda would
        // leave only the lambda.
        during([&] {
            QTest::mouseClick(child<QRadioButton>(qPrintable(caseOption)), Qt::LeftButton);
            child<QComboBox>("ComboBox1")->setCurrentText(column);
            child<QComboBox>("ComboBox2")->setCurrentText(comparison);
            type(text);
            // F3 is sent to the grid to show that it searches from there too. Enter has to go to
            // the search text, because in the grid it confirms the current row.
            if (trigger == QLatin1String("button"))
                QTest::mouseClick(child<QToolButton>("B_Localiza"), Qt::LeftButton);
            else if (trigger == QLatin1String("F3"))
                QTest::keyClick(grid(), Qt::Key_F3);
            else
                QTest::keyClick(searchText(), Qt::Key_Return);
            // Taken before during() cancels a dialog that is still open; after Open returns, the
            // two cases would look alike.
            stayedOpen = m_dialog->isVisible();
            shown = gridColumn(QStringLiteral("CODIGO"));
        });
        const QVariant result = openCompanies();

        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(shown, codes);
        // With one hit, such as "pães" and row 5, the dialog closes itself and Open returns 5 as
        // an integer. With none or several it waits, during() cancels it and the result is
        // invalid.
        if (codes.size() == 1) {
            QVERIFY(!stayedOpen);
            QCOMPARE(result, QVariant(codes.first().toInt()));
        } else {
            QVERIFY(stayedOpen);
            QVERIFY(!result.isValid());
        }
        QCOMPARE(m_db->adminValue("select count(*) from public.pesquisa_teste").toInt(), 11);
    }

    // A backslash in the search text is a character to find like any other, wherever it stands;
    // "%" and "_" keep their wildcard meaning beside it. The server never refuses the pattern.
    void backslashIsACharacter_data()
    {
        QTest::addColumn<QString>("caseOption");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // The C++ text "\\" is a single backslash. Row 2 contains one too, but ends in "dados" and
        // so does not match.
        QTest::newRow("ends with a backslash") << "RadioIdentico" << "Finalizado" << "\\" << QStringList{"1"};
        QTest::newRow("contains a backslash") << "RadioIdentico" << "Contendo" << "\\" << QStringList{"1", "2", "3", "5"};
        QTest::newRow("backslash before a letter") << "RadioIdentico" << "Iniciado" << "a\\b" << QStringList{"3"};
        // The backslash is matched literally and "%" matches the rest, which gives x\%y. Read as
        // an escape, it would find "x%y" in row 6 instead.
        QTest::newRow("backslash before a percent sign, still a wildcard")
            << "RadioIdentico" << "Contendo" << "x\\%" << QStringList{"5"};
        // Here "_" takes up the "%" of x\%y. Read as an escaped underscore, the pattern would find
        // "x_y" in row 7.
        QTest::newRow("backslash before an underscore, still a wildcard")
            << "RadioIdentico" << "Iniciado" << "x\\_" << QStringList{"5"};
        // The text becomes C:\D and is compared with the raised names; both rows that start with
        // C:\dados match.
        QTest::newRow("upper case, backslash before a letter")
            << "RadioMaiuscula" << "Iniciado" << "c:\\d" << QStringList{"1", "2"};
    }
    void backslashIsACharacter()
    {
        QFETCH(QString, caseOption);
        QFETCH(QString, comparison);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QStringList shown;
        during([&] {
            QTest::mouseClick(child<QRadioButton>(qPrintable(caseOption)), Qt::LeftButton);
            child<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("NOME"));
            child<QComboBox>("ComboBox2")->setCurrentText(comparison);
            type(text);
            QTest::mouseClick(child<QToolButton>("B_Localiza"), Qt::LeftButton);
            shown = gridColumn(QStringLiteral("CODIGO"));
        });
        // Field 2 is NOME and operator 3 "Contendo", but the steps choose both again. The code is
        // the result, so a single hit can be compared with the expected list.
        const QVariant result = m_dialog->Open(QStringLiteral("select codigo \"CODIGO\", nome \"NOME\" from public.pesquisa_barra"), 1, 2, 3,
                                               pgWordSearch, QStringLiteral("CODIGO"));
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(shown, codes);
        if (codes.size() == 1)
            QCOMPARE(result, QVariant(codes.first().toInt()));
    }

    // OK returns the chosen column of the row under the cursor, with the column's own type.
    void confirmedValue_data()
    {
        QTest::addColumn<int>("resultField");
        // Number of presses of Down from the first row; with rows in CODIGO order, n presses reach
        // code n + 1.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << 1 << 1 << QVariant(2);
        QTest::newRow("text") << 2 << 3 << QVariant(QStringLiteral("Padaria 100% Pão"));
        // Text keeps the second decimal, which a floating-point 10.5 would not show.
        QTest::newRow("numeric as exact decimal text") << 3 << 0 << QVariant(QStringLiteral("10.50"));
        QTest::newRow("date") << 4 << 4 << QVariant(QDate(2024, 3, 10));
        // Seven presses reach row 8, the one without a name.
        QTest::newRow("NULL is Null") << 2 << 7 << QVariant();
        // The statement has four columns, so field 9 does not exist; the result is an invalid
        // value and not an error.
        QTest::newRow("no such column is Null") << 9 << 0 << QVariant();
    }
    void confirmedValue()
    {
        QFETCH(int, resultField);
        QFETCH(int, downs);
        QFETCH(QVariant, value);
        during([&] {
            // Counts on the dialog opening with its cursor on the first row.
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        const QVariant result = openCompanies(pgSingle, resultField);
        QCOMPARE(result.isValid(), value.isValid());
        QCOMPARE(result, value);
        // QVariant treats numbers of different types as equal, so a 64-bit 2 would pass the
        // comparison above; the type is checked on its own.
        if (value.isValid())
            QCOMPARE(result.typeId(), value.typeId());
    }

    // How the dialog ends, from each place the focus can be.
    void endings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Enter in the grid") << "Enter:DBGrid1" << QVariant(2);
        QTest::newRow("Enter in the column list") << "Enter:ComboBox1" << QVariant(2);
        QTest::newRow("Enter in the comparison list") << "Enter:ComboBox2" << QVariant(2);
        QTest::newRow("Enter in a case option") << "Enter:RadioIdentico" << QVariant(2);
        QTest::newRow("OK button") << "B_OK" << QVariant(2);
        // The cursor is on the second row beforehand, so the value 3 shows that the click itself
        // chose the row.
        QTest::newRow("double click") << "double click" << QVariant(3);
        QTest::newRow("Esc in the grid") << "Esc:DBGrid1" << QVariant();
        QTest::newRow("Esc in the search text") << "Esc:Word_Search" << QVariant();
        QTest::newRow("Esc in the column list") << "Esc:ComboBox1" << QVariant();
        QTest::newRow("Cancela button") << "B_Cancela" << QVariant();
        QTest::newRow("closing the window") << "close" << QVariant();
    }
    void endings()
    {
        QFETCH(QString, ending);
        QFETCH(QVariant, value);
        during([&] {
            QTest::keyClick(grid(), Qt::Key_Down); // the second row is under the cursor
            // Everything after the first colon: "Enter:DBGrid1" gives "DBGrid1", and an ending
            // without a colon gives an empty text that its branch does not use.
            const QString where = ending.section(u':', 1);
            if (ending.startsWith(QLatin1String("Enter:")))
                QTest::keyClick(child<QWidget>(qPrintable(where)), Qt::Key_Return);
            else if (ending.startsWith(QLatin1String("Esc:")))
                QTest::keyClick(child<QWidget>(qPrintable(where)), Qt::Key_Escape);
            else if (ending.startsWith(QLatin1String("B_")))
                QTest::mouseClick(child<QToolButton>(qPrintable(ending)), Qt::LeftButton);
            else if (ending == QLatin1String("double click")) {
                // QTest's double click alone sends no press first, which an item view needs.
                const QPoint at = grid()->visualRect(grid()->model()->index(2, 1)).center();
                // visualRect() answers in viewport coordinates, so both clicks are sent to the
                // viewport and not to the grid around it.
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
            }
            else
                m_dialog->close();
        });
        const QVariant result = openCompanies();
        QCOMPARE(result, value);
        QCOMPARE(result.isValid(), value.isValid());
    }

    // Runs three searches in one opening: several hits, none, then exactly one. Focus has to stay
    // in the search text throughout, since Enter in the grid would confirm instead of search.
    void severalRowsAndEmptyResult()
    {
        QWidget *focusAfterSeveral = nullptr;
        QWidget *focusAfterNone = nullptr;
        int currentRow = -1;
        int rowsAfterNone = -1;
        QString typedAfterNone;
        // The starting values are the opposite of what is expected, so the checks fail if the
        // steps did not run.
        bool buttonEnabledAtFirst = true;
        bool buttonEnabledWithText = false;
        during([&] {
            buttonEnabledAtFirst = child<QToolButton>("B_Localiza")->isEnabled();
            // "beta" finds rows 10 and 11 under the default upper-case option, so the dialog stays
            // open with the cursor on the first of them.
            QTest::keyClicks(searchText(), "beta");
            buttonEnabledWithText = child<QToolButton>("B_Localiza")->isEnabled();
            QTest::keyClick(searchText(), Qt::Key_Return);
            // This is the dialog's own record of its focus child, which does not depend on the
            // window being the active one on the screen.
            focusAfterSeveral = m_dialog->focusWidget();
            currentRow = grid()->currentIndex().row();

            type(QStringLiteral("nada assim"));
            QTest::keyClick(searchText(), Qt::Key_Return);
            focusAfterNone = m_dialog->focusWidget();
            rowsAfterNone = grid()->model()->rowCount();
            // The user goes on typing where the focus is: the next word replaces the one that
            // found nothing, and Enter searches with it instead of confirming the empty grid.
            QTest::keyClicks(m_dialog->focusWidget(), "o'brien");
            QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
            // Still readable after the dialog has closed itself, because the widgets live until
            // m_dialog is reset.
            typedAfterNone = searchText()->text();
        });
        const QVariant result = openCompanies();
        QVERIFY(!buttonEnabledAtFirst);
        QVERIFY(buttonEnabledWithText);
        QCOMPARE(focusAfterSeveral, searchText());
        QCOMPARE(currentRow, 0);
        QCOMPARE(focusAfterNone, searchText());
        QCOMPARE(rowsAfterNone, 0);
        QCOMPARE(typedAfterNone, QStringLiteral("o'brien"));
        QCOMPARE(result, QVariant(9)); // the one row the new word finds, confirmed at once
        QVERIFY(m_failures.isEmpty());
    }

    // A search must keep the sort chosen by a title click, and a sort must keep the search filter.
    // Open gets an empty order column here, so the order by name can come only from the click.
    void sortAndSearchKeepEachOther()
    {
        QStringList afterSort, afterSecondSort, afterSearch;
        during([&] {
            type(QStringLiteral("a"));
            QTest::keyClick(searchText(), Qt::Key_Return);
            clickTitle(QStringLiteral("NOME"));
            afterSort = gridColumn(QStringLiteral("CODIGO"));
            clickTitle(QStringLiteral("NOME"));
            afterSecondSort = gridColumn(QStringLiteral("CODIGO"));
            type(QStringLiteral("o"));
            QTest::keyClick(searchText(), Qt::Key_F3);
            afterSearch = gridColumn(QStringLiteral("CODIGO"));
        });
        QVERIFY(!openCompanies(pgWordSearch, 1, 2, 3, QString()).isValid());
        QVERIFY(m_failures.isEmpty());
        QCOMPARE(afterSort, serverCodes("upper(nome) like '%A%'", "nome"));
        // A second click on the same title leaves the order as it is; it does not reverse it.
        QCOMPARE(afterSecondSort, afterSort);
        QCOMPARE(afterSearch, serverCodes("upper(nome) like '%O%'", "nome"));
    }

    void rowIdColumn()
    {
        const QString sql = QStringLiteral(
            "select ctid::text as \"ROWID\", codigo as \"CODIGO\", nome as \"NOME\" from public.pesquisa_teste");
        QStringList listed;
        // Starts at -2 because -1 is a real answer further down, meaning that no column is
        // selected.
        int selected = -2;
        bool hidden = false;
        bool codeShown = false;
        during([&] {
            hidden = grid()->isColumnHidden(0);
            codeShown = !grid()->isColumnHidden(1);
            auto *columns = child<QComboBox>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                listed.append(columns->itemText(i));
            selected = columns->currentIndex();
            QTest::mouseClick(child<QRadioButton>("RadioIdentico"), Qt::LeftButton);
            type(QStringLiteral("BETA"));
            QTest::keyClick(searchText(), Qt::Key_Return);
        });
        // DefaultField 3 counts the ROWID column: NOME; the operator 4 is "=".
        const QVariant result = m_dialog->Open(sql, 1, 3, 4, pgWordSearch, QString());
        QVERIFY(hidden);
        QVERIFY(codeShown);
        // ROWID is left out of the list, so NOME is the third field of the statement but has index
        // 1 in the combo box.
        QCOMPARE(listed, (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(selected, 1);
        // The exact search for "BETA" finds only row 11 and confirms it; the result comes from the
        // ROWID column although that column is hidden.
        QCOMPARE(result.toString(), m_db->adminValue("select ctid::text from public.pesquisa_teste where codigo = 11").toString());

        // Pointing at ROWID itself selects no column; an unquoted alias arrives in lower case. A
        // search without a column does nothing, without a message of its own.
        int rows = -1;
        during([&] {
            selected = child<QComboBox>("ComboBox1")->currentIndex();
            hidden = grid()->isColumnHidden(0);
            QTest::keyClick(searchText(), Qt::Key_Return);
            rows = grid()->model()->rowCount();
        });
        m_dialog->Open(QStringLiteral("select ctid as rowid, codigo from public.pesquisa_teste"), 1, 1, 3, pgWordSearch, {});
        QCOMPARE(selected, -1);
        QVERIFY(hidden);
        QCOMPARE(m_failures, QStringList{});
        // All rows are still there, so Enter neither filtered nor emptied the grid.
        QCOMPARE(rows, 11);
    }

    // The dialog speaks the module's look: its font, compact rows, the comparison list wide
    // enough for its texts, a disabled Localizar that looks disabled, and column titles as the
    // statement names them (an unquoted name in upper case) while the search still finds them.
    void look()
    {
        QStringList titles, listed;
        QFont font;
        int rowHeight = 0, textHeight = 0;
        bool comparisonFits = false;
        QColor enabledText, disabledText;
        QStringList found;
        during([&] {
            font = m_dialog->font();
            for (int c = 0; c < grid()->model()->columnCount(); ++c)
                titles << grid()->model()->headerData(c, Qt::Horizontal).toString();
            auto *columns = child<QComboBox>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                listed << columns->itemText(i);
            rowHeight = grid()->verticalHeader()->defaultSectionSize();
            textHeight = grid()->fontMetrics().height();
            auto *comparisons = child<QComboBox>("ComboBox2");
            QStyleOptionComboBox option;
            option.initFrom(comparisons);
            // The edit field is what remains for text once the style has taken its frame and
            // arrow, so the item texts are measured against this width and not against the whole
            // box.
            const QRect field = comparisons->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                      QStyle::SC_ComboBoxEditField, comparisons);
            comparisonFits = true;
            for (int i = 0; i < comparisons->count(); ++i)
                comparisonFits = comparisonFits
                                 && comparisons->fontMetrics().horizontalAdvance(comparisons->itemText(i)) <= field.width();
            auto *button = child<QToolButton>("B_Localiza");
            enabledText = button->palette().color(QPalette::Active, QPalette::ButtonText);
            disabledText = button->palette().color(QPalette::Disabled, QPalette::ButtonText);
            shot(m_dialog.get(), "F_PesquisaGlobal5");
            // Typed only after fonts, colours and picture are taken, so those show the dialog as
            // it opens.
            type(QStringLiteral("beta"));
            QTest::keyClick(searchText(), Qt::Key_Return);
            found = gridColumn(QStringLiteral("CODIGO"));
        });
        // The server folds unquoted names to lower case, yet the titles are expected in capitals.
        // The statement also brings its own "order by", and the search has to work with it all the
        // same.
        m_dialog->Open(QStringLiteral("select codigo, nome from public.pesquisa_teste order by codigo"), 1, 2, 3,
                       pgWordSearch, QString());
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(font.pointSize(), 8);
        // Leaves at most 6 pixels around the text: with a text height of 14, a row may be 20 high.
        QVERIFY2(rowHeight <= textHeight + 6, qPrintable(QStringLiteral("%1 for %2").arg(rowHeight).arg(textHeight)));
        QVERIFY(comparisonFits);
        QCOMPARE(enabledText, QColor(0, 0, 128));
        QVERIFY(disabledText != enabledText);
        QCOMPARE(titles, (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(listed, (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(found, (QStringList{"10", "11"}));
    }

    void singleStyle()
    {
        // A word search first leaves its text and lists behind.
        during([&] { type(QStringLiteral("beta")); });
        // This first use ends in a cancel with "beta" typed but not searched; its column list is
        // what the second use is checked against.
        openCompanies();

        bool panelShown = true, buttonShown = true;
        QWidget *focus = nullptr;
        int rowsAfterF3 = -1;
        bool openAfterF3 = false;
        QStringList listed;
        during([&] {
            panelShown = child<QWidget>("Panel1")->isVisible();
            buttonShown = child<QToolButton>("B_Localiza")->isVisible();
            focus = m_dialog->focusWidget();
            // F3 is sent to the grid and to the dialog itself; in this style neither may search or
            // close, though "beta" is still in the hidden box.
            QTest::keyClick(grid(), Qt::Key_F3);
            QTest::keyClick(m_dialog.get(), Qt::Key_F3);
            openAfterF3 = m_dialog->isVisible();
            rowsAfterF3 = grid()->model()->rowCount();
            auto *columns = child<QComboBox>("ComboBox1");
            for (int i = 0; i < columns->count(); ++i)
                listed.append(columns->itemText(i));
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        // The columns are swapped, so result field 2 is CODIGO. Sorted by code, two presses of
        // Down reach the third row, which gives 3.
        const QVariant result = m_dialog->Open(QStringLiteral("select nome as \"NOME\", codigo as \"CODIGO\" from public.pesquisa_teste"),
                                               2, 1, 1, pgSingle, QStringLiteral("CODIGO"));
        QCOMPARE(m_dialog->Tag(), 0);
        QVERIFY(!panelShown);
        QVERIFY(!buttonShown);
        QCOMPARE(focus, grid());
        QVERIFY(openAfterF3);
        QCOMPARE(rowsAfterF3, 11);
        // These are still the four columns of the earlier word search, not the two of this
        // statement: the single style does not refill the list.
        QCOMPARE(listed, (QStringList{"CODIGO", "NOME", "VALOR", "DATA"}));
        QCOMPARE(result, QVariant(3));
    }

    void stateKeptBetweenUses()
    {
        during([&] {
            QTest::mouseClick(child<QRadioButton>("RadioMinuscula"), Qt::LeftButton);
            type(QStringLiteral("BETA"));
            QTest::keyClick(searchText(), Qt::Key_Return);
        });
        // "BETA" in the lower-case option finds two rows, so the first use ends in a cancel and
        // leaves its text and option in place.
        QVERIFY(!openCompanies().isValid());

        QString text, selectedText;
        bool lower = false, buttonEnabled = false;
        int rows = -1, column = -1, comparison = -1;
        QWidget *focus = nullptr;
        during([&] {
            text = searchText()->text();
            selectedText = searchText()->selectedText();
            lower = child<QRadioButton>("RadioMinuscula")->isChecked();
            buttonEnabled = child<QToolButton>("B_Localiza")->isEnabled();
            rows = grid()->model()->rowCount();
            column = child<QComboBox>("ComboBox1")->currentIndex();
            comparison = child<QComboBox>("ComboBox2")->currentIndex();
            focus = m_dialog->focusWidget();
            // Sent without clearing first, unlike type(), because the selection left by Open is
            // what is being tested.
            QTest::keyClicks(searchText(), "o'b"); // typing replaces the selected old text
            QTest::keyClick(searchText(), Qt::Key_Return);
        });
        // Field and operator come from the new call and not from the last use. They count from 1
        // and the combo boxes from 0, so 1 and 9 appear as indexes 0 and 8.
        const QVariant result = openCompanies(pgWordSearch, 1, 1, 9);
        QCOMPARE(text, QStringLiteral("BETA"));
        QCOMPARE(selectedText, QStringLiteral("BETA"));
        QVERIFY(lower);
        QVERIFY(buttonEnabled);
        QCOMPARE(rows, 11); // the old word does not filter the new use
        QCOMPARE(column, 0);
        QCOMPARE(comparison, 8);
        QCOMPARE(m_dialog->Tag(), 1);
        QCOMPARE(focus, searchText());
        // "<>" on CODIGO in lower case against "o'b": every code differs, so several rows stay.
        QVERIFY(!result.isValid());
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
    }

    void failingStatementInOpenThrows()
    {
        ShowCounter counter;
        // The counter is destroyed before the dialog; Qt drops a destroyed filter object by
        // itself, so it need not be removed.
        m_dialog->installEventFilter(&counter);
        // No steps are queued, since the exception has to leave Open before the modal loop starts.
        // It goes to the caller alone, which is why m_failures must stay empty.
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError,
                                 m_dialog->Open(QStringLiteral("select * from public.nao_existe"), 1, 1, 1, pgWordSearch, {}));
        QCOMPARE(counter.shows, 0);
        QVERIFY(m_failures.isEmpty());

        // An order column the result lacks fails the same way.
        QVERIFY_THROWS_EXCEPTION(platform::db::DatabaseError, openCompanies(pgSingle, 1, 1, 1, QStringLiteral("NAO_HA")));
        QCOMPARE(counter.shows, 0);
    }

    void failingSearchKeepsTheDialogOpen()
    {
        bool open = false;
        int rows = -1, columns = -1;
        QVariant afterFailure = 42;
        during([&] {
            QTest::mouseClick(child<QRadioButton>("RadioIdentico"), Qt::LeftButton);
            child<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("VALOR"));
            child<QComboBox>("ComboBox2")->setCurrentText(QStringLiteral("="));
            // "abc" is no number, so comparing it with VALOR fails. The error goes to the failure
            // handler once and must not break out of the modal loop.
            type(QStringLiteral("abc"));
            QTest::keyClick(searchText(), Qt::Key_Return);
            open = m_dialog->isVisible();
            rows = grid()->model()->rowCount();
            columns = grid()->model()->columnCount();
            // The failed search left no rows, so OK has nothing to return and the result must be
            // invalid.
            QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
        });
        afterFailure = openCompanies();
        QVERIFY(open);
        QCOMPARE(m_failures.size(), 1);
        QCOMPARE(rows, 0);
        QCOMPARE(columns, 0);
        QVERIFY(!afterFailure.isValid());

        // The next search replaces the failed search line.
        m_failures.clear();
        // The dialog still holds "abc" and the exact-case option from the first use, but Open has
        // set column and comparison again, so both are chosen anew.
        during([&] {
            child<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("VALOR"));
            child<QComboBox>("ComboBox2")->setCurrentText(QStringLiteral("="));
            QTest::keyClick(searchText(), Qt::Key_Return); // fails again: the same text
            type(QStringLiteral("20,00")); // still read as a number after the failure
            QTest::keyClick(searchText(), Qt::Key_F3);
        });
        const QVariant recovered = openCompanies();
        // One failure comes from the repeated "abc". The search for "20,00" adds none: read as
        // 20.00 it finds only row 2, which is confirmed at once.
        QCOMPARE(m_failures.size(), 1);
        QCOMPARE(recovered, QVariant(2));
    }
};

// Supplies main() with an application object and runs the private slots. The class has Q_OBJECT in
// a source file, so the generated moc code has to be included below it.
QTEST_MAIN(tst_PesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"
