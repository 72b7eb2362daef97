/*
 * Checks how a query's lines are rewritten to sort by one column, first as plain text and then
 * through a grid on a form. The text tests hand lines and a field name to sqlSortedBy and compare
 * what comes back. The database test ties a query, a model and a grid together, emits header
 * clicks and reads the new row order from the model. Its steps build on each other, since a click
 * starts from the SQL the previous one left behind.
 */
#include "module/forms/tf_consult_form5.h"
#include "module/forms/titlesort.h"
#include "platform/app/moduleapplication.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/resultmodel.h"
#include "tests/support/testdatabase.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

using namespace module::forms;

class TestTitleSort : public QObject
{
    Q_OBJECT
private slots:
    void rewritesLines_data();
    void rewritesLines();
    void sortingTwiceKeepsOneClause();
    void sortsAgainstTheDatabase();
};

void TestTitleSort::rewritesLines_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("after");

    const QString where = QString::fromLatin1(kWhereMarker);
    const QString orderBy = QString::fromLatin1(kOrderByMarker);

    // Without a marker, both marker lines are appended ahead of the clause, which gives a later
    // sort a place to cut.
    QTest::newRow("no marker") << QStringList{"SELECT a, b", "FROM t"} << "b"
                               << QStringList{"SELECT a, b", "FROM t", where, orderBy, "ORDER BY \"b\""};
    QTest::newRow("markers present") << QStringList{"SELECT a", "FROM t", where, "WHERE a > 1", orderBy, "ORDER BY \"a\""}
                                     << "a"
                                     << QStringList{"SELECT a", "FROM t", where, "WHERE a > 1", orderBy, "ORDER BY \"a\""};
    QTest::newRow("lines after the marker are lost")
        << QStringList{"SELECT a", where, orderBy, "ORDER BY \"a\"", "LIMIT 10"} << "c"
        << QStringList{"SELECT a", where, orderBy, "ORDER BY \"c\""};
    // The cut is made at the last marker: the earlier one and "x" stay, while "y" makes way for
    // the clause.
    QTest::newRow("last of two markers") << QStringList{"SELECT a", orderBy, "x", orderBy, "y"} << "a"
                                         << QStringList{"SELECT a", orderBy, "x", orderBy, "ORDER BY \"a\""};
    // A line that merely contains the marker is replaced by the bare marker, so its indent and the
    // old "ORDER BY 1" both go.
    QTest::newRow("marker inside a longer line") << QStringList{"SELECT a", "  " + orderBy + " ORDER BY 1"} << "a"
                                                 << QStringList{"SELECT a", orderBy, "ORDER BY \"a\""};
    // Cutting at the first line would throw away the SELECT itself, so a marker there is ignored
    // and a fresh pair is appended.
    QTest::newRow("marker on the first line does not count")
        << QStringList{orderBy + " SELECT a"} << "a" << QStringList{orderBy + " SELECT a", where, orderBy, "ORDER BY \"a\""};
    // A quote inside a quoted SQL identifier must be doubled, or it would end the name early:
    // we"ird becomes "we""ird".
    QTest::newRow("quotes doubled") << QStringList{"SELECT 1"} << "we\"ird"
                                    << QStringList{"SELECT 1", where, orderBy, "ORDER BY \"we\"\"ird\""};
    QTest::newRow("name as reported") << QStringList{"SELECT 1"} << "Nome Empresa"
                                      << QStringList{"SELECT 1", where, orderBy, "ORDER BY \"Nome Empresa\""};
}

void TestTitleSort::rewritesLines()
{
    QFETCH(QStringList, before);
    QFETCH(QString, field);
    QFETCH(QStringList, after);
    QCOMPARE(sqlSortedBy(before, field), after);
}

