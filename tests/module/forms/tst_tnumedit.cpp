/*
 * Exercises a numeric edit box: turning values into text and back, filtering keys, checking the
 * range when focus leaves, and painting the number while unfocused. Tests that move the focus
 * build a Fixture, whose plain editor holds it first, so that entering and leaving the box are
 * real focus changes that its counters record. The painting tests render a box that was never
 * shown and measure which columns hold ink. Expected texts rely on the Brazilian locale set once
 * at the start, with a comma for decimals and dots between thousands.
 */
#include "module/forms/tnumedit.h"

#include "platform/app/moduleapplication.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using module::forms::TNumEdit;

namespace {

// A window with the box and a plain editor to move the focus to.
struct Fixture
{
    // Both editors are children of the window, which deletes them; the pointers below own nothing.
    QWidget window;
    TNumEdit *box = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    int enters = 0;
    int exits = 0;
    int outOfRange = 0;

    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->setObjectName(QStringLiteral("NumEdit1"));
        box->OnEnter = [this](QObject *) { ++enters; };
        box->OnExit = [this](QObject *) { ++exits; };
        window.resize(200, 80);
    }

    // Gives the plain editor the focus before the window appears, so the box is not entered by the
    // showing itself. Returns false if the window does not become active in time; callers must
    // check it, because hasFocus() needs an active window.
    bool show()
    {
        other->setFocus();
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Columns that hold dark (text) pixels, the frame left out.
std::pair<int, int> inkColumns(const QImage &image)
{
    // Starting values for an image without ink: first stays at the width and last at -1, so a
    // caller can tell by last being below first.
    int first = image.width();
    int last = -1;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

class TestTNumEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void valueWritesEditForm();
    void placeholderTextReadsZero();
    void focusEntryRewritesAndSelectsAll();
    void rangeCheckOnExit_data();
    void rangeCheckOnExit();
    void outOfRangeBeepsWithoutHandler();
    void typingRunsTheKeyRules();
    void firstClickSelectsAll();
    void keyDownHandlerCanSwallow();
    void windowShortcutWinsOverUndo();
    void unfocusedDisplayText();
    void unfocusedPaintingFollowsAlignment_data();
    void unfocusedPaintingFollowsAlignment();
    void separatorsArePainted();
};

void TestTNumEdit::initTestCase()
{
    // Has to run before a box formats or reads a number, since QLocale objects made by default
    // take this locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestTNumEdit::valueWritesEditForm()
{
    TNumEdit box;
    box.setDecimals(0);
    box.setValue(3);
    QCOMPARE(box.text(), QStringLiteral("3"));
    // With no decimals the half is rounded up, and the rounded number is what the text keeps.
    box.setValue(1234.5);
    QCOMPARE(box.text(), QStringLiteral("1235"));
    // Changing the decimals rewrites the text from its present content: 1235 becomes 1235,00, and
    // the lost half does not return.
    box.setDecimals(2);
    QCOMPARE(box.text(), QStringLiteral("1235,00"));
    // Dots between thousands are accepted on reading, although the box writes its edit text
    // without them.
    box.setText(QStringLiteral("1.234,5"));
    QCOMPARE(double(box.Value()), 1234.5);
}

void TestTNumEdit::placeholderTextReadsZero()
{
    TNumEdit box;
    box.setObjectName(QStringLiteral("NumEdit1"));
    // A text equal to the object name counts as a placeholder and reads 0, not the 1 its digit
    // would give.
    box.setText(QStringLiteral("NumEdit1"));
    QCOMPARE(double(box.Value()), 0.0);
    // This differs from the object name, so its digits are read. Getting 12 rather than 2 shows
    // that the name is matched whole, not cut off the front.
    box.setText(QStringLiteral("NumEdit12"));
    QCOMPARE(double(box.Value()), 12.0);
}

void TestTNumEdit::focusEntryRewritesAndSelectsAll()
{
    Fixture f;
    f.box->setText(QStringLiteral("1234,5"));
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    QVERIFY(f.box->hasFocus());
    // Entry pads the text to the two default decimals but adds no dot between thousands, which
    // appears only in the unfocused display.
    QCOMPARE(f.box->text(), QStringLiteral("1234,50"));
    QCOMPARE(f.box->selectedText(), QStringLiteral("1234,50"));
    QCOMPARE(f.enters, 1);

    // No limits were set, so the range check lets the focus go and OnExit runs once.
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.exits, 1);
    QCOMPARE(f.box->text(), QStringLiteral("1234,50"));
}

void TestTNumEdit::rangeCheckOnExit_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inRange");

    QTest::newRow("above") << 1.0 << 10.0 << "11" << false;
    QTest::newRow("below") << 1.0 << 10.0 << "0,5" << false;
    // The limits belong to the range: 10 passes against a maximum of 10.
    QTest::newRow("inside") << 1.0 << 10.0 << "10" << true;
    // Both limits at zero mean no check at all, so -99 passes.
    QTest::newRow("no range") << 0.0 << 0.0 << "-99" << true;
    // One non-zero limit is enough to turn the check on. With 5 as minimum and 0 as maximum no
    // number fits, and 5 fails for being above 0.
    QTest::newRow("empty range") << 5.0 << 0.0 << "5" << false;
}

void TestTNumEdit::rangeCheckOnExit()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, typed);
    QFETCH(bool, inRange);

    Fixture f;
    QObject *reported = nullptr;
    f.box->OnOutOfRange = [&](QObject *sender) { ++f.outOfRange; reported = sender; };
    f.box->setMinValue(minValue);
    f.box->setMaxValue(maxValue);
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    // Set after the box has the focus, because entry would rewrite "11" as "11,00" and the
    // comparison with the typed text below would fail.
    f.box->setText(typed);

    f.other->setFocus(Qt::TabFocusReason);
    // A value out of range keeps the focus in the box, calls OnOutOfRange once and holds back
    // OnExit; a value in range does the reverse.
    QCOMPARE(f.box->hasFocus(), !inRange);
    QCOMPARE(f.exits, inRange ? 1 : 0);
    QCOMPARE(f.outOfRange, inRange ? 0 : 1);
    QCOMPARE(f.box->text(), typed);
    if (!inRange) {
        QCOMPARE(reported, f.box);
        // The rejected text is left fully selected, so the next key typed replaces it.
        QCOMPARE(f.box->selectedText(), typed);
        QCOMPARE(f.enters, 1); // kept in, not entered again
    }
}

