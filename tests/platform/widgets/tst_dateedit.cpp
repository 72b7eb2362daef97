/*
 * Checks a masked dd/mm/yyyy date field at two levels. The static parser runs against a table
 * pairing each text with whether it is accepted and the date it gives. The widget is then driven
 * in a shown window by simulated keys and focus changes, in one sequence where each stage starts
 * from the text and focus the one before left.
 */
#include "platform/app/moduleapplication.h"
#include "platform/widgets/dateedit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using platform::widgets::DateEdit;

class tst_DateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        // Nothing typed is accepted and gives an invalid date, so ok alone does not mean there is
        // a date.
        QTest::newRow("empty mask") << "__/__/____" << true << QDate();
        QTest::newRow("blank") << "" << true << QDate();
        QTest::newRow("a date") << "05/01/2026" << true << QDate(2026, 1, 5);
        QTest::newRow("leap day") << "29/02/2028" << true << QDate(2028, 2, 29);
        QTest::newRow("no such day") << "31/02/2026" << false << QDate();
        // Underscores are unfilled places of the mask: a year of 20__ is read as 2020, while the
        // three digits of 202_ are refused.
        QTest::newRow("two-digit year") << "05/01/20__" << true << QDate(2020, 1, 5);
        QTest::newRow("short forms through the mask") << "1_/3_/26__" << true << QDate(2026, 3, 1);
        QTest::newRow("half-typed year") << "05/01/202_" << false << QDate();
        QTest::newRow("month 13") << "01/13/2026" << false << QDate();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        QDate d;
        QCOMPARE(DateEdit::parse(text, &d), ok);
        // Refused rows do not check what parse leaves in d.
        if (ok)
            QCOMPARE(d, date);
    }

    void typingThroughTheMask()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new DateEdit;
        auto *other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(edit->isEmpty());
        QVERIFY(!edit->date().isValid());
        QCOMPARE(edit->displayText(), QString());

        edit->setFocus();
        // The cursor goes to the start of the mask, so the eight digits alone fill it.
        edit->home(false);
        QTest::keyClicks(edit, "15032026");
        QCOMPARE(edit->date(), QDate(2026, 3, 15));
        QCOMPARE(edit->displayText(), QStringLiteral("15/03/2026"));

        // The short forms typed with their slashes: read at once, shown in full once left.
        edit->clearDate();
        edit->home(false);
        QTest::keyClicks(edit, "1/3/26");
        QCOMPARE(edit->date(), QDate(2026, 3, 1));
        // The focus is still in the field: displayText() already gives the full form, while text()
        // is compared only after leaving.
        QCOMPARE(edit->displayText(), QStringLiteral("01/03/2026"));
        other->setFocus();
        QTRY_COMPARE(edit->text(), QStringLiteral("01/03/2026"));
        edit->setFocus();

        // A date that does not exist is refused on the way out and the focus comes back.
        QStringList failures;
        platform::app::ModuleApplication::instance().setFailureHandler(
            [&failures](QObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); });
        edit->setText("31/02/2026");
        other->setFocus();
        // QTRY runs the event loop while it polls, so a refusal delivered after setFocus() returns
        // is still seen.
        QTRY_COMPARE(failures.size(), 1);
        // The message says what to type.
        QVERIFY2(failures.first().contains(QString::fromUtf8("'31/02/2026' não é uma data válida; digite dd/mm/aaaa")),
                 qPrintable(failures.first()));
        QTRY_VERIFY(edit->hasFocus());
        platform::app::ModuleApplication::instance().setFailureHandler({});
    }
};

QTEST_MAIN(tst_DateEdit)
#include "tst_dateedit.moc"
