/*
 * Checks the editing rules of a numeric text box without creating a widget. Table rows write a box
 * state as a small picture, which box() turns into an EditState and picture() turns back, so text,
 * caret and selection are compared in one string. The key rows send one key through pressKey and
 * compare the resulting picture, whether the key was accepted and whether it beeped. Further
 * tables cover parsing by StrToValue, formatting the parsed value for editing and display, and the
 * x position of the drawn text.
 */
#include "module/forms/numeditlogic.h"

#include <QtTest>

using namespace module::forms::numedit;

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// "12|34" is the caret after "12"; "1[23]4" selects "23".
EditState box(const QString &picture)
{
    EditState s;
    const qsizetype caret = picture.indexOf(u'|');
    const qsizetype open = picture.indexOf(u'[');
    if (caret >= 0) {
        s.text = QString(picture).remove(caret, 1);
        s.selStart = int(caret);
    } else if (open >= 0) {
        const qsizetype close = picture.indexOf(u']');
        // The closing bracket is removed first, so the index of the opening one still holds.
        // "1[23]4" has its brackets at 1 and 4, giving the text "1234", selection start 1 and
        // length 4 - 1 - 1 = 2.
        s.text = QString(picture).remove(close, 1).remove(open, 1);
        s.selStart = int(open);
        s.selLength = int(close - open - 1);
    } else {
        s.text = picture;
        s.selStart = int(picture.size());
    }
    return s;
}

QString picture(const EditState &s)
{
    QString out = s.text;
    // The closing bracket goes in first: inserting the opening one earlier would shift the end of
    // the selection by one. An empty selection is drawn as a caret.
    if (s.selLength > 0)
        return out.insert(s.selStart + s.selLength, u']').insert(s.selStart, u'[');
    return out.insert(s.selStart, u'|');
}

} // namespace

class TestNumEditLogic : public QObject
{
    Q_OBJECT
private slots:
    void strToValue_data();
    void strToValue();
    void textForms_data();
    void textForms();
    void keys_data();
    void keys();
    void cancelledKeySkipsLaterSteps();
    void displayPosition_data();
    void displayPosition();
};

void TestNumEditLogic::strToValue_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << kBrazil << "" << 0.0;
    QTest::newRow("minus alone") << kBrazil << "-" << 0.0;
    QTest::newRow("no digits") << kBrazil << "abc" << 0.0;
    QTest::newRow("grouped") << kBrazil << "1.234,5" << 1234.5;
    QTest::newRow("currency") << kBrazil << "R$ 12,5" << 12.5;
    // A minus counts when it is the very first character of the text, which is why "1-2" reads as
    // 12 and a minus behind a blank is lost as well.
    QTest::newRow("inner minus ignored") << kBrazil << "1-2" << 12.0;
    QTest::newRow("leading minus") << kBrazil << "-5" << -5.0;
    QTest::newRow("minus after blank ignored") << kBrazil << " -5" << 5.0;
    // The first comma is the decimal separator; the second is skipped while the digit behind it
    // still counts, so the result is 1.23 rather than 1.2.
    QTest::newRow("later separators skipped") << kBrazil << "1,2,3" << 1.23;
    QTest::newRow("minus zero is zero") << kBrazil << "-0,00" << 0.0;
    QTest::newRow("other locale") << kUs << "1,234.5" << 1234.5;
    // Beyond the number type's range: too small is 0 (never the largest value), too large the largest.
    const QString zeros(6000, u'0');
    // Six thousand zeros pass the exponent range of even an 80-bit long double, which ends near 10
    // to the power of 4932 either way.
    QTest::newRow("fraction below the range") << kBrazil << "0," + zeros + "1" << 0.0;
    QTest::newRow("negative fraction below the range") << kBrazil << "-0," + zeros + "1" << 0.0;
    QTest::newRow("whole part above the range") << kBrazil << "1" + zeros << qInf();
    QTest::newRow("whole part above the range, long fraction") << kBrazil << "1" + zeros + "," + zeros + "1" << qInf();
}

void TestNumEditLogic::strToValue()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(double(StrToValue(text, locale)), expected);
}