void TestTNumEdit::outOfRangeBeepsWithoutHandler()
{
    // OnOutOfRange stays unset here: the refusal to leave must not depend on a handler being
    // there.
    Fixture f;
    f.box->setMinValue(1);
    f.box->setMaxValue(10);
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    f.box->setText(QStringLiteral("11"));
    f.other->setFocus(Qt::TabFocusReason);
    QVERIFY(f.box->hasFocus());
    QCOMPARE(f.exits, 0);
}

void TestTNumEdit::typingRunsTheKeyRules()
{
    Fixture f;
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    // Entry selected the old content, so the first digit replaces it and the rest follow.
    QTest::keyClicks(f.box, QStringLiteral("12345"));
    QCOMPARE(f.box->text(), QStringLiteral("12345"));
    QTest::keyClick(f.box, Qt::Key_Home);
    QTest::keyClick(f.box, Qt::Key_Right);
    QTest::keyClick(f.box, Qt::Key_Right);
    // The cursor stands after "12". The period key writes the locale's comma there, and the three
    // digits behind it are cut to two decimals, so 12345 becomes 12,34.
    QTest::keyClick(f.box, Qt::Key_Period, Qt::NoModifier);
    QCOMPARE(f.box->text(), QStringLiteral("12,34"));
    QCOMPARE(f.box->cursorPosition(), 3);

    // The sign goes to the front wherever the cursor is, and the cursor moves from 3 to 4 to stay
    // behind the comma.
    QTest::keyClick(f.box, Qt::Key_Minus);
    QCOMPARE(f.box->text(), QStringLiteral("-12,34"));
    QCOMPARE(f.box->cursorPosition(), 4);

    QTest::keyClick(f.box, Qt::Key_End);
    // Two decimals are already there, so the 7 is refused; the letter and Return leave the text
    // alone as well.
    QTest::keyClick(f.box, Qt::Key_7);
    QTest::keyClick(f.box, Qt::Key_A);
    QTest::keyClick(f.box, Qt::Key_Return);
    QCOMPARE(f.box->text(), QStringLiteral("-12,34"));
    QTest::keyClick(f.box, Qt::Key_Backspace);
    QCOMPARE(f.box->text(), QStringLiteral("-12,3"));
}

void TestTNumEdit::firstClickSelectsAll()
{
    Fixture f;
    f.box->setValue(42);
    QVERIFY(f.show());
    // The click must find the box unfocused, or it would not count as an entry.
    QVERIFY(f.other->hasFocus());
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, f.box->height() / 2));
    QVERIFY(f.box->hasFocus());
    QCOMPARE(f.box->selectedText(), QStringLiteral("42,00"));
    // With the focus already in the box, a click acts as in a plain editor and drops the
    // selection.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, f.box->height() / 2));
    QVERIFY(f.box->selectedText().isEmpty());
}

