// The shares and changes beside the amounts: exact on the server's decimal text however long,
// rounded once, half away from zero, to the statement's two decimals; blank where there is no base.
#include "module/reports/income_statement/statement/statementanalysis.h"

#include <QTest>

using namespace module::reports::income_statement;

// Puts the enum into Qt's meta-type system, through which addColumn and QFETCH store and check the
// value of a data row.
Q_DECLARE_METATYPE(ColumnMode)

namespace {
// A null pointer gives an invalid QVariant, which stands for an amount that is missing. Other text
// stays a string, so no digit is lost in a double on the way in.
QVariant v(const char *text)
{
    return text ? QVariant(QString::fromLatin1(text)) : QVariant();
}
// A blank result gets a word of its own; otherwise a failure could not tell a missing share from
// an empty text.
QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("<blank>") : value.toString();
}
} // namespace

class tst_StatementAnalysis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vertical_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QVariant>("sales");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sales are 100 %") << v("610") << v("610") << "100.00";
        QTest::newRow("a quarter") << v("152.50") << v("610.00") << "25.00";
        QTest::newRow("half a cent rounds away from zero") << v("1") << v("800") << "0.13";     // 0.125
        QTest::newRow("negative half rounds away from zero") << v("-1") << v("800") << "-0.13"; // -0.125
        // 1249999 over 1000000000 is 0.1249999 %, so the digits after the second decimal stay
        // below half and 0.12 stands.
        QTest::newRow("just under half rounds down") << v("1249999") << v("1000000000") << "0.12";
        QTest::newRow("a loss against sales") << v("-250.00") << v("1000") << "-25.00";
        // The exact share is -0.0001 %. Once rounded it is zero, and the minus sign must go with
        // the digits.
        QTest::newRow("a tiny share rounds to zero, without a sign") << v("-0.001") << v("1000") << "0.00";
        QTest::newRow("a share larger than sales") << v("12345.67") << v("100") << "12345.67";
        // figures as long as the server's sums of shares, beyond any double and any 128-bit integer
        QTest::newRow("fifty digits")
            << v("483058.050000000000000007058287214672180654153200") << v("1794678.3799999999999990684238") << "26.92";
        // With sales of 100 the share equals the amount. This amount and the next row's convert to
        // the same double, so 1.01 here and 1.00 there can come only from exact decimals.
        QTest::newRow("a difference in the 40th digit decides the rounding")
            << v("1.00500000000000000000000000000000000000001") << v("100") << "1.01";
        QTest::newRow("and just below it") << v("1.00499999999999999999999999999999999999999") << v("100") << "1.00";
        QTest::newRow("zero sales: blank") << v("10") << v("0.00") << "<blank>";
        QTest::newRow("no sales: blank") << v("10") << v(nullptr) << "<blank>";
        QTest::newRow("no amount: blank") << v(nullptr) << v("10") << "<blank>";
        // A zero amount over real sales has a base, so it is a figure and not a blank.
        QTest::newRow("zero amount") << v("0") << v("10") << "0.00";
        // The exponent form is refused as decimal text, although a conversion to double would read
        // it as 1000.
        QTest::newRow("not a number: blank") << v("1e3") << v("10") << "<blank>";
    }
    void vertical()
    {
        QFETCH(QVariant, amount);
        QFETCH(QVariant, sales);
        QFETCH(QString, expected);
        QCOMPARE(shown(verticalShare(amount, sales)), expected);
    }

    void horizontal_data()
    {
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("earlier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("growth") << v("150") << v("100") << "50.00";
        QTest::newRow("fall") << v("75.5") << v("100.00") << "-24.50";
        QTest::newRow("unchanged") << v("100.00") << v("100") << "0.00";
        // The change is 50 and the earlier amount's size is 100, hence 50.00. Dividing by the
        // signed -100 would turn the smaller loss into a fall.
        QTest::newRow("a smaller loss is a rise, over the earlier amount's size") << v("-50") << v("-100") << "50.00";
        // From -50 to 100 is a change of 150, three times the earlier size of 50.
        QTest::newRow("from a loss to a profit") << v("100") << v("-50") << "300.00";
        QTest::newRow("to nothing") << v("0") << v("80") << "-100.00";
        QTest::newRow("a third rounds down") << v("4") << v("3") << "33.33";
        QTest::newRow("two thirds rounds up") << v("5") << v("3") << "66.67";
        QTest::newRow("half a hundredth rounds away from zero") << v("100.005") << v("100") << "0.01";
        QTest::newRow("a falling half rounds away from zero") << v("99.995") << v("100") << "-0.01";
        // 0.1 less 0.0001 is 0.0999, which is 999 times 0.0001. The two scales have to be aligned
        // before subtracting.
        QTest::newRow("scales differ") << v("0.1") << v("0.0001") << "99900.00";
        QTest::newRow("zero earlier: blank") << v("10") << v("0.000") << "<blank>";
        QTest::newRow("no earlier amount: blank") << v("10") << v(nullptr) << "<blank>";
        QTest::newRow("no current amount: blank") << v(nullptr) << v("10") << "<blank>";
    }
    void horizontal()
    {
        QFETCH(QVariant, current);
        QFETCH(QVariant, earlier);
        QFETCH(QString, expected);
        QCOMPARE(shown(horizontalChange(current, earlier)), expected);
    }

    // The expected list has one entry per column: the index of the column it is compared with, or
    // -1 where it has none.
    void comparedColumns_data()
    {
        QTest::addColumn<ColumnMode>("mode");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("a single period has nothing to compare")
            << ColumnMode::Period << QList<int>{-1};
        // The dates used below give January, February, March and the total. February points to
        // column 0 and March to column 1.
        QTest::newRow("each month with the one before; not the first, not the total")
            << ColumnMode::Months << QList<int>{-1, 0, 1, -1};
        QTest::newRow("the period with the year before") << ColumnMode::PreviousYear << QList<int>{1, -1};
        QTest::newRow("the period with the one before") << ColumnMode::PreviousPeriod << QList<int>{1, -1};
    }
    void comparedColumns()
    {
        QFETCH(ColumnMode, mode);
        QFETCH(QList<int>, expected);
        // The full name is needed because the slot of the same name hides the free function inside
        // this class.
        QCOMPARE(module::reports::income_statement::comparedColumns(statementColumns(mode, QDate(2026, 1, 15), QDate(2026, 3, 10))),
                 expected);
    }
};

// No widgets are used, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(tst_StatementAnalysis)
#include "tst_statementanalysis.moc"
