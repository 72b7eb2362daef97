// The "Composição" window over compositions made by hand (no database): its total row, its sort
// and search, its export read back by openpyxl, a list of 100,000 rows, and the preview's figures
// that open it.
#include "tests/module/reports/income_statement/handstatement.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_relatorioexportar.h"
#include "module/reports/income_statement/outputs/drereportlayout.h"
#include "module/reports/income_statement/outputs/figuretargets.h"
#include "module/reports/income_statement/windows/tf_composicao.h"
#include "platform/app/failure.h"
#include "platform/app/moduleapplication.h"
#include "platform/i18n/languagedispatcher.h"
#include "platform/report/pageviewer.h"
#include "tests/module/forms/testreports.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <limits>

using namespace module::reports::income_statement;
using forms_test::MessageBoxAnswerer;
using module::forms::TF_RelatorioExportar;

namespace {

// Four documents whose amounts a double cannot tell apart or hold: quantities equal as doubles
// but not as decimals, and a 13-digit value with four decimals.
Composition handComposition()
{
    // The rows are chosen so that each wrong way of reading them shows: as doubles, as plain text,
    // or with accents and case taken as they stand. Sorts, searches and totals in the tests below
    // are worked out from these four documents.
    Composition c;
    c.target.kind = ExplainTarget::Kind::FamilyGroup;
    c.target.group = 1;
    c.target.field = QStringLiteral("COMPRA_VALOR");
    c.title = QStringLiteral("Compras do grupo 1");
    c.columns = {"DOCUMENTO", "DATA", "MATERIAL", "QUANTIDADE", "VALOR"};
    c.captions = {"Documento", "Data", "Material", "Quantidade", "Valor"};
    // Quantity and value are declared as doubles while the cells hold decimal text. The declared
    // type tells that a column is a number, and the text keeps the digits a double would lose.
    c.types = {QMetaType(QMetaType::Int), QMetaType(QMetaType::QDate), QMetaType(QMetaType::QString),
               QMetaType(QMetaType::Double), QMetaType(QMetaType::Double)};
    const auto n = [](const char *text) { return QVariant(QString::fromLatin1(text)); };
    c.rows = {
        {101, QDate(2026, 3, 5), QStringLiteral("caixa"), n("0.3"), n("99.5")},
        {102, QDate(2026, 1, 20), QString::fromUtf8("Água mineral"), n("0.30000000000000001"), n("1207074802900.7552")},
        {103, QDate(2026, 3, 1), QStringLiteral("Bebida"), n("0.29999999999999999"), n("-10.00")},
        {104, QVariant(), QString::fromUtf8("açúcar"), QVariant(), n("100.25")},
    };
    // The index counts in the columns above: 4 is VALOR.
    c.amountColumn = 4;
    // 99.5 + 1207074802900.7552 - 10.00 + 100.25, to the last decimal.
    c.total = n("1207074803090.5052");
    return c;
}

// Reads the document numbers in the order shown. sourceRow() leads from a shown row back to the
// row of the composition, and the total row is not among the shownRows().
QList<int> documents(const CompositionModel &model)
{
    QList<int> out;
    for (int r = 0; r < model.shownRows(); ++r)
        out << model.composition().rows.at(model.sourceRow(r)).at(0).toInt();
    return out;
}

// A picture to look at: KORVA_SHOT_DIR=folder saves the window as NAME.png there.
void shot(QWidget *window, const char *name)
{
    // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
    if (const QString dir = qEnvironmentVariable("KORVA_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

// Runs `action` once a modal window of type T is up and active.
template <class T> void whenModal(std::function<void(T *)> action)
{
    // A modal window blocks the call that opens it, so this has to be called before the opening.
    // The timer then fires inside the modal window's own event loop and looks for it there.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Another kind of modal window, or one not yet visible, is passed over and the next tick
        // looks again.
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // The timer stops before the action runs. An action that opens an event loop of its own
        // would otherwise be started a second time by the next tick.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start(20);
}

// A workbook as openpyxl reads it in its streaming mode: the sheet's name, its rows, the first
// data row, the last row, and the sum of the amount column worked out in exact decimals.
QJsonObject readWorkbook(const QString &path, int amountColumn)
{
    // The rows between the heading and the total are summed from the shortest text of each number,
    // taken as a decimal. The sum so carries no binary rounding and can be compared with a total
    // to the cent.
    const char *script = R"(
import decimal, json, sys
import openpyxl
book = openpyxl.load_workbook(open(sys.argv[1], "rb"), read_only=True)
sheet = book.worksheets[0]
column = int(sys.argv[2])
rows = list(sheet.iter_rows(values_only=True))
total = sum(decimal.Decimal(repr(r[column])) for r in rows[1:-1] if r[column] is not None)
print(json.dumps({"sheet": sheet.title, "rows": len(rows), "heading": [str(v) for v in rows[0]],
                  "first": [str(v) for v in rows[1]] if len(rows) > 2 else [],
                  "last": [None if v is None else str(v) for v in rows[-1]],
                  "lastAmount": repr(rows[-1][column]), "columnSum": str(total)}))
)";
    QProcess p;
    // The arguments go as a list without a shell, so a path with spaces needs no quoting.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path,
                                                 QString::number(amountColumn)});
    // The wait of four minutes leaves room for the workbook of 100,000 rows. A failure comes back
    // as an object with an "error" entry, which the callers check before they read anything else.
    if (!p.waitForFinished(240000) || p.exitCode() != 0)
        return {{"error", QString::fromUtf8(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Exports the window's list through its export dialog to `path`, declining to open the file.
bool exportThroughDialog(TF_Composicao &window, const QString &path, bool *pdfOffered)
{
    bool saved = false;
    // The click at the end returns only when the dialog has closed, so the work inside the dialog
    // is arranged first and reports through the variables captured by reference.
    whenModal<TF_RelatorioExportar>([&](TF_RelatorioExportar *d) {
        // The second entry of the format list is PDF. It stays in the list when a window has no
        // report to offer and is merely disabled, so the item's state is read and not its
        // presence.
        const auto *formats = qobject_cast<QStandardItemModel *>(d->cxComboFormaExportar->model());
        *pdfOffered = formats && formats->item(1)->isEnabled();
        d->caminho->setText(path);
        // The answerer has to exist before the click, since the message box appears while the
        // click is still running. "No" declines to open the file.
        MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::No; });
        d->B_Localiza->click();
        // Success means exactly one message box, and that one announcing the finished export. An
        // error or a further question makes the result false.
        saved = answerer.seen.size() == 1 && answerer.seen[0].text.startsWith(QString::fromUtf8("Exportação concluída!"));
        // Closing the dialog lets the click on the export button return.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    window.B_Exportar->click();
    return saved;
}

// The statement's report, bound and set to show on screen, without a logo to read.
void showOnScreen(DreReportLayout &layout, const IncomeStatement &statement)
{
    // An empty logo source is set before binding, so the layout has no database to turn to.
    layout.setFonteLogotipo({});
    layout.bind(statement);
    layout.report().setDevice(platform::report::Device::Screen);
}

} // namespace


// Each test builds its own window or preview. What outlives a test is process-wide, such as the
// default locale and the failure handler, so the tests that change one of these put it back.
class TestComposicao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void amountsAsTheStatementPrintsThem_data();
    void amountsAsTheStatementPrintsThem();
    void sorts_data();
    void sorts();
    void searches_data();
    void searches();
    void window();
    void opensWithTheAmountInSight();
    void aFigureOfZero();
    void nothingFoundIsNothingToExport_data();
    void nothingFoundIsNothingToExport();
    void followsTheSessionLanguage();
    void hundredThousandRows();
    void previewFiguresOpenTheirComposition();
    void failureOfTheReaderIsShown();
    void withoutReaderFiguresAreNoDoors();
};

void TestComposicao::initTestCase()
{
    // The expected texts of most tests are written with Brazilian separators, so this locale must
    // stand before the first window formats a number.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Amounts read as the statement prints its figures: the money format of the session's locale,
// rounded once from the exact value, half away from zero; a family/group measure as its list
// column prints it. Other numbers keep every digit, and every amount keeps it for a copy.
void TestComposicao::amountsAsTheStatementPrintsThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");     // the figure the list sums
    QTest::addColumn<QString>("amount");    // exact, as the server sends it
    QTest::addColumn<QString>("shown");     // in the amount column and the total
    QTest::addColumn<QString>("moneyShown"); // the same value in another money column
    // The third and fourth decimals, 52, take 75 cents to 76.
    QTest::newRow("13 digits, last cent rounds up") << "pt_BR" << "LUCRO_BRUTO" << "1207074802900.7552"
                                                    << "1.207.074.802.900,76" << "1.207.074.802.900,76";
    // The third decimal is 9, so 49 cents become 50. The long tail of digits plays no part in the
    // shown text but has to come back whole in a copy.
    QTest::newRow("negative, half a cent short of rounding")
        << "pt_BR" << "LUCRO_BRUTO" << "-3576808.4992449999999996854169952862165" << "-3.576.808,50" << "-3.576.808,50";
    // An exact half goes away from zero, so the negative amount grows in size to -0,01 and does
    // not vanish.
    QTest::newRow("half a cent away from zero") << "pt_BR" << "LUCRO_BRUTO" << "-0.005" << "-0,01" << "-0,01";
    // The same value is printed in two ways in one row: as the weight the list sums, with three
    // decimals, and as money in the other column, with two.
    QTest::newRow("a weight prints three decimals") << "pt_BR" << "COMPRA_PESO" << "1234.56789" << "1.234,568"
                                                    << "1.234,57";
    QTest::newRow("the session's locale") << "en_US" << "LUCRO_BRUTO" << "18997733.0899999999999969368395"
                                          << "18,997,733.09" << "18,997,733.09";
}

void TestComposicao::amountsAsTheStatementPrintsThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QFETCH(QString, moneyShown);
    // The model formats with the default locale, so each row of data sets its own.
    QLocale::setDefault(QLocale(locale));
    // A failing QCOMPARE returns from the function at once. The guard puts the Brazilian locale
    // back on that way out too, so the tests that follow do not fail along with this one.
    const auto brazilian = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); });
    Composition c;
    // The weight is a measure of the family/group list and needs that kind of target to be printed
    // as there. The other fields belong to lines of the statement.
    c.target.kind = field == u"COMPRA_PESO" ? ExplainTarget::Kind::FamilyGroup : ExplainTarget::Kind::Line;
    c.target.field = field;
    c.columns = {"DOCUMENTO", "QUANTIDADE", "VALOR_BASE", "VALOR"};
    c.types = {QMetaType(QMetaType::Int), QMetaType(QMetaType::Double), QMetaType(QMetaType::Double),
               QMetaType(QMetaType::Double)};
    // One row with the same amount in two columns: VALOR is the column the list sums, VALOR_BASE
    // is money beside it.
    c.rows = {{101, QStringLiteral("0.30000000000000001"), amount, amount}};
    c.amountColumn = 3;
    c.total = amount;
    CompositionModel model(c);
    // Row 0 is the document and row 1 the total row, which must print the figure in the same way.
    QCOMPARE(model.data(model.index(0, 3)).toString(), shown);
    QCOMPARE(model.data(model.index(1, 3)).toString(), shown);
    QCOMPARE(model.data(model.index(0, 2)).toString(), moneyShown);
    // The quantity is no money and is not rounded. The locale supplies the start, "0,3" or "0.3",
    // and the remaining sixteen digits are added as text, since a double could not produce them.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QLocale().toString(0.3, 'f', 1) + QStringLiteral("0000000000000001"));
    // Every digit for a copy, and as the tooltip of what is shown rounded.
    const QString exact = QString(amount).replace(u'.', QLocale().decimalPoint());
    // The edit role gives the digits with the locale's decimal sign and without thousands marks.
    QCOMPARE(model.data(model.index(0, 3), Qt::EditRole).toString(), exact);
    QCOMPARE(model.data(model.index(1, 3), Qt::EditRole).toString(), exact);
    QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole).toString(), exact);
}