void TestTNumEdit::keyDownHandlerCanSwallow()
{
    Fixture f;
    QList<int> seen;
    // The key comes by reference, and setting it to 0 cancels it. It is noted first, so the 5
    // appears in the list but not in the text.
    f.box->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) {
        seen << key;
        if (key == Qt::Key_5)
            key = 0;
    };
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.box, QStringLiteral("456"));
    QCOMPARE(f.box->text(), QStringLiteral("46"));
    QCOMPARE(seen, (QList<int>{Qt::Key_4, Qt::Key_5, Qt::Key_6}));
}

void TestTNumEdit::windowShortcutWinsOverUndo()
{
    Fixture f;
    auto *action = new QAction(&f.window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    action->setShortcutContext(Qt::WindowShortcut);
    f.window.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    QVERIFY(f.show());
    f.box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.box, QStringLiteral("7"));
    // A line edit would normally claim Ctrl+Z for its own undo. Here the window's action must fire
    // instead, and the 7 must survive, since an undo would have removed it.
    QTest::keyClick(f.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(triggered, 1);
    QCOMPARE(f.box->text(), QStringLiteral("7"));
}

void TestTNumEdit::unfocusedDisplayText()
{
    TNumEdit box;
    box.setText(QStringLiteral("1234,5"));
    QCOMPARE(box.displayText(), QStringLiteral("1.234,50"));
    // Turning the separator off drops the dot but keeps the padding to two decimals.
    box.setShowSeparator(false);
    QCOMPARE(box.displayText(), QStringLiteral("1234,50"));
    QCOMPARE(box.text(), QStringLiteral("1234,5")); // the display never rewrites the text
}

void TestTNumEdit::unfocusedPaintingFollowsAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("right") << int(TNumEdit::TextAlignment::Right);
    QTest::newRow("left") << int(TNumEdit::TextAlignment::Left);
    QTest::newRow("centre") << int(TNumEdit::TextAlignment::Center);
}

void TestTNumEdit::unfocusedPaintingFollowsAlignment()
{
    QFETCH(int, alignment);
    TNumEdit box;
    box.resize(240, 30);
    box.setAlignment(TNumEdit::TextAlignment(alignment));
    box.setValue(1234.5);
    // The box is never shown, so it has no focus and grab() renders the unfocused form.
    const auto [first, last] = inkColumns(box.grab().toImage());
    QVERIFY2(last > first, "nothing painted");
    const int leftGap = first;
    // Counts the columns right of the last ink. The scan skips 4 pixels at each edge, so with a
    // width of 240 last is at most 235 and this gap at least 4.
    const int rightGap = box.width() - 1 - last;
    switch (TNumEdit::TextAlignment(alignment)) {
    case TNumEdit::TextAlignment::Right:
        // The near gap may exceed the skipped 4 pixels by a little inner margin; the far gap of
        // over 100 shows the number really sits at one side.
        QVERIFY2(rightGap < 12 && leftGap > 100, qPrintable(QString::number(leftGap) + u' ' + QString::number(rightGap)));
        break;
    case TNumEdit::TextAlignment::Left:
        QVERIFY2(leftGap < 12 && rightGap > 100, qPrintable(QString::number(leftGap) + u' ' + QString::number(rightGap)));
        break;
    case TNumEdit::TextAlignment::Center:
        // A few pixels of slack cover rounding and the uneven space around the outer digits.
        QVERIFY2(std::abs(leftGap - rightGap) <= 3, qPrintable(QString::number(leftGap) + u' ' + QString::number(rightGap)));
        break;
    }
}

void TestTNumEdit::separatorsArePainted()
{
    TNumEdit box;
    box.resize(240, 30);
    box.setValue(1234567);
    const auto grouped = inkColumns(box.grab().toImage());
    box.setShowSeparator(false);
    const auto plain = inkColumns(box.grab().toImage());
    // Right aligned: the two dots of "1.234.567,00" widen the ink to the left.
    QCOMPARE(grouped.second, plain.second);
    QVERIFY(grouped.first < plain.first);
    // The native edit, which never groups, would paint the same as the plain form.
    QLineEdit native;
    native.resize(240, 30);
    native.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    native.setText(QStringLiteral("1.234.567,00"));
    // Ink widths are compared rather than positions, so a different inner margin in the native
    // editor does not matter.
    const auto nativeInk = inkColumns(native.grab().toImage());
    QCOMPARE(nativeInk.second - nativeInk.first, grouped.second - grouped.first);
}

QTEST_MAIN(TestTNumEdit)
#include "tst_tnumedit.moc"
