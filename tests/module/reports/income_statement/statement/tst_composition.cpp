// The text a figure is named by, the exact sums the lists are checked with, and the JSON a list is
// written as. No database.
#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/outputs/compositionjson.h"
#include "module/reports/income_statement/statement/exactdecimal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace module::reports::income_statement;

// Tests three pieces that need no database: the text form that names a report figure, exact
// decimal sums with their display, and the JSON written for a list. Qt Test runs the private
// slots, and each slot whose name ends in _data fills the table its namesake then reads row by row
// with QFETCH. The target tests go from text to target and back, the sum tests compare digit texts
// instead of doubles, and the JSON test starts from a target parsed out of such a text. The cases
// share no state, so they may run in any order.
class tst_Composition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Good texts read as the target they name and are written back in one canonical form, which
    // reads as the same target; bad ones read as nothing.
    void targetText_data()
    {
        QTest::addColumn<QString>("text");
        // An empty canonical text marks a row that must be refused, so good and bad texts can
        // share one table and one test body.
        QTest::addColumn<QString>("canonical"); // empty: not a target

        QTest::newRow("a line") << "RECEITAS_VENDAS" << "RECEITAS_VENDAS";
        QTest::newRow("a result line, lower case") << "lucro_liquido" << "LUCRO_LIQUIDO";
        QTest::newRow("the percentage, third column") << "PERC_SOBRE_FATURAMENTO@3" << "PERC_SOBRE_FATURAMENTO@3";
        QTest::newRow("a group of a family") << "GRUPO:3/12:COMPRA_VALOR" << "GRUPO:3/12:COMPRA_VALOR";
        // Keywords and measures come back in capitals and leading zeros are dropped from codes, so
        // 007 returns as 7. The column after @ is stricter: CMV@01 further down is refused instead
        // of being read as column 1.
        QTest::newRow("a group alone, leading zeros") << "grupo:007:venda_peso@12" << "GRUPO:7:VENDA_PESO@12";
        QTest::newRow("the titles without group") << "GRUPO:avulsos:VENDA_VALOR" << "GRUPO:AVULSOS:VENDA_VALOR";
        // Both ends of the accepted code range: 0 is a real group code, and 2147483647 is 2^31 -
        // 1. One more, 2147483648, is among the refused rows below.
        QTest::newRow("group code 0 and the largest") << "GRUPO:0/2147483647:PESO_ESTOQUE_FINAL"
                                                      << "GRUPO:0/2147483647:PESO_ESTOQUE_FINAL";
        QTest::newRow("a nameless group's row without name") << "grupo:3/12/semnome:COMPRA_VALOR"
                                                             << "GRUPO:3/12/SEMNOME:COMPRA_VALOR";
        QTest::newRow("a nameless group's loose titles, a column") << "GRUPO:3/12/AVULSOS:VENDA_VALOR@2"
                                                                   << "GRUPO:3/12/AVULSOS:VENDA_VALOR@2";
        QTest::newRow("an account") << "CONTA:101" << "CONTA:101";
        QTest::newRow("an account and cost object, a column") << "conta:0101:2@1" << "CONTA:101:2@1";

        QTest::newRow("empty") << "" << "";
        QTest::newRow("an unknown line") << "VENDAS" << "";
        QTest::newRow("a note's empty field") << ":" << "";
        QTest::newRow("a group measure as a line") << "VENDA_VALOR" << "";
        QTest::newRow("a line as a group measure") << "GRUPO:1/1:CMV" << "";
        QTest::newRow("a group without measure") << "GRUPO:1/1" << "";
        QTest::newRow("a group with an empty family") << "GRUPO:/1:VENDA_VALOR" << "";
        QTest::newRow("a group with two slashes") << "GRUPO:1/2/3:VENDA_VALOR" << "";
        // The third part qualifies a row inside a group of a family, so it needs both codes before
        // it. With only 12/SEMNOME the second part would have to be a group code, and it is not a
        // number.
        QTest::newRow("a row of a group without its family") << "GRUPO:12/SEMNOME:VENDA_VALOR" << "";
        QTest::newRow("an unknown row of a group") << "GRUPO:3/12/OUTRO:VENDA_VALOR" << "";
        QTest::newRow("a row qualifier, four parts") << "GRUPO:3/12/AVULSOS/SEMNOME:VENDA_VALOR" << "";
        QTest::newRow("a negative group") << "GRUPO:-1:VENDA_VALOR" << "";
        QTest::newRow("a group beyond the integer range") << "GRUPO:2147483648:VENDA_VALOR" << "";
        QTest::newRow("a group of text") << "GRUPO:x:VENDA_VALOR" << "";
        QTest::newRow("an account without code") << "CONTA:" << "";
        QTest::newRow("an account with blanks") << "CONTA: 101" << "";
        QTest::newRow("an account, object and more") << "CONTA:101:1:1" << "";
        QTest::newRow("column 0") << "CMV@0" << "";
        QTest::newRow("a leading zero column") << "CMV@01" << "";
        QTest::newRow("an empty column") << "CMV@" << "";
        QTest::newRow("two columns") << "CMV@1@2" << "";
        QTest::newRow("a negative column") << "CMV@-1" << "";
        QTest::newRow("a line with a trailing blank") << "CMV " << "";
        QTest::newRow("an unknown kind") << "CENTRO:1" << "";
        // These are Unicode decimal digits, which a general digit test such as QChar::isDigit
        // accepts. A code may be written in 0 to 9 only.
        QTest::newRow("digits of another script") << QString::fromUtf8("CONTA:١٠١") << "";
        QTest::newRow("a dotless i folds to no I") << QString::fromUtf8("lucro_lıquıdo") << "";
        QTest::newRow("a long s folds to no S") << QString::fromUtf8("receitaſ_vendaſ") << "";
        QTest::newRow("a keyword with a dotless i") << QString::fromUtf8("GRUPO:avulsoſ:VENDA_VALOR") << "";
    }
    void targetText()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        const std::optional<ExplainTarget> target = parseExplainTarget(text);
        if (canonical.isEmpty()) {
            // The conditional keeps the failure message from dereferencing an empty optional, in
            // case the macro builds the message even when the check passes.
            QVERIFY2(!target, qPrintable(target ? explainTargetText(*target) : QString()));
            return;
        }
        QVERIFY(target);
        QCOMPARE(explainTargetText(*target), canonical);
        // Reading the canonical text again catches a writer that drops or alters a part. The
        // comparison of whole targets also covers parts that the text comparison alone would not
        // show to be read back correctly.
        const std::optional<ExplainTarget> again = parseExplainTarget(canonical);
        QVERIFY(again);
        QVERIFY(*again == *target);
    }

    // The parts a text sets, so the preview can build the same target from a row.
    void targetParts()
    {
        const auto group = parseExplainTarget(QStringLiteral("GRUPO:3/12:COMPRA_VALOR@2"));
        QVERIFY(group);
        QCOMPARE(group->kind, ExplainTarget::Kind::FamilyGroup);
        // QCOMPARE wants the same type on both sides, hence the explicit optional. Family is
        // optional because a group can be named alone, as in GRUPO:7.
        QCOMPARE(group->family, std::optional<qint64>(3));
        QCOMPARE(group->group, 12);
        QCOMPARE(group->field, QStringLiteral("COMPRA_VALOR"));
        QCOMPARE(group->column, 2);
        QVERIFY(!group->ungrouped);
        const auto loose = parseExplainTarget(QStringLiteral("GRUPO:AVULSOS:VENDA_VALOR"));
        // AVULSOS takes the place of the group code, so the flag is what tells these titles from a
        // numbered group, and the family stays unset.
        QVERIFY(loose && loose->ungrouped && !loose->family);
        const auto expense = parseExplainTarget(QStringLiteral("CONTA:101:2"));
        QVERIFY(expense);
        QCOMPARE(expense->kind, ExplainTarget::Kind::Expense);
        QCOMPARE(expense->account, QStringLiteral("101"));
        QCOMPARE(expense->costObject, std::optional<qint64>(2));
        // every line with an amount is a target, the note under the expense total is not
        QCOMPARE(explainLineFields().size(), 23);
        QVERIFY(!explainLineFields().contains(QString()));
    }

    // Sums of decimal texts, exact where binary fractions are not: many small ones, amounts
    // beyond a double's digits, scales that differ, signs.
    void exactSums_data()
    {
        QTest::addColumn<QStringList>("values");   // "-x" subtracts x
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("equalTo");      // another text of the same amount

        QStringList tenths;
        for (int i = 0; i < 10; ++i)
            tenths << QStringLiteral("0.1");
        QTest::newRow("ten tenths") << tenths << "1.0" << "1";
        QTest::newRow("beyond a double's digits") << QStringList{"12345678901234567.89", "0.01", "0.000000000000000001"}
                                                  << "12345678901234567.900000000000000001" << "12345678901234567.900000000000000001";
        QTest::newRow("scales that grow") << QStringList{"1", "0.5", "0.25", "0.125"} << "1.875" << "1.87500";
        // The zero keeps the 22 decimals of its terms: the sum's text has the scale of the finest
        // term, even when all digits cancel out.
        QTest::newRow("to zero") << QStringList{"2069090.8499999999999988998214", "--2069090.8499999999999988998214"}
                                 << "0.0000000000000000000000" << "0";
        QTest::newRow("negative") << QStringList{"-250.00", "100"} << "-150.00" << "-150";
        QTest::newRow("nulls add nothing") << QStringList{"", "3.5", ""} << "3.5" << "3.50";
        QTest::newRow("nothing") << QStringList{} << "0" << "0.000";
        // 18 digits are read directly, 19 and spaces around the text by the general reading
        // terms of 10^36 on the finest scale: machine arithmetic alone would overflow
        QStringList huge{QStringLiteral("0.000000000000000001")};
        // Each term is 10^18 - 1, so 200 of them make 2 x 10^20 - 200, which is
        // 199999999999999999800. Counted in units of the first term's 18th decimal, that is about
        // 2 x 10^38, more than the 1.7 x 10^38 a signed 128-bit integer can hold.
        for (int i = 0; i < 200; ++i)
            huge << QStringLiteral("999999999999999999");
        QTest::newRow("two hundred terms of 36 digits") << huge << "199999999999999999800.000000000000000001"
                                                        << "199999999999999999800.000000000000000001";
        // The list still holds the earlier 201 terms, so this row adds everything and then
        // subtracts the large ones, leaving only the tiny first term. The row before keeps its own
        // copy of the shorter list.
        for (int i = 0; i < 200; ++i)
            huge << QStringLiteral("--999999999999999999");
        QTest::newRow("and taken away again") << huge << "0.000000000000000001" << "0.000000000000000001";
        // The whole parts give 10^18 - 1 + 1 + 10^18 + 7 and the two halves add 1, so the result
        // ends in 8. The two decimals come from -0.00, which adds no amount but still sets the
        // scale.
        QTest::newRow("18 and 19 digits, signs, spaces")
            << QStringList{"999999999999999999", "+1", " 0.5 ", "-0.00", "1000000000000000000.0", ".5", "7."}
            << "2000000000000000008.00" << "2000000000000000008";
    }
    void exactSums()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, sum);
        QFETCH(QString, equalTo);
        DecimalSum s;
        for (const QString &v : values) {
            // Only a double dash means subtraction: "--5" subtracts 5, while "-250.00" is added as
            // a negative number. An empty entry becomes a null value, since an empty text is
            // refused by add, as checked below.
            if (v.startsWith(QStringLiteral("--")))
                QVERIFY(s.subtract(v.mid(2)));
            else
                QVERIFY(s.add(v.isEmpty() ? QVariant() : QVariant(v)));
        }
        QCOMPARE(s.text(), sum);
        QVERIFY(s.equals(equalTo));
        // One more digit always changes the amount here: 1 becomes 11 and 1.87500 becomes
        // 1.875001. This shows that equals looks at every digit and allows no tolerance.
        QVERIFY(!s.equals(QString(equalTo + u'1')));
        QVERIFY(!s.add(QStringLiteral("1e3")));
        QVERIFY(!s.add(QStringLiteral("NaN")));
        for (const char *noNumber : {"", "-", ".", "1.2.3", "12a", "1 2"})
            QVERIFY2(!s.add(QString::fromLatin1(noNumber)), noNumber);
        QCOMPARE(s.text(), sum); // a text that is no number adds nothing
    }

    // An amount as a message quotes it: to the cent, half away from zero on the exact digits,
    // thousands grouped in the locale's separators; or exactly, digits kept.
    void amountsForAMessage_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("a sum of 30 digits") << QVariant("1794678.3799999999999990684238") << 2 << "1.794.678,38";
        QTest::newRow("a negative half cent, away from zero") << QVariant("-3576808.495") << 2 << "-3.576.808,50";
        // An amount that rounds to zero loses its minus sign, so a message never shows -0,00. At
        // exactly half a cent, in the next row, it rounds away from zero and keeps the sign.
        QTest::newRow("below half a cent, negative") << QVariant("-0.004999") << 2 << "0,00";
        QTest::newRow("half a cent, negative") << QVariant("-0.005") << 2 << "-0,01";
        QTest::newRow("beyond a double's digits") << QVariant("12345678901234567.895") << 2 << "12.345.678.901.234.567,90";
        QTest::newRow("fewer decimals") << QVariant("8.5") << 2 << "8,50";
        QTest::newRow("a whole number") << QVariant("1000") << 2 << "1.000,00";
        QTest::newRow("null") << QVariant() << 2 << "0,00";
        // A negative number of places means no rounding: the trailing zero stays, and only the
        // whole part is grouped.
        QTest::newRow("exact, digits kept") << QVariant("-1234.5670") << -1 << "-1.234,5670";
        QTest::newRow("exact, a whole number") << QVariant("999") << -1 << "999";
        QTest::newRow("no number, as it stands") << QVariant("NaN") << 2 << "NaN";
    }
    void amountsForAMessage()
    {
        QFETCH(QVariant, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        // The locale is passed explicitly, so the expected separators do not depend on the
        // machine's settings.
        QCOMPARE(decimalDisplay(value, places, QLocale(QLocale::Portuguese, QLocale::Brazil)), text);
    }

    // A list as JSON: the keys, numbers as the exact text they came as, dates, nulls; rows as
    // arrays in the order of the columns.
    void json()
    {
        Composition c;
        c.target = *parseExplainTarget(QStringLiteral("GRUPO:1/1:VENDA_VALOR@2"));
        c.title = QString::fromUtf8("Vendas \"a\" ç");
        c.columns = {QStringLiteral("DATA"), QStringLiteral("CLIENTE"), QStringLiteral("VALOR_PARTE")};
        c.captions = {QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Valor (parte)")};
        // The amount's declared type is double although its value is held as text. The type
        // describes a number, while the text keeps digits a double would lose.
        c.types = {QMetaType::fromType<QDate>(), QMetaType::fromType<QString>(), QMetaType::fromType<double>()};
        // The two parts add up to exactly 942.12, because their last six decimals, 787681 and
        // 212319, complete each other to 1000000.
        c.rows = {{QDate(2026, 3, 1), QStringLiteral("Um"), QStringLiteral("942.1199999999999999787681")},
                  {QDate(2026, 3, 2), QVariant(), QStringLiteral("0.0000000000000000212319")}};
        c.amountColumn = 2;
        c.total = QStringLiteral("942.12");
        const QByteArray json = compositionToJson(c);
        // The digits are looked for in the raw bytes, because QJsonDocument reads such a number as
        // a double and would hide a loss of precision.
        QVERIFY2(json.contains("942.1199999999999999787681"), json.constData());
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o.value("target").toString(), QStringLiteral("GRUPO:1/1:VENDA_VALOR@2"));
        QCOMPARE(o.value("title").toString(), c.title);
        QCOMPARE(o.value("total").toDouble(), 942.12);
        // The composition holds the amount column as an index from 0, and the JSON gives that
        // column's name instead.
        QCOMPARE(o.value("amount").toString(), QStringLiteral("VALOR_PARTE"));
        QCOMPARE(o.value("columns").toArray().size(), 3);
        QCOMPARE(o.value("captions").toArray().at(2).toString(), QStringLiteral("Valor (parte)"));
        const QJsonArray rows = o.value("rows").toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toArray().at(0).toString(), QStringLiteral("2026-03-01"));
        QVERIFY(rows.at(1).toArray().at(1).isNull());

        // no rows, no amount column
        Composition empty;
        empty.total = QStringLiteral("0");
        const QJsonObject e = QJsonDocument::fromJson(compositionToJson(empty), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(e.value("amount").isNull());
        QCOMPARE(e.value("rows").toArray().size(), 0);
        QCOMPARE(e.value("total").toDouble(), 0.0);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// the definition for the test to link.
QTEST_MAIN(tst_Composition)
#include "tst_composition.moc"