void TestComposicao::sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("whole numbers") << 0 << true << QList<int>{104, 103, 102, 101};
    // Document 104 has no date, and an empty value comes before any date.
    QTest::newRow("dates, empty first") << 1 << false << QList<int>{104, 102, 103, 101};
    // Açúcar, Água mineral, Bebida, caixa. An order by character codes would put Bebida first and
    // Água mineral last.
    QTest::newRow("text as the language orders it") << 2 << false << QList<int>{104, 102, 103, 101};
    // After the empty quantity come 0.29999999999999999, 0.3 and 0.30000000000000001. As doubles
    // the three are equal and would keep the order they were read in.
    QTest::newRow("decimals a double cannot tell apart") << 3 << false << QList<int>{104, 103, 101, 102};
    // As text 100.25 would come before 99.5; as numbers document 101 stands before 104.
    QTest::newRow("amounts as numbers") << 4 << false << QList<int>{103, 101, 104, 102};
    QTest::newRow("amounts going down") << 4 << true << QList<int>{102, 104, 101, 103};
}

void TestComposicao::sorts()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QList<int>, order);
    const Composition composition = handComposition();
    CompositionModel model(composition);
    // The model is sorted directly, without a window. The headings' clicks are tested in window().
    model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(documents(model), order);
    // The total row stays last and is the figure, to the digit.
    QCOMPARE(model.rowCount(), 5);
    // The total sits below the four documents whatever the direction. It is no part of the sort,
    // even where its amount is the largest of the column.
    QVERIFY(model.isTotalRow(4));
    QCOMPARE(model.data(model.index(4, 4)).toString(), QStringLiteral("1.207.074.803.090,51"));
    QCOMPARE(model.data(model.index(4, 4), Qt::EditRole).toString(), QStringLiteral("1207074803090,5052"));
    QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("Total"));
    QVERIFY(model.data(model.index(4, 4), Qt::FontRole).value<QFont>().bold());
}

