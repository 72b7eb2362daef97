// The search dialogs' comparisons over rows held in memory: the same nine comparisons, case
// options and LIKE wildcards as the statement they write for the server.
#include "module/search/searchcondition.h"

#include <QLocale>
#include <QTest>

using namespace module::search::condition;

// QtTest carries data columns as QVariant, so both enums must be known as metatypes for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(module::search::condition::CaseOption)
Q_DECLARE_METATYPE(module::search::condition::ColumnKind)

class TestRowCondition : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void matches_data()
    {
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<CaseOption>("caseOption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ColumnKind>("kind");
        // The same cell twice: shown is its text in the grid, value what the row holds. A number
        // can therefore be compared as "100,00" or as 100.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("match");
        const auto M = CaseOption::Maiusculas, N = CaseOption::Minusculas, I = CaseOption::Identico;
        const auto T = ColumnKind::Text, Num = ColumnKind::Number, D = ColumnKind::Date;
        const QVariant cerveja(QStringLiteral("Cerveja Lata"));
        QTest::newRow("contains, any case") << "Contendo" << M << "veja l" << T << "Cerveja Lata" << cerveja << true;
        QTest::newRow("starts with") << "Iniciado" << N << "CER" << T << "Cerveja Lata" << cerveja << true;
        QTest::newRow("ends with") << "Finalizado" << M << "lata" << T << "Cerveja Lata" << cerveja << true;
        // "cerveja" stands at the start, and only a match up to the end of the text counts.
        QTest::newRow("ends with is anchored") << "Finalizado" << M << "cerveja" << T << "Cerveja Lata" << cerveja
                                               << false;
        QTest::newRow("accented letters change case too") << "Contendo" << M << "ção" << T << "Operação"
                                                           << QVariant(QStringLiteral("Operação")) << true;
        // The pattern reads c, any character, r, v and so fits "Cerv".
        QTest::newRow("underscore is any one character") << "Iniciado" << M << "c_rv" << T << "Cerveja Lata" << cerveja
                                                         << true;
        // The percent sign spans "veja " between "cer" and "lata".
        QTest::newRow("percent inside the text") << "Contendo" << M << "cer%lata" << T << "Cerveja Lata" << cerveja
                                                 << true;
        QTest::newRow("identical keeps the case") << "Contendo" << I << "cerveja" << T << "Cerveja Lata" << cerveja
                                                  << false;
        QTest::newRow("blanks typed around are trimmed") << "=" << M << "  cerveja lata " << T << "Cerveja Lata"
                                                         << cerveja << true;
        QTest::newRow("empty text finds every value") << "Contendo" << M << "" << T << "x" << QVariant("x") << true;
        // The empty text of the row above finds any value, but a null QVariant has none to find.
        QTest::newRow("null is never found") << "Contendo" << M << "" << T << "" << QVariant() << false;
        // The dot groups thousands and the comma marks decimals, so the typed text is read as
        // 1234.5.
        QTest::newRow("number equal, typed with the decimal comma")
            << "=" << I << "1.234,50" << Num << "1234,5" << QVariant(QStringLiteral("1234.5")) << true;
        QTest::newRow("number greater, as numbers") << ">" << I << "99" << Num << "100,00"
                                                    << QVariant(QStringLiteral("100.00")) << true;
        // With a case option the texts are compared, and "100,00" sorts before "99"; the row above
        // compares 100 with 99.
        QTest::newRow("number greater, as text with a case option")
            << ">" << M << "99" << Num << "100,00" << QVariant(QStringLiteral("100.00")) << false;
        QTest::newRow("number not equal") << "<>" << I << "-5" << Num << "-5,00" << QVariant(QStringLiteral("-5.00"))
                                          << false;
        // The condition is still built for a word that can't be read as a number; it just matches
        // nothing.
        QTest::newRow("a word is no number") << "=" << I << "dez" << Num << "10" << QVariant(QStringLiteral("10"))
                                             << false;
        // 28 February comes before 1 March as a date, though as text "28/02/2026" would sort after
        // "01/03/2026".
        QTest::newRow("date up to a day") << "<=" << I << "01/03/2026" << D << "28/02/2026"
                                          << QVariant(QDate(2026, 2, 28)) << true;
        QTest::newRow("date after a day") << ">" << I << "01/03/2026" << D << "28/02/2026"
                                          << QVariant(QDate(2026, 2, 28)) << false;
    }
    void matches()
    {
        QFETCH(QString, comparison);
        QFETCH(CaseOption, caseOption);
        QFETCH(QString, typed);
        QFETCH(ColumnKind, kind);
        QFETCH(QString, shown);
        QFETCH(QVariant, value);
        QFETCH(bool, match);
        const std::optional<RowCondition> condition = rowCondition(caseOption, comparison, typed, kind);
        // Each comparison in the table is a known one, so a missing condition is a failure here
        // and must be ruled out before it is used.
        QVERIFY(condition);
        QCOMPARE(condition->matches(shown, value), match);
    }

    // A sign outside the known comparisons gives no condition at all, not one that matches
    // nothing.
    void unknownComparison() { QVERIFY(!rowCondition(CaseOption::Maiusculas, QStringLiteral("~"), QStringLiteral("a"))); }
};

// No widget is used, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestRowCondition)
#include "tst_rowcondition.moc"