void TestNumEditLogic::textForms_data()
{
    QTest::addColumn<QString>("value"); // read back through StrToValue, so no binary rounding creeps in
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("grouped");

    QTest::newRow("padded decimals") << "1234,5" << 2 << "1234,50" << "1.234,50";
    QTest::newRow("no decimals") << "3" << 0 << "3" << "3";
    QTest::newRow("negative millions") << "-1234567,891" << 2 << "-1234567,89" << "-1.234.567,89";
    QTest::newRow("rounds to zero unsigned") << "-0,001" << 2 << "0,00" << "0,00";
    QTest::newRow("short integer part") << "12,5" << 1 << "12,5" << "12,5";
    QTest::newRow("half rounds up") << "1234,5" << 0 << "1235" << "1.235";
    // No binary number equals 2.675 and the nearest double lies just below it, so plain rounding
    // would give 2,67. The expected 2,68 comes from rounding the digits as typed.
    QTest::newRow("half on the decimal as typed") << "2,675" << 2 << "2,68" << "2,68";
    QTest::newRow("half away from zero") << "-2,675" << 2 << "-2,68" << "-2,68";
    QTest::newRow("carry into a new digit") << "999,995" << 2 << "1000,00" << "1.000,00";
    QTest::newRow("below half") << "0,994" << 2 << "0,99" << "0,99";
    // Nineteen digits are more than a double holds exactly, so this row needs the wider long
    // double from parsing to output.
    QTest::newRow("beyond double precision") << "1234567890123456789" << 2 << "1234567890123456789,00"
                                             << "1.234.567.890.123.456.789,00";
}

void TestNumEditLogic::textForms()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, edit);
    QFETCH(QString, grouped);
    const long double v = StrToValue(value, kBrazil);
    QCOMPARE(editForm(v, decimals, kBrazil), edit);
    QCOMPARE(displayForm(v, decimals, false, kBrazil), edit);
    QCOMPARE(displayForm(v, decimals, true, kBrazil), grouped);
}

void TestNumEditLogic::keys_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("beep");

    const QLocale br = kBrazil;
    // Decimal separator
    QTest::newRow("dot becomes comma") << br << "12|" << QChar(u'.') << 2 << "12,|" << true << false;
    // An existing separator is kept: the caret moves behind it and the key itself is not accepted,
    // since nothing is inserted. No beep follows, because the key did its work.
    QTest::newRow("comma jumps past existing") << br << "1|2,34" << QChar(u',') << 2 << "12,|34" << false << false;
    // The new separator makes "345" the decimal part, one digit more than the 2 allowed, so the 5
    // is dropped.
    QTest::newRow("separator cuts the tail") << br << "12|345" << QChar(u',') << 2 << "12,|34" << true << false;
    QTest::newRow("separator near the end") << br << "1234|5" << QChar(u',') << 2 << "1234,|5" << true << false;
    // The old separator lies in the selection and is about to be replaced, so it does not count as
    // existing and the new one is inserted.
    QTest::newRow("separator over whole text") << br << "[1,5]" << QChar(u'.') << 2 << ",|" << true << false;
    QTest::newRow("no decimals refuses comma") << br << "12|" << QChar(u',') << 0 << "12|" << false << true;
    QTest::newRow("no decimals refuses dot") << br << "12|" << QChar(u'.') << 0 << "12|" << false << true;
    QTest::newRow("other locale") << kUs << "12|" << QChar(u',') << 2 << "12.|" << true << false;
    // Full decimal part
    QTest::newRow("digit at end of full decimals") << br << "12,34|" << QChar(u'9') << 2 << "12,34|" << false << true;
    QTest::newRow("backspace at end") << br << "12,34|" << QChar(8) << 2 << "12,3|" << true << false;
    // Inside a full decimal part a digit is taken by giving up the one behind the caret: the 4
    // goes and the 9 takes its place.
    QTest::newRow("digit inside full decimals") << br << "12,3|4" << QChar(u'9') << 2 << "12,39|" << true << false;
    QTest::newRow("backspace inside full decimals") << br << "12,3|4" << QChar(8) << 2 << "12,|4" << true << false;
    QTest::newRow("cut inside full decimals") << br << "12,3|4" << QChar(24) << 2 << "12,3|4" << true << false;
    QTest::newRow("paste makes room") << br << "12,3|4" << QChar(22) << 2 << "12,3|" << true << false;
    QTest::newRow("digit in integer part") << br << "1|2,34" << QChar(u'5') << 2 << "15|2,34" << true << false;
    QTest::newRow("digit over selected decimal") << br << "12,3[4]" << QChar(u'7') << 2 << "12,37|" << true << false;
    // Sign
    QTest::newRow("minus negates") << br << "12,5|0" << QChar(u'-') << 2 << "-12,5|0" << false << false;
    // The sign is changed in the text directly, so the key is not accepted as a character. The
    // caret moves with the digits, here from 5 to 4.
    QTest::newRow("minus again") << br << "-12,5|0" << QChar(u'-') << 2 << "12,5|0" << false << false;
    QTest::newRow("minus on zero") << br << "0,0|0" << QChar(u'-') << 2 << "0,0|0" << false << false;
    QTest::newRow("minus over whole text") << br << "[12,50]" << QChar(u'-') << 2 << "-|" << true << false;
    // A partial selection collapses to its start, which the new sign shifts from 1 to 2.
    QTest::newRow("minus with part selected") << br << "1[2],50" << QChar(u'-') << 2 << "-1|2,50" << false << false;
    // Removing the sign would carry the caret to -1; it stays at 0.
    QTest::newRow("minus at caret 0 of negative") << br << "|-12,50" << QChar(u'-') << 2 << "|12,50" << false << false;
    QTest::newRow("digit before minus") << br << "|-12,50" << QChar(u'5') << 2 << "|-12,50" << false << true;
    QTest::newRow("digit before minus, selected") << br << "[-1]2,50" << QChar(u'5') << 2 << "5|2,50" << true << false;
    QTest::newRow("digit at caret 0 of positive") << br << "|12" << QChar(u'5') << 2 << "5|12" << true << false;
    // Refused keys
    QTest::newRow("letter") << br << "12|" << QChar(u'a') << 2 << "12|" << false << true;
    QTest::newRow("blank") << br << "12|" << QChar(u' ') << 2 << "12|" << false << true;
    QTest::newRow("enter") << br << "12|" << QChar(13) << 2 << "12|" << false << true;
    QTest::newRow("digit over whole text") << br << "[12,50]" << QChar(u'7') << 2 << "7|" << true << false;
}

