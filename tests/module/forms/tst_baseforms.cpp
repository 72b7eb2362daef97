/*
 * Checks the behaviour shared by the module's base windows: toolbar look, Enter acting as Tab,
 * Escape acting as the close button, and placement on the screen. Most tests build a
 * ControlsWindow, a real base form filled with one control of each kind, send it keys or clicks,
 * and then read the focus, the counters the window keeps, or its position. Each test makes its own
 * window. Keyboard tests first wait until it is active, because focus is only dependable then.
 */
#include "module/forms/formlook.h"
#include "module/forms/keypreview.h"
#include "module/forms/placement.h"
#include "module/forms/tf_consult_form5.h"
#include "module/forms/tnumedit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace module::forms;

namespace {

// The parent owns the grid and the grid owns its model, so callers free nothing. Two rows by three
// columns make column 2 the last one, on which the wrapping case relies.
QTableView *makeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    auto *model = new QStandardItemModel(2, 3, grid);
    grid->setModel(model);
    return grid;
}

// A window of each kind of control, in tab order.
template<typename Base>
class ControlsWindow : public Base
{
public:
    // The controls already exist here: their member initialisers run after Base is built and
    // before this body. The object names set below are what the data rows use to find a control.
    ControlsWindow()
    {
        auto *layout = new QVBoxLayout(this->clientArea());
        edit1->setObjectName(QStringLiteral("edit1"));
        memo->setObjectName(QStringLiteral("memo"));
        number->setObjectName(QStringLiteral("number"));
        edit2->setObjectName(QStringLiteral("edit2"));
        // Marks this grid as one whose cells take Enter themselves; the otherwise identical plain
        // grid shows the difference.
        rich->setProperty(kRichGridCellsProperty, true);
        for (QWidget *w : {static_cast<QWidget *>(edit1), static_cast<QWidget *>(memo), static_cast<QWidget *>(grid),
                           static_cast<QWidget *>(rich), static_cast<QWidget *>(number), static_cast<QWidget *>(edit2)})
            layout->addWidget(w);
        this->resize(400, 600);
        QObject::connect(edit1, &QLineEdit::returnPressed, [this] { ++returnsSeen; });
    }

    // Counts each request to close before deciding on it, so a test can tell a refused close from
    // one that never arrived. The base method, which closes the window, runs only while closes is
    // true.
    void B_SairClick(QObject *Sender) override
    {
        ++closeClicks;
        closeSender = Sender;
        if (closes)
            Base::B_SairClick(Sender);
    }

    // Declaration order is creation order, and Qt's default tab order follows it. Moving a member
    // changes where Enter leads, for example from number to edit2.
    QLineEdit *edit1 = new QLineEdit(this->clientArea());
    QPlainTextEdit *memo = new QPlainTextEdit(this->clientArea());
    QTableView *grid = makeGrid(this->clientArea(), "grid");
    QTableView *rich = makeGrid(this->clientArea(), "rich");
    TNumEdit *number = new TNumEdit(this->clientArea());
    QLineEdit *edit2 = new QLineEdit(this->clientArea());
    // Counts Enter presses that reached edit1. It has to stay 0, since the window turns the key
    // into a focus move first.
    int returnsSeen = 0;
    int closeClicks = 0;
    QObject *closeSender = nullptr;
    bool closes = true;
};

using SingleWindow = ControlsWindow<TF_Single_Form5>;

} // namespace

class TestBaseForms : public QObject
{
    Q_OBJECT
private slots:
    void look();
    void enterAsTab_data();
    void enterAsTab();
    void enterWithNoFocusedControl();
    void otherKeysPassUnchanged();
    void escClosesWhereverFocusIs_data();
    void escClosesWhereverFocusIs();
    void escHonoursReboundCloseButton();
    void localizaEndsTheEdit();
    void centredOn_data();
    void centredOn();
    void opensOverTheWindowItCameFrom_data();
    void opensOverTheWindowItCameFrom();
};