void TestComposicao::searches_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<int>("caseOption"); // 0 Maiúsculas, 1 Minúsculas, 2 Idêntico
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("found");
    QTest::addColumn<QString>("total");
    // "Maiúsculas" compares without regard to case or accent, so "ca" is found in "caixa" and also
    // in the end of "açúcar". The total is 99.5 + 100.25.
    QTest::newRow("contains, any case and accent") << 2 << "Contendo" << 0 << "ca" << QList<int>{101, 104} << "199.75";
    // "Idêntico" compares the column by its type. Document 101, with exactly 99.5, is not above
    // the limit, and the total is that of the other two.
    QTest::newRow("amounts above, as numbers") << 4 << ">" << 2 << "99,5" << QList<int>{102, 104}
                                               << "1207074803001.0052";
    // Here the amounts are compared as text. A text beginning with 1 or with a minus sign comes
    // before "99", and "99,5" alone comes after it.
    QTest::newRow("amounts above, as text") << 4 << ">" << 0 << "99" << QList<int>{101} << "99.5";
    // The day itself is included, and document 104, which has no date, is not found. The total is
    // 1207074802900.7552 - 10.00.
    QTest::newRow("dates up to a day") << 1 << "<=" << 2 << "01/03/2026" << QList<int>{102, 103}
                                       << "1207074802890.7552";
    QTest::newRow("one document") << 0 << "=" << 2 << "103" << QList<int>{103} << "-10.00";
    QTest::newRow("nothing found") << 2 << "=" << 0 << "nada" << QList<int>{} << "0";
    // A text of spaces counts as empty and lifts the search.
    QTest::newRow("an empty text shows them all") << 2 << "Contendo" << 0 << "  " << QList<int>{101, 102, 103, 104}
                                                  << "1207074803090.5052";
}