void TestNumEditLogic::keys()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, before);
    QFETCH(QChar, key);
    QFETCH(int, decimals);
    QFETCH(QString, after);
    QFETCH(bool, accepted);
    QFETCH(bool, beep);

    const KeyOutcome outcome = pressKey(box(before), key, decimals, locale);
    QCOMPARE(picture(outcome.state), after);
    QCOMPARE(outcome.accepted, accepted);
    QCOMPARE(outcome.beep, beep);
}

void TestNumEditLogic::cancelledKeySkipsLaterSteps()
{
    // A key the owner cancelled before the box's rules must not toggle the sign or move the caret.
    KeyStep step{box(QStringLiteral("12,5|0")), QChar(), false};
    // The null QChar in the step stands for the cancelled key. The three steps get the same object
    // in turn, so one comparison at the end covers what they did to it together.
    ToggleSign(step, kBrazil);
    HandleDecimalKey(step, 2, kBrazil);
    LimitDecimals(step, 2, kBrazil);
    QCOMPARE(picture(step.state), QStringLiteral("12,5|0"));
    QVERIFY(!step.beep);
}

void TestNumEditLogic::displayPosition_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("expected");

    QTest::newRow("left") << int(TextAlignment::Left) << 0 << 100 << 2;
    // 100 - 30 - 2 is 68; the expected x is one less.
    QTest::newRow("right") << int(TextAlignment::Right) << 0 << 100 << 67;
    QTest::newRow("centre") << int(TextAlignment::Center) << 0 << 100 << 35;
    QTest::newRow("centre odd") << int(TextAlignment::Center) << 0 << 101 << 35;
    // (-51 + 10 - 30) / 2 is -35.5 and is cut to -35; rounding down would give -36.
    QTest::newRow("centre truncates toward zero") << int(TextAlignment::Center) << -51 << 10 << -35;
}

void TestNumEditLogic::displayPosition()
{
    QFETCH(int, alignment);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, expected);
    QCOMPARE(displayTextX(TextAlignment(alignment), left, right, 30, 2), expected);
}

QTEST_APPLESS_MAIN(TestNumEditLogic)
#include "tst_numeditlogic.moc"