void TestBaseForms::look()
{
    TF_Consult_Form5 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("F_Consult_Form5"));
    QCOMPARE(form.Panel_ToolBar->height(), kToolbarStripHeight);
    QCOMPARE(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    QCOMPARE(form.B_Sair->size(), kToolbarButtonSize);
    QVERIFY(form.B_Sair->font().bold());
    QCOMPARE(form.B_Sair->palette().color(QPalette::ButtonText), QColor(0, 0, 0x80));
    // Each toolbar button shows its action's glyph above the caption, the same glyph for the
    // same action in every window, and room for both.
    for (QToolButton *button : {form.B_Sair, form.B_Localiza, form.b_detalhe, form.b_imprime, form.b_grafico}) {
        QVERIFY2(!button->icon().pixmap(kGlyphSize).isNull(), qPrintable(button->objectName()));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(button->height() >= kGlyphSize + button->fontMetrics().height() + 4);
    }
    // Compared as images because two icons can be separate objects with the same picture.
    QCOMPARE(form.b_imprime->icon().pixmap(kGlyphSize).toImage(),
             actionIcon(QStringLiteral("B_Imprime")).pixmap(kGlyphSize).toImage());
    QVERIFY(form.B_Sair->icon().pixmap(kGlyphSize).toImage() != form.b_imprime->icon().pixmap(kGlyphSize).toImage());
    // Without an icon theme on the desktop the bundled glyphs stand in.
    const QString theme = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    // With no search path and a theme name that is not installed, nothing can come from the
    // desktop.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QStringLiteral("nenhum"));
    // The result is kept and checked only after the theme is restored, because a failing QVERIFY
    // returns at once and would leave the remaining tests without icons.
    const bool bundled = !actionIcon(QStringLiteral("B_OK")).pixmap(kGlyphSize).isNull();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
    QVERIFY(bundled);
    QCOMPARE(form.B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
    QCOMPARE(form.b_grafico->text(), QStringLiteral("&Gráfico"));
    // The toolbar's order: close button first, the divider, then the query buttons.
    QList<QWidget *> order;
    // Actions without a widget and the separator panel are left out, so only the order of the
    // buttons and the divider is compared.
    for (QAction *a : form.ToolBar1->actions())
        if (QWidget *w = form.ToolBar1->widgetForAction(a); w && w != form.Panel_Separator_1)
            order << w;
    QCOMPARE(order, (QList<QWidget *>{form.B_Sair, form.ToolButton1, form.B_Localiza, form.b_detalhe,
                                      form.b_imprime, form.b_grafico}));
    // isVisible is true only for a widget whose window is shown, so the visibility checks have to
    // come after this. b_grafico is in the toolbar but stays hidden.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.B_Localiza->isVisible());
    QVERIFY(!form.b_grafico->isVisible());
    QCOMPARE(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    // A shortcut works only while its action belongs to a widget, so having the key set on Sair1
    // would not be enough.
    QVERIFY(form.actions().contains(form.Sair1));
}

// A column of -1 marks a control that is not a grid; the test then skips the cell checks.
void TestBaseForms::enterAsTab_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("columnAfter");

    QTest::newRow("single-line editor moves on") << "edit1" << -1 << "memo" << -1;
    QTest::newRow("memo takes the line break") << "memo" << -1 << "memo" << -1;
    QTest::newRow("grid moves right") << "grid" << 1 << "grid" << 2;
    // From column 2, the last of three, the cell moves to column 0. The test also expects row 1
    // afterwards, so the wrap stays on the same row.
    QTest::newRow("grid wraps") << "grid" << 2 << "grid" << 0;
    QTest::newRow("rich grid cells take Enter") << "rich" << 1 << "rich" << 1;
    QTest::newRow("numeric box moves on") << "number" << -1 << "edit2" << -1;
}

void TestBaseForms::enterAsTab()
{
    QFETCH(QString, start);
    QFETCH(int, column);
    QFETCH(QString, focusAfter);
    QFETCH(int, columnAfter);

    SingleWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *control = form.findChild<QWidget *>(start);
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    // Row 1 is used so that a jump back to the first row would show up in the check below.
    if (auto *grid = qobject_cast<QTableView *>(control))
        grid->setCurrentIndex(grid->model()->index(1, column));

    QTest::keyClick(control, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    if (auto *grid = qobject_cast<QTableView *>(control)) {
        QCOMPARE(grid->currentIndex().column(), columnAfter);
        QCOMPARE(grid->currentIndex().row(), 1);
    }
    // Only the case that starts in the memo may add a line break, and exactly one. In the others
    // the key must leave no trace there.
    QCOMPARE(form.memo->toPlainText(), start == QLatin1String("memo") ? QStringLiteral("\n") : QString());
    QCOMPARE(form.returnsSeen, 0); // the key itself never reached the single-line editor
    QVERIFY(form.isVisible());
}

// With no control focused the key goes to the window itself. It must neither be lost nor crash,
// and some widget of this same window has to hold the focus afterwards.
void TestBaseForms::enterWithNoFocusedControl()
{
    SingleWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->window(), &form);
}

void TestBaseForms::otherKeysPassUnchanged()
{
    SingleWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edit1->setFocus();
    // Includes a space, so letters and the space bar are both seen to reach the editor without
    // moving the focus.
    QTest::keyClicks(form.edit1, QStringLiteral("ab c"));
    QCOMPARE(form.edit1->text(), QStringLiteral("ab c"));
    QVERIFY(form.edit1->hasFocus());
}

void TestBaseForms::escClosesWhereverFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("single-line editor") << "edit1";
    QTest::newRow("memo") << "memo";
    QTest::newRow("grid") << "grid";
    QTest::newRow("numeric box") << "number";
    // An empty name stands for no focused control; the key is then sent to the window.
    QTest::newRow("nothing") << "";
}

