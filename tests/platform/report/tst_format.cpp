// The display formats: (format, value, locale) -> text, table-driven.
#include "platform/report/format.h"

#include <QDateTime>
#include <QTest>

using namespace platform::report;

// Checks how values become display text in a given locale, and how a number is read back out of a
// variant. Qt Test runs each _data slot first and then calls the slot of the same name once per
// row, so a new case is one more row. The number reading has no table and runs once. No case
// depends on the machine's locale, because each formatting call names its own.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void formatValue_data();
    void formatValue();
    void dateTime_data();
    void dateTime();
    void numberReading();
};

void TestFormat::formatValue_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QString br = QStringLiteral("pt_BR");
    // The numeric flag matters for text under an empty format: "12.000" prints as "12" with it,
    // while "001" keeps its zeros without it.
    auto row = [&](const char *tag, const QString &f, const QVariant &v, const QString &expected,
                   bool numeric = false, const QString &locale = QStringLiteral("pt_BR")) {
        QTest::newRow(tag) << f << v << numeric << locale << expected;
    };
    // "##,#0.00": grouped thousands, two decimals
    row("2dec grouped", "##,#0.00", 1234567.891, "1.234.567,89");
    row("2dec zero", "##,#0.00", 0.0, "0,00");
    row("2dec negative", "##,#0.00", -1234.5, "-1.234,50");
    row("2dec half up text", "##,#0.00", QString("2.675"), "2,68");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2,67. The expected 2,68 needs rounding on the decimal digits.
    row("2dec half up double", "##,#0.00", 2.675, "2,68");
    row("2dec carry", "##,#0.00", 999.995, "1.000,00");
    // The sign is dropped once the rounded digits are all zero.
    row("2dec tiny negative", "##,#0.00", QString("-0.004"), "0,00");
    row("2dec numeric text", "##,#0.00", QString("-98765.4"), "-98.765,40");
    row("2dec int", "##,#0.00", 7, "7,00");
    row("2dec small", "##,#0.00", 0.5, "0,50");
    // "##,#0.000": three decimals
    row("3dec", "##,#0.000", 12.3456, "12,346");
    row("3dec text", "##,#0.000", QString("1234.5"), "1.234,500");
    row("3dec long text exact", "##,#0.000", QString("123456789012.0005"), "123.456.789.012,001");
    // "##,#0": no decimals
    row("0dec", "##,#0", 1234.5, "1.235");
    row("0dec below thousand", "##,#0", 999, "999");
    row("0dec zero", "##,#0", 0.4, "0");
    row("0dec longlong", "##,#0", qlonglong(1234567), "1.234.567");
    row("0dec negative", "##,#0", -1234567.2, "-1.234.567");
    // "#,0;-#,0": minus sign from the negative section
    row("sections positive", "#,0;-#,0", 1234, "1.234");
    row("sections negative", "#,0;-#,0", -1234, "-1.234");
    // -0.3 rounds to 0 and must not keep the minus that the negative section would print.
    row("sections negative rounds to zero", "#,0;-#,0", -0.3, "0");
    row("sections zero", "#,0;-#,0", 0, "0");
    row("three sections zero", "0.00;(0.00);zero", 0.0, "zero");
    // The negative section supplies its own parentheses, so no minus is added; 1.5 is padded to
    // 1,50.
    row("three sections negative", "0.00;(0.00);zero", -1.5, "(1,50)");
    // Literals, optional decimals, padding
    row("prefix literal", "R$ ##,#0.00", 1234.5, "R$ 1.234,50");
    row("quoted suffix", "0.0\" kg\"", 2.25, "2,3 kg");
    row("optional decimals short", "0.0#", 1.5, "1,5");
    row("optional decimals long", "0.0#", 1.567, "1,57");
    row("padding", "00000", 42, "00042");
    // Empty format: the plain number
    row("plain double", "", 1234.5, "1234,5");
    row("plain integer", "", 12, "12");
    row("plain numeric text", "", QString("12.000"), "12", true);
    row("plain numeric text frac", "", QString("-0.250"), "-0,25", true);
    row("plain text stays text", "", QString("001"), "001");
    row("plain big double", "", 123456789.125, "123456789,125");
    // The sum is stored as 0.30000000000000004, and that tail must not reach the page.
    row("plain sum noise", "", 0.1 + 0.2, "0,3");
    // Null prints nothing; text that is no number prints as it is
    row("null", "##,#0.00", QVariant(), "");
    // A typed null still converts to 0.0, so the null test has to come before the conversion or
    // this would print 0,00.
    row("null typed", "##,#0.00", QVariant(QMetaType::fromType<double>()), "");
    row("text with format", "##,#0.00", QString("abc"), "abc");
    // Other locale
    row("en_US", "##,#0.00", 1234.5, "1,234.50", false, "en_US");
    row("date", "", QDate(2026, 3, 5), "05/03/2026");
    row("datetime", "", QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), "05/03/2026 14:07:09");
}

void TestFormat::formatValue()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(bool, numeric);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The full qualification is needed: inside the class the plain name finds the test slot, which
    // hides the namespace's function.
    QCOMPARE(platform::report::formatValue(format, value, QLocale(locale), numeric), expected);
}

void TestFormat::dateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("print date-time") << "dd/mm/yyyy hh:nn" << "05/03/2026 14:07";
    QTest::newRow("date") << "dd/mm/yyyy" << "05/03/2026";
    // The same mm is the month in dd/mm/yyyy but the minutes after hh, so its meaning depends on
    // what precedes it.
    QTest::newRow("hh:mm means minutes") << "hh:mm" << "14:07";
    QTest::newRow("short") << "d/m/yy h:n:s" << "5/3/26 14:7:9";
    // Quoted text is copied as it is, which keeps the d of 'de' from being read as a day.
    QTest::newRow("month name") << "d 'de' mmmm 'de' yyyy" << "5 de março de 2026";
}

void TestFormat::dateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const QDateTime dt(QDate(2026, 3, 5), QTime(14, 7, 9));
    QCOMPARE(formatDateTime(format, dt, QLocale(QStringLiteral("pt_BR"))), expected);
}

void TestFormat::numberReading()
{
    double v = 0;
    QVERIFY(toNumber(QString("1234.50"), &v));
    QCOMPARE(v, 1234.5);
    QVERIFY(toNumber(12, &v));
    QCOMPARE(v, 12.0);
    QVERIFY(!toNumber(QVariant(), &v));
    // Reading takes no locale: a decimal comma is refused although the Brazilian output prints
    // one.
    QVERIFY(!toNumber(QString("12,5"), &v));
    QVERIFY(!toNumber(QString("x"), &v));
}

QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