void TestTitleSort::sortingTwiceKeepsOneClause()
{
    // The first call gives four lines: the SELECT, the two markers and the clause on "a". The
    // second finds the order marker and swaps what follows it for the clause on "b".
    const QStringList once = sqlSortedBy({QStringLiteral("SELECT a, b FROM t")}, QStringLiteral("a"));
    const QStringList twice = sqlSortedBy(once, QStringLiteral("b"));
    // The opening quote in the filter text keeps the marker line out of the count.
    QCOMPARE(twice.filter(QStringLiteral("ORDER BY \"")).size(), 1);
    QCOMPARE(twice.filter(QString::fromLatin1(kWhereMarker)).size(), 1);
    QCOMPARE(twice.constLast(), QStringLiteral("ORDER BY \"b\""));
}

void TestTitleSort::sortsAgainstTheDatabase()
{
    tests::TestDatabase db;
    REQUIRE_DATABASE(db);
    platform::db::Connection connection(QStringLiteral("Data_Base"));
    connection.adopt(db.handle());

    QList<QString> failures;
    platform::app::ModuleApplication::instance().setFailureHandler(
        [&](QObject *, const std::exception &e) {
            failures << QString::fromUtf8(e.what());
            // QVERIFY returns from the lambda alone, so a failed check here marks the test as
            // failed but does not stop it.
            QVERIFY(!QApplication::overrideCursor()); // the cursor is back before the failure is told
        });

    platform::db::Query query;
    // The rows arrive as 2, 1, 3, sorted by neither column, and the two sorts give opposite code
    // orders, so a click that did nothing would show. The second name holds a quote to send the
    // doubling through the server, and the last two columns share a name for the error case.
    query.setSql(QStringList{
        QStringLiteral("SELECT code, \"we\"\"ird\", code * 10 AS twice, code * 20 AS twice"),
        QStringLiteral("FROM (VALUES (2, 'b'), (1, 'c'), (3, 'a')) AS v(code, \"we\"\"ird\")")});
    query.open();

    TF_Consult_Form5 form;
    auto *grid = new QTableView(form.clientArea());
    platform::db::ResultModel model(query);
    grid->setModel(&model);
    form.bindTitleClick(grid);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Values come from the model, not the view, and the row count is asked anew on each call
    // because a sort reloads the rows.
    const auto column = [&](int c) {
        QStringList values;
        for (int r = 0; r < model.rowCount(); ++r)
            values << model.data(model.index(r, c), Qt::DisplayRole).toString();
        return values;
    };

    // Emitting the signal directly spares working out where the header section lies on screen.
    // Section 1 is the column we"ird; a, b, c there puts the codes at 3, 2, 1.
    emit grid->horizontalHeader()->sectionClicked(1);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(column(1), (QStringList{"a", "b", "c"}));
    QCOMPARE(column(0), (QStringList{"3", "2", "1"}));

    emit grid->horizontalHeader()->sectionClicked(0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(column(0), (QStringList{"1", "2", "3"}));
    QCOMPARE(query.sql().filter(QStringLiteral("ORDER BY")).size(), 2); // the marker line and the clause
    QCOMPARE(query.sql().constLast(), QStringLiteral("ORDER BY \"code\""));
    QVERIFY(!QApplication::overrideCursor());

    // A name two columns share is ambiguous: the server's error reaches the failure handler, the
    // cursor is restored, and the new clause stays in the text.
    emit grid->horizontalHeader()->sectionClicked(2);
    // The list was empty after both earlier clicks, so this one entry belongs to the ambiguous
    // name.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.constFirst().contains(QStringLiteral("ambiguous")), qPrintable(failures.constFirst()));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(query.sql().constLast(), QStringLiteral("ORDER BY \"twice\""));
    // After the failed sort the model is empty; the rows of the previous sort do not linger.
    QCOMPARE(model.rowCount(), 0);

    // The handler holds references to this function's locals, so it is taken off the
    // application-wide instance before they go out of scope.
    platform::app::ModuleApplication::instance().setFailureHandler({});
    connection.drop();
}

QTEST_MAIN(TestTitleSort)
#include "tst_titlesort.moc"