void TestBaseForms::escClosesWhereverFocusIs()
{
    QFETCH(QString, focus);
    SingleWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *target = &form;
    if (focus.isEmpty()) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    } else {
        target = form.findChild<QWidget *>(focus);
        target->setFocus();
    }
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    // Exactly one: a key handled both by the focused control's path and by the shortcut would
    // count twice.
    QCOMPARE(form.closeClicks, 1);
    // Code bound to the close button sees that button as sender even when the request came from
    // the keyboard.
    QCOMPARE(form.closeSender, form.B_Sair);
}

void TestBaseForms::escHonoursReboundCloseButton()
{
    SingleWindow form;
    form.closes = false; // a window whose close button first asks, and here is told no
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.memo->setFocus();
    QTest::keyClick(form.memo, Qt::Key_Escape);
    // Escape went through the window's own close handler, and that handler's refusal was
    // respected.
    QCOMPARE(form.closeClicks, 1);
    QVERIFY(form.isVisible());
}

void TestBaseForms::localizaEndsTheEdit()
{
    // Set before the form is built, since the expected text uses the Brazilian decimal comma.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ControlsWindow<TF_Consult_Form5> form;
    int exits = 0;
    form.number->OnExit = [&](QObject *) { ++exits; };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.number->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.number, QStringLiteral("7"));
    // A QToolButton does not take focus on a click by default, so the click alone would leave the
    // number in edit. The form has to end the edit, which fires OnExit once and formats "7" as
    // "7,00".
    QTest::mouseClick(form.B_Localiza, Qt::LeftButton);
    QCOMPARE(exits, 1);
    QVERIFY(!form.number->hasFocus());
    QCOMPARE(form.number->displayText(), QStringLiteral("7,00"));
}

// A window stands centred on the one it opens over, moved back inside the screen where it
// would stand out of it.
void TestBaseForms::centredOn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QPoint>("corner");
    const QRect screen(0, 0, 800, 600);
    // Horizontally 100 + (400 - 200) / 2 = 200, vertically 100 + (300 - 100) / 2 = 200; nothing
    // needs moving.
    QTest::newRow("centred") << QSize(200, 100) << QRect(100, 100, 400, 300) << QPoint(200, 200);
    // Centring gives x = 600 + (200 - 300) / 2 = 550, whose right side would reach 850. It is
    // pulled back to 800 - 300 = 500.
    QTest::newRow("over a window at the right edge") << QSize(300, 100) << QRect(600, 100, 200, 100) << QPoint(500, 100);
    QTest::newRow("over a window above the screen") << QSize(300, 200) << QRect(-100, -200, 300, 200) << QPoint(0, 0);
    // It cannot fit, so one edge has to win: the corner stays at 0, 0, which keeps the top left of
    // the window in view.
    QTest::newRow("larger than the screen") << QSize(900, 700) << QRect(100, 100, 400, 300) << QPoint(0, 0);
    QTest::newRow("over the whole screen") << QSize(400, 300) << screen << QPoint(200, 150);
}

void TestBaseForms::centredOn()
{
    QFETCH(QSize, size);
    QFETCH(QRect, over);
    QFETCH(QPoint, corner);
    // The qualified name is needed because the test method of the same name hides the function.
    // The rectangle must stay equal to the screen used in the data rows.
    QCOMPARE(module::forms::centredOn(size, over, QRect(0, 0, 800, 600)), corner);
}

// A window whose owner is hidden (the module's own main window) opens over the window the user
// was in, not at the corner of the hidden owner; without such a window, centred on the screen.
void TestBaseForms::opensOverTheWindowItCameFrom_data()
{
    QTest::addColumn<bool>("opener");
    QTest::newRow("over the active window") << true;
    QTest::newRow("no window open: centre of the screen") << false;
}

void TestBaseForms::opensOverTheWindowItCameFrom()
{
    QFETCH(bool, opener);
    // Declared before the window that becomes its child, so the window is destroyed first and
    // detaches itself. In the other order the owner would try to delete an object on the stack.
    QWidget hiddenOwner;
    QWidget user;
    user.resize(500, 300);
    if (opener) {
        user.show();
        user.move(250, 200);
        user.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&user));
    }
    SingleWindow window;
    // The flags are passed again because setParent with the parent alone clears them, which would
    // turn the window into a widget embedded in the hidden owner.
    window.setParent(&hiddenOwner, window.windowFlags());
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    // In the first case the target is about 500, 350, from a 500 by 300 window at 250, 200. Frames
    // are compared on both sides, and the check below allows 4 pixels in all for rounding.
    const QPoint expected = opener ? user.frameGeometry().center() : area.center();
    QVERIFY2((window.frameGeometry().center() - expected).manhattanLength() <= 4,
             qPrintable(QStringLiteral("at %1,%2, expected %3,%4")
                            .arg(window.frameGeometry().center().x()).arg(window.frameGeometry().center().y())
                            .arg(expected.x()).arg(expected.y())));
}

QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