void TestComposicao::searches()
{
    QFETCH(int, column);
    QFETCH(QString, comparison);
    QFETCH(int, caseOption);
    QFETCH(QString, text);
    QFETCH(QList<int>, found);
    QFETCH(QString, total);
    TF_Composicao window(handComposition());
    // This first search leaves the window in a searched state, so the test also proves that the
    // next one starts from all the rows and not from what the first left.
    window.Word_Search->setText(QStringLiteral("x"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return); // an earlier search, replaced by the next
    window.ComboBox1->setCurrentIndex(column);
    window.ComboBox2->setCurrentIndex(window.ComboBox2->findText(comparison));
    (caseOption == 0 ? window.caseOptions.maiusculas
                     : caseOption == 1 ? window.caseOptions.minusculas : window.caseOptions.identico)->setChecked(true);
    window.Word_Search->setText(text);
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    QList<int> shown = documents(*window.DataSource1);
    // The data lists the documents in ascending order. Sorting what is shown keeps this test to
    // what was found and leaves the order to sorts().
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, found);
    // The total follows the search: it is the exact sum of the rows found, as plain decimal text
    // without the locale's format.
    QCOMPARE(window.DataSource1->totalText(), total);
    // The status gives one number when an empty search shows the whole list, and found out of all
    // when a search is in force.
    QCOMPARE(window.L_Status->text(), found.size() == 4 && text.trimmed().isEmpty()
                                          ? QStringLiteral("4 linhas")
                                          : QStringLiteral("%1 de 4 linhas").arg(found.size()));
}

