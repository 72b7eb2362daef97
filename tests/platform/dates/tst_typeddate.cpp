// The one rule by which a typed date is read, in the form and on dre's command line.
#include "platform/dates/typeddate.h"

#include <QTest>

using platform::dates::readTypedDate;

// Every row brings its own today, so the expected dates never depend on the machine's clock.
class tst_TypedDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date"); // invalid: refused
        const QDate in2026(2026, 6, 15);
        const QDate march1(2026, 3, 1);
        QTest::newRow("dd/mm/yyyy") << "01/03/2026" << in2026 << march1;
        QTest::newRow("d/m/yyyy") << "1/3/2026" << in2026 << march1;
        QTest::newRow("d/mm/yy") << "1/03/26" << in2026 << march1;
        QTest::newRow("ISO, as scripts write it") << "2026-03-01" << in2026 << march1;
        // Two rules meet here: with today in 2026 the year 28 becomes 2028, a leap year, so the
        // day exists. The refused 29/2/27 further down becomes 2027, which has no 29 February.
        QTest::newRow("leap day") << "29/2/28" << in2026 << QDate(2028, 2, 29);
        // Two-digit years: from 80 years before to 19 after today's year.
        QTest::newRow("19 years ahead") << "31/12/45" << in2026 << QDate(2045, 12, 31);
        // The window in 2026 runs from 1946 to 2045, exactly a hundred years, so each two-digit
        // year has one reading: 45 is 2045 and 46 falls back to 1946.
        QTest::newRow("20 years ahead is a past year") << "01/01/46" << in2026 << QDate(1946, 1, 1);
        QTest::newRow("80 years back") << "01/01/46" << QDate(2126, 1, 1) << QDate(2046, 1, 1);
        // With today in 2030 the window is 1950 to 2049, so the same text that gave 1946 in 2026
        // now gives 2046.
        QTest::newRow("the window moves with today") << "01/01/46" << QDate(2030, 1, 1) << QDate(2046, 1, 1);
        QTest::newRow("00 in 2026") << "1/1/00" << in2026 << QDate(2000, 1, 1);
        QTest::newRow("99 in 2026") << "1/1/99" << in2026 << QDate(1999, 1, 1);

        // A default QDate is invalid, which read() takes to mean that no value may come back.
        const QDate refused;
        QTest::newRow("no such day") << "31/02/2026" << in2026 << refused;
        QTest::newRow("no such day, short") << "29/2/27" << in2026 << refused;
        QTest::newRow("day 0") << "0/1/2026" << in2026 << refused;
        QTest::newRow("month 13") << "1/13/2026" << in2026 << refused;
        QTest::newRow("year 0") << "1/1/0000" << in2026 << refused;
        QTest::newRow("three-digit year") << "1/1/202" << in2026 << refused;
        QTest::newRow("one-digit year") << "1/1/6" << in2026 << refused;
        QTest::newRow("three-digit day") << "001/1/2026" << in2026 << refused;
        QTest::newRow("missing day") << "/1/2026" << in2026 << refused;
        QTest::newRow("two parts") << "1/2026" << in2026 << refused;
        QTest::newRow("four parts") << "1/1/1/2026" << in2026 << refused;
        QTest::newRow("dashes between day and month") << "1-1-2026" << in2026 << refused;
        QTest::newRow("short ISO") << "2026-3-1" << in2026 << refused;
        QTest::newRow("mixed separators") << "2026-03/01" << in2026 << refused;
        QTest::newRow("a blank after") << "1/1/2026 " << in2026 << refused;
        // A pattern ending in $ would let this through, since $ also matches before a final
        // newline.
        QTest::newRow("a newline after") << "01/03/2026\n" << in2026 << refused;
        QTest::newRow("a sign") << "+1/1/2026" << in2026 << refused;
        // QChar::isDigit accepts these Arabic-Indic digits, so a check built on it would not
        // refuse them.
        QTest::newRow("digits of another script") << QString::fromUtf8("١/١/٢٠٢٦") << in2026 << refused;
        QTest::newRow("empty") << "" << in2026 << refused;
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        const std::optional<QDate> read = readTypedDate(text, today);
        // Presence is compared first, so a refused text must give an empty optional and not an
        // invalid date inside one.
        QCOMPARE(read.has_value(), date.isValid());
        if (read)
            QCOMPARE(*read, date);
    }
};

QTEST_GUILESS_MAIN(tst_TypedDate)
#include "tst_typeddate.moc"
