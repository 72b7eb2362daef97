// Exact decimal text: compared and added as the digits say, where a double would round.
#include "platform/db/decimaltext.h"

#include <QTest>

using namespace platform::db;

// Runs compareDecimalText and addDecimalText over tables of text pairs. Each slot ending in _data
// fills the table for the slot it is named after, which Qt Test then calls once per row. Both
// functions return an optional, and the tests turn an empty one into a marker the table can hold:
// 2 for an order, an empty string for a sum.
class TestDecimalText : public QObject
{
    Q_OBJECT
private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: not comparable
        QTest::newRow("longer whole part is larger") << "100.5" << "99.75" << 1;
        QTest::newRow("as numbers, not as text") << "9" << "10" << -1;
        QTest::newRow("trailing zeros do not count") << "1.50" << "1.5" << 0;
        QTest::newRow("leading zeros do not count") << "007.1" << "7.10" << 0;
        QTest::newRow("negatives reverse") << "-2" << "-10" << 1;
        QTest::newRow("minus zero is zero") << "-0.00" << "0" << 0;
        QTest::newRow("sign before size") << "-1000" << "1" << -1;
        // Near 1.2e12 neighbouring doubles lie 1/4096 apart, so both texts would round to the same
        // one and compare as equal.
        QTest::newRow("beyond a double's digits") << "1207074802900.7552" << "1207074802900.7551" << 1;
        // The second decimal decides, 2 against 0, although 105 is larger than 12.
        QTest::newRow("fraction digit by digit") << "0.12" << "0.105" << 1;
        QTest::newRow("text is no number") << "12a" << "1" << 2;
        QTest::newRow("a point alone is no number") << "." << "0" << 2;
        QTest::newRow("exponents are not read") << "1e3" << "1000" << 2;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> c = compareDecimalText(a, b);
        // 2 lies outside -1 to 1, so a refusal cannot pass for an order.
        QCOMPARE(c.value_or(2), order);
        // Swapping the operands must negate the order; a refused pair has none to read.
        if (c)
            QCOMPARE(*compareDecimalText(b, a), -order);
    }

    void add_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::newRow("carry across the point") << "0.75" << "0.25" << "1.00";
        QTest::newRow("decimals of the longer") << "1.5" << "2.125" << "3.625";
        QTest::newRow("minus a larger amount") << "10.00" << "-12.50" << "-2.50";
        QTest::newRow("two negatives") << "-0.01" << "-0.99" << "-1.00";
        // The zero keeps its two decimals.
        QTest::newRow("back to zero has no sign") << "-300.00" << "300.00" << "0.00";
        QTest::newRow("borrow through zeros") << "1000" << "-0.001" << "999.999";
        QTest::newRow("13 digits and 4 decimals") << "1207074802900.7552" << "0.0001" << "1207074802900.7553";
        QTest::newRow("integers stay whole") << "41" << "1" << "42";
        QTest::newRow("not a number") << "1,5" << "1" << "";
    }
    void add()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QCOMPARE(addDecimalText(a, b).value_or(QString()), sum);
    }
};

QTEST_GUILESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