void TestComposicao::window()
{
    QTemporaryDir dir;
    TF_Composicao window(handComposition());
    window.show();
    window.activateWindow();
    // Key clicks and focus checks depend on an active window, so the test waits for it before
    // touching anything.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Composição - Compras do grupo 1"));
    QCOMPARE(window.DBGrid1->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    // The rows first stand as they were read.
    QCOMPARE(window.DataSource1->sortColumn(), -1);
    // A click on a title sorts by it; a second click turns the order round.
    QHeaderView *header = window.DBGrid1->horizontalHeader();
    // Ten pixels inside the title: on the border itself the mouse would take hold of the column's
    // width and not click the title.
    const QPoint valor(header->sectionViewportPosition(4) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, valor);
    const QList<int> first = documents(*window.DataSource1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, valor);
    const QList<int> second = documents(*window.DataSource1);
    QCOMPARE(first, (QList<int>{103, 101, 104, 102}));
    QCOMPARE(second, (QList<int>{102, 104, 101, 103}));
    // F3 searches from the grid as the pick lists do.
    window.ComboBox1->setCurrentIndex(2);
    window.Word_Search->setText(QStringLiteral("a"));
    // Each of the four materials has an "a", counting the accented capital, so all rows stay.
    QTest::keyClick(window.DBGrid1, Qt::Key_F3);
    QCOMPARE(window.DataSource1->shownRows(), 4);
    // A search started from the grid leaves the focus there, so the user can go on with the arrow
    // keys.
    QVERIFY(window.DBGrid1->hasFocus());
    window.Word_Search->setText(QStringLiteral("bebida"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    QCOMPARE(documents(*window.DataSource1), (QList<int>{103}));
    window.Word_Search->clear();
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    // The grid shows amounts rounded; Ctrl+C on one copies its every digit.
    QCOMPARE(window.DataSource1->data(window.DataSource1->index(0, 4)).toString(), QStringLiteral("1.207.074.802.900,76"));
    // The copy takes the grid's current cell, so the grid needs the focus and the cell has to be
    // chosen first.
    window.DBGrid1->setFocus();
    window.DBGrid1->setCurrentIndex(window.DataSource1->index(0, 4));
    QTest::keyClick(window.DBGrid1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1207074802900,7552"));
    QCOMPARE(window.L_Total->text(), QStringLiteral("Total: 1.207.074.803.090,51"));
    shot(&window, "composicao");

    // The export writes the rows as shown (sorted down by value) under their captions, and the
    // total row; a list has no report to offer as PDF.
    bool pdfOffered = true;
    const QString path = dir.filePath(QStringLiteral("composicao.xlsx"));
    QVERIFY(exportThroughDialog(window, path, &pdfOffered));
    // The variable began as true, so false can only have come from the dialog's disabled entry.
    QVERIFY(!pdfOffered);
    const QJsonObject book = readWorkbook(path, 4);
    QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
    QCOMPARE(book.value("sheet").toString(), QString::fromUtf8("Composição"));
    // The heading, four documents and the total row.
    QCOMPARE(book.value("rows").toInt(), 6);
    QCOMPARE(book.value("heading").toVariant().toStringList(),
             QStringList({"Documento", "Data", "Material", "Quantidade", "Valor"}));
    // Document 102 comes first because the workbook follows the window's order, amounts going
    // down, and not the order the rows were read in.
    QCOMPARE(book.value("first").toVariant().toStringList().value(0), QStringLiteral("102"));
    QCOMPARE(book.value("last").toVariant().toList().value(0).toString(), QStringLiteral("Total"));
    // A spreadsheet keeps 15 digits: the 13-digit total to the cent.
    QCOMPARE(book.value("lastAmount").toString(), QStringLiteral("1207074803090.51"));

    QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestComposicao::followsTheSessionLanguage()
{
    platform::i18n::LanguageDispatcher dispatcher({"Portuguese", "Spanish", "English"});
    // Languages are numbered from 1 in the order given to the dispatcher, so 3 is English and 2 is
    // Spanish.
    dispatcher.setActiveLanguage(3);
    TF_Composicao window(handComposition(), nullptr, &dispatcher);
    // The window translates its own words. The composition's title is data and stays as it came.
    QCOMPARE(window.windowTitle(), QStringLiteral("Breakdown - Compras do grupo 1"));
    QCOMPARE(window.B_Sair->text(), QStringLiteral("E&xit"));
    QCOMPARE(window.DataSource1->data(window.DataSource1->index(4, 0)).toString(), QStringLiteral("Total"));
    QCOMPARE(window.L_Status->text(), QStringLiteral("4 rows"));
    QCOMPARE(window.ComboBox2->itemText(2), QStringLiteral("Contains"));
    window.ComboBox1->setCurrentIndex(2);
    // The comparison is chosen by its position, which is the same in each language, while its text
    // changes.
    window.ComboBox2->setCurrentIndex(2);
    window.Word_Search->setText(QStringLiteral("bebida"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    // The search must work by the entry's position too: "Contains" has to find the same document
    // as "Contendo".
    QCOMPARE(documents(*window.DataSource1), (QList<int>{103}));
    QCOMPARE(window.L_Status->text(), QStringLiteral("1 of 4 rows"));
    window.Word_Search->clear();
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    // The language changes while the window is open. Lists, title, options and the status line
    // already written have to follow without a new search.
    dispatcher.setActiveLanguage(2);
    QCOMPARE(window.ComboBox2->itemText(2), QStringLiteral("Contiene"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Composición - Compras do grupo 1"));
    QCOMPARE(window.caseOptions.identico->text(), QString::fromUtf8("&Idéntico"));
    QCOMPARE(window.L_Status->text(), QStringLiteral("4 filas"));
}

// A figure of zero with nothing behind it: the list is its total row alone, and it still sorts,
// searches and exports.
void TestComposicao::aFigureOfZero()
{
    Composition empty = handComposition();
    // The columns, captions and types stay; only the rows go, so the window still knows how to lay
    // out and format the total.
    empty.rows.clear();
    empty.total = QStringLiteral("0.00");
    TF_Composicao window(empty);
    QCOMPARE(window.DataSource1->rowCount(), 1);
    // The figure arrives as "0.00" and prints in the locale's money format; with no rows it is
    // taken from the composition.
    QCOMPARE(window.DataSource1->data(window.DataSource1->index(0, 4)).toString(), QStringLiteral("0,00"));
    // Sorting an empty list must leave the total row in its place.
    window.DataSource1->sort(4, Qt::DescendingOrder);
    QTemporaryDir dir;
    bool pdfOffered = true;
    const QString path = dir.filePath(QStringLiteral("zero.xlsx"));
    QVERIFY(exportThroughDialog(window, path, &pdfOffered));
    const QJsonObject book = readWorkbook(path, 4);
    QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
    // The heading and the total row. A list that is empty by itself may be exported, unlike a
    // search that found nothing.
    QCOMPARE(book.value("rows").toInt(), 2);
    // The zero is written as a number, and the spreadsheet reader gives it back without decimals.
    QCOMPARE(book.value("lastAmount").toString(), QStringLiteral("0"));

    window.Word_Search->setText(QStringLiteral("x"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    // After a search the total is the sum of the rows found. With none it is a bare "0", not the
    // "0.00" the composition brought.
    QCOMPARE(window.DataSource1->totalText(), QStringLiteral("0"));
    QCOMPARE(window.L_Status->text(), QStringLiteral("0 de 0 linhas"));
}

// After a search that finds nothing there is nothing to export: the window says so, in the
// session's language, and writes no workbook.
void TestComposicao::nothingFoundIsNothingToExport_data()
{
    // The number is the language's place in the dispatcher's list, counted from 1.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("Portuguese") << 1 << QString::fromUtf8("A pesquisa não encontrou nenhuma linha: não há o que exportar.");
    QTest::newRow("English") << 3 << QStringLiteral("The search found no rows: there is nothing to export.");
}

void TestComposicao::nothingFoundIsNothingToExport()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    platform::i18n::LanguageDispatcher dispatcher({"Portuguese", "Spanish", "English"});
    dispatcher.setActiveLanguage(language);
    TF_Composicao window(handComposition(), nullptr, &dispatcher);
    window.ComboBox1->setCurrentIndex(2);
    window.Word_Search->setText(QStringLiteral("nada assim"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    QCOMPARE(window.DataSource1->shownRows(), 0);
    bool dialogOpened = false;
    QTimer closer;
    // The export dialog must not appear here. If it does, this timer notes it and closes it, so
    // the test fails at the check below and does not hang in the dialog's event loop.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TF_RelatorioExportar *>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            d->reject();
        }
    });
    closer.start(20);
    // The message box is modal as well, so its answer is prepared before the button is clicked.
    MessageBoxAnswerer answerer([](const MessageBoxAnswerer::Seen &) { return QMessageBox::Ok; });
    window.B_Exportar->click();
    closer.stop();
    QVERIFY(!dialogOpened);
    // One message and no second one: the export ends there, without asking anything.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, message);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
}

// 100,000 rows: the window opens, sorts, searches and exports without visiting every row per
// step more than once, and the workbook streams them; its total is the figure.
void TestComposicao::hundredThousandRows()
{
    constexpr int kRows = 100000;
    Composition big = handComposition();
    big.rows.clear();
    big.rows.reserve(kRows);
    qint64 cents = 0, largest = std::numeric_limits<qint64>::min();
    int largestDocument = 0;
    for (int i = 1; i <= kRows; ++i) {
        // 7919 shares no factor with 100000, so each remainder occurs once in 100,000 steps. The
        // amounts are scattered, run from -300.00 to 699.99 without a repeat, and the largest
        // belongs to one document alone. The first is 7919 - 30000 = -22081 cents, or -220.81.
        const qint64 value = (qint64(i) * 7919) % 100000 - 30000;
        cents += value;
        if (value > largest) {
            largest = value;
            largestDocument = i;
        }
        // The sign is written apart from the digits, because -5 cents divided by 100 is 0 and
        // would lose it. The cents are filled to two places, so 5 becomes "05" and the text reads
        // -0.05.
        const QString amount = (value < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(value) / 100)
                               + u'.' + QStringLiteral("%1").arg(std::abs(value) % 100, 2, 10, QLatin1Char('0'));
        big.rows.append(QList<QVariant>{i, QDate(2026, 1, 1).addDays(i % 365), QStringLiteral("Material %1").arg(i % 997),
                                        QString(QString::number(i % 7) + QStringLiteral(".500")), amount});
    }
    // The cents are summed as whole numbers, so the expected total is exact: 19999500.00.
    const QString total = (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(cents) / 100) + u'.'
                          + QStringLiteral("%1").arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
    big.total = total;

    QElapsedTimer clock;
    clock.start();
    // The composition is moved into the window and is not used afterwards. The total and the
    // largest document were kept in variables of their own for the checks.
    TF_Composicao window(std::move(big));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // restart() returns the time passed and begins again, so each step is measured alone. The
    // times are printed for a reader and no limit is put on them, since they depend on the
    // machine.
    const qint64 opened = clock.restart();
    QCOMPARE(window.DataSource1->rowCount(), kRows + 1);
    window.DBGrid1->sortByColumn(4, Qt::DescendingOrder);
    const qint64 sorted = clock.restart();
    // With amounts going down the first row is the document found while the rows were built, which
    // proves the sort without looking at the other rows.
    QCOMPARE(window.DataSource1->composition().rows.at(window.DataSource1->sourceRow(0)).at(0).toInt(), largestDocument);
    QCOMPARE(window.DataSource1->totalText(), total);
    window.ComboBox1->setCurrentIndex(2);
    // Materials 99 and 990 to 996 contain this text, written here in small letters to be matched
    // without regard to case.
    window.Word_Search->setText(QStringLiteral("material 99"));
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    const qint64 searched = clock.restart();
    QVERIFY(window.DataSource1->shownRows() > 0 && window.DataSource1->shownRows() < kRows);
    window.Word_Search->clear();
    QTest::keyClick(window.Word_Search, Qt::Key_Return);
    QCOMPARE(window.DataSource1->shownRows(), kRows);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.xlsx"));
    bool pdfOffered = true;
    // The clock starts again here, so the searches and checks before it do not count as export
    // time.
    clock.restart();
    QVERIFY(exportThroughDialog(window, path, &pdfOffered));
    const qint64 exported = clock.elapsed();
    qInfo("100000 linhas: abrir %lld ms, ordenar %lld ms, localizar %lld ms, exportar %lld ms", opened, sorted, searched,
          exported);
    const QJsonObject book = readWorkbook(path, 4);
    QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
    // The heading and the total row come on top of the documents.
    QCOMPARE(book.value("rows").toInt(), kRows + 2);
    QCOMPARE(book.value("first").toVariant().toStringList().value(0), QString::number(largestDocument));
    // The reader may give a whole amount without decimals, so the number is written with two
    // before it is compared with the total's text.
    QCOMPARE(QString::number(book.value("lastAmount").toString().toDouble(), 'f', 2), total);
    // The script adds the cells as decimals and leaves out the total row. An amount lost or cut on
    // its way into the workbook would show here even if the total row were right.
    QCOMPARE(book.value("columnSum").toString(), total);
}

// The statement's preview: a double-click on an amount, or Enter on the figure the arrow keys
// highlighted, reads the figure's composition and shows it; the window's total is the figure.
void TestComposicao::previewFiguresOpenTheirComposition()
{
    const IncomeStatement statement = tests::statement::handStatement(true);
    DreReportLayout layout;
    showOnScreen(layout, statement);
    // These lists are filled while the preview is open and checked after it has closed.
    QList<ExplainTarget> asked;
    QStringList opened, printed;
    // The reader stands in for the database: it notes which figure was asked for and gives the
    // hand-made rows under that figure's name, so the window's title tells which figure opened it.
    const CompositionReader reader = [&](const ExplainTarget &target) -> std::optional<Composition> {
        asked << target;
        Composition c = handComposition();
        c.target = target;
        c.title = target.field + target.account;
        // The statement's own sales figure, with more decimals than it prints.
        if (target.field == u"RECEITAS_VENDAS")
            c.total = QStringLiteral("1207074802900.7552");
        return c;
    };
    module::forms::TF_Preview preview;
    // The link between figures and windows is made before the preview runs; Execute() does not
    // return until it is closed.
    openFiguresIn(preview, statement, reader);
    bool ran = false;
    // The call is queued now and runs when Execute() has entered its event loop, which is where
    // the mouse and the keyboard are played.
    QTimer::singleShot(0, &preview, [&] {
        ran = QTest::qWaitForWindowActive(&preview);
        platform::report::PageViewer &viewer = *preview.ppViewer1;
        const auto doc = viewer.document();
        // Double-click on the sales amount.
        const auto &fields = doc->page(0).fields();
        // The page's texts are copied now, for the comparison made after the preview has gone.
        printed = doc->page(0).texts();
        int vendas = -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (doc->fieldName(fields[i].field) == QLatin1String("RECEITAS_VENDAS"))
                vendas = int(i);
        // fieldRect() counts pages from 1, while the document's page() counts from 0: both mean
        // the first page here.
        const QPoint at = viewer.fieldRect(1, vendas).center();
        // The double-click does not return until the composition is closed, so its reading and
        // closing are arranged beforehand. Row 4 is the total, after the four documents.
        whenModal<TF_Composicao>([&](TF_Composicao *w) {
            opened << w->windowTitle() + u'|' + w->DataSource1->data(w->DataSource1->index(4, 4)).toString();
            QTest::keyClick(w->DBGrid1, Qt::Key_Escape);
        });
        QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, {}, at);
        // The keyboard: into the viewer, the first figure lights up, Right reads on along the
        // line, Down walks the column.
        viewer.clearCurrentField();
        viewer.setFocus();
        // With no figure highlighted, the first arrow key goes to the first figure and does not
        // move on from one.
        QTest::keyClick(&viewer, Qt::Key_Down);
        // The position is kept because the following keys move the highlight.
        const int firstField = viewer.currentField();
        QTest::keyClick(&viewer, Qt::Key_Right);
        QTest::keyClick(&viewer, Qt::Key_Down);
        shot(&preview, "preview_destaque");
        const QString lit = doc->fieldName(fields[size_t(viewer.currentField())].field);
        whenModal<TF_Composicao>([&](TF_Composicao *w) {
            opened << w->windowTitle();
            QTest::keyClick(w->DBGrid1, Qt::Key_Escape);
        });
        // Enter opens the figure highlighted at that moment, through the same reader as the
        // double-click.
        QTest::keyClick(&viewer, Qt::Key_Return);
        QCOMPARE(doc->fieldName(fields[size_t(firstField)].field), QStringLiteral("RECEITAS_VENDAS"));
        QCOMPARE(lit, QStringLiteral("COMPRAS"));
        // Closing the preview ends its event loop and lets Execute() return.
        preview.close();
    });
    preview.Execute(layout.report());
    // Shows that the steps above were reached with an active preview; without this the lists could
    // be empty for a reason that has nothing to do with the figures.
    QVERIFY(ran);
    // One reading for the double-click and one for Enter. The arrow keys highlight figures without
    // reading them.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].kind, ExplainTarget::Kind::Line);
    QCOMPARE(asked[0].field, QStringLiteral("RECEITAS_VENDAS"));
    QCOMPARE(asked[1].field, QStringLiteral("COMPRAS"));
    // The window's total reads as the preview printed the figure.
    QCOMPARE(opened, (QStringList{QString::fromUtf8("Composição - RECEITAS_VENDAS|1.207.074.802.900,76"),
                                  QString::fromUtf8("Composição - COMPRAS")}));
    QVERIFY(printed.contains(QStringLiteral("1.207.074.802.900,76")));
}

// What the reading throws reaches the module's failure handler, as every window's failure does.
void TestComposicao::failureOfTheReaderIsShown()
{
    QStringList failures;
    // The handler belongs to the whole application and refers to the local list.
    platform::app::ModuleApplication::instance().setFailureHandler(
        [&](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
    const IncomeStatement statement = tests::statement::handStatement(false);
    DreReportLayout layout;
    showOnScreen(layout, statement);
    module::forms::TF_Preview preview;
    // The reader fails while a key press is being handled, inside the preview's event loop, far
    // from any caller that could catch it.
    openFiguresIn(preview, statement, [](const ExplainTarget &) -> std::optional<Composition> {
        throw platform::app::Failure(QStringLiteral("A conexão com o servidor foi perdida."));
    });
    QTimer::singleShot(0, &preview, [&] {
        // A warning and not a check: leaving the function here would skip the close() at its end,
        // and Execute() would go on waiting.
        if (!QTest::qWaitForWindowActive(&preview))
            qWarning("the preview did not become active");
        preview.ppViewer1->setFocus();
        // The first arrow key highlights a figure, and Enter then asks for its composition.
        QTest::keyClick(preview.ppViewer1, Qt::Key_Right);
        QTest::keyClick(preview.ppViewer1, Qt::Key_Enter);
        preview.close();
    });
    preview.Execute(layout.report());
    // Taken back before the list goes out of scope, and before the comparison below, which may
    // return early.
    platform::app::ModuleApplication::instance().setFailureHandler({});
    QCOMPARE(failures, QStringList{QStringLiteral("A conexão com o servidor foi perdida.")});
    // The reading failed before there was anything to show, so no composition window is left
    // standing.
    QVERIFY(!F_Composicao);
}

void TestComposicao::withoutReaderFiguresAreNoDoors()
{
    const IncomeStatement statement = tests::statement::handStatement(false);
    DreReportLayout layout;
    showOnScreen(layout, statement);
    module::forms::TF_Preview preview;
    openFiguresIn(preview, statement, {});
    // An empty reader leaves the viewer without a filter for figures, so no field of the page can
    // be picked.
    QVERIFY(!preview.ppViewer1->hasFieldFilter());
    // Starts at a value no scroll position has, so the check at the end also fails if the steps
    // below never ran.
    int scrolled = -1;
    QTimer::singleShot(0, &preview, [&] {
        if (!QTest::qWaitForWindowActive(&preview))
            qWarning("the preview did not become active");
        preview.ppViewer1->setFocus();
        preview.AdrockComboBox1->setCurrentIndex(7);
        // Setting the index from code does not emit activated(), which Qt reserves for a choice
        // made by the user, so the signal is sent by hand.
        emit preview.AdrockComboBox1->activated(7);
        // The focus goes back from the list to the page, or the arrow key would change the list's
        // entry.
        preview.ppViewer1->setFocus();
        // The arrow keys scroll, as they always have.
        QTest::keyClick(preview.ppViewer1, Qt::Key_Down);
        // The position is read while the preview is still open.
        scrolled = preview.ppViewer1->verticalPosition();
        preview.close();
    });
    preview.Execute(layout.report());
    QVERIFY(scrolled > 0);
    // No figure was highlighted: the key went to scrolling and not to the walk from figure to
    // figure.
    QCOMPARE(preview.ppViewer1->currentField(), -1);
}

// A list wider than the screen: the window opens within the screen, and the amount column, the
// total row's figure and the total under the list are in sight without scrolling.
void TestComposicao::opensWithTheAmountInSight()
{
    // Six columns, four of them filled with long texts, are far wider than a window can be. The
    // amount is the last of them, where a list left alone would hide it.
    Composition wide = handComposition();
    wide.columns = {"DOCUMENTO", "CLIENTE", "HISTORICO", "CONTRAPARTE", "MATERIAL", "VALOR"};
    wide.captions = {"Documento", "Cliente", QString::fromUtf8("Histórico"), "Contraparte", "Material", "Valor"};
    wide.types = {QMetaType(QMetaType::Int), QMetaType(QMetaType::QString), QMetaType(QMetaType::QString),
                  QMetaType(QMetaType::QString), QMetaType(QMetaType::QString), QMetaType(QMetaType::Double)};
    const QString words = QStringLiteral("DISTRIBUIDORA DE BEBIDAS E ALIMENTOS DO VALE DO RIBEIRA LTDA");
    wide.rows.clear();
    for (int i = 0; i < 300; ++i)
        wide.rows << QList<QVariant>{i, words, QString(words + words), words, words, QStringLiteral("1.00")};
    wide.amountColumn = 5;
    // 300 rows of 1.00.
    wide.total = QStringLiteral("300.00");
    TF_Composicao window(wide);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    // The frame is measured with its title bar and borders, against the part of the screen that
    // panels leave free.
    QVERIFY2(screen.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("window %1x%2 on a screen of %3x%4")
                            .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())
                            .arg(screen.width()).arg(screen.height())));
    QHeaderView *header = window.DBGrid1->horizontalHeader();
    // The position is relative to the visible part of the grid, so the column is in sight when it
    // starts at 0 or later and ends within the viewport's width. Its place may have been moved; 5
    // is still its number in the model.
    const int left = header->sectionViewportPosition(5);
    QVERIFY2(left >= 0 && left + header->sectionSize(5) <= window.DBGrid1->viewport()->width(),
             qPrintable(QStringLiteral("amount from %1 to %2 of %3").arg(left).arg(left + header->sectionSize(5))
                            .arg(window.DBGrid1->viewport()->width())));
    // The export keeps the list's own order of columns.
    QCOMPARE(window.DataSource1->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    QVERIFY(window.L_Total->isVisible());
    // Visible alone would also be true of a label pushed below the window's lower edge.
    QVERIFY(window.L_Total->geometry().bottom() <= window.height());
    QCOMPARE(window.L_Total->text(), QStringLiteral("Total: 300,00"));
    shot(&window, "composicao_larga");

    // A list that fits keeps its columns where they are.
    TF_Composicao narrow(handComposition());
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));
    // The visual place equals the column's number, so nothing was moved.
    QCOMPARE(narrow.DBGrid1->horizontalHeader()->visualIndex(4), 4);
}

// Windows, the clipboard and modal dialogs need a full application, not the core one the column
// tests run on.
QTEST_MAIN(TestComposicao)
#include "tst_composicao.moc"
