/*
 * Implements a number box that stores nothing but its text: Value parses it, setValue rewrites it.
 * A key passes OnKeyDown, then OnKeyPress, then processKey, and what remains is carried out by
 * QLineEdit. Entering reformats and selects the text; leaving checks the range and either fires
 * OnExit or takes the focus back. The m_entered flag ties the focus, hide and range steps
 * together, so a temporary loss of focus does not count as an exit. Unfocused, the box paints
 * displayText itself.
 */
#include "module/forms/tnumedit.h"

#include "platform/app/moduleapplication.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace module::forms {

using namespace numedit;

namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// Maps a key event to the character the box's rules work on; null means the key is not theirs and
// goes to QLineEdit as it is. The clipboard keys and Backspace are tested before the modifier
// check, which would otherwise drop Ctrl+C and its like.
QChar characterKey(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy))
        return kCopy;
    if (e->matches(QKeySequence::Paste))
        return kPaste;
    if (e->matches(QKeySequence::Cut))
        return kCut;
    if (e->key() == Qt::Key_Backspace)
        return kBackspace;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return kEnter;
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return {};
}

Qt::Alignment nativeAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::Right:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// Looks through the window's own actions and those of its descendants. Disabled actions and
// widget-only shortcuts are skipped, since neither should take a key away from the box.
bool windowHasShortcut(const QWidget *window, const QKeySequence &sequence)
{
    QList<QAction *> actions = window->actions();
    actions += window->findChildren<QAction *>();
    for (const QAction *action : std::as_const(actions)) {
        if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        if (action->shortcuts().contains(sequence))
            return true;
    }
    return false;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // QLineEdit starts left-aligned while m_alignment starts at Right, and setAlignment returns
    // early on an equal value, so the native side is set here directly.
    QLineEdit::setAlignment(nativeAlignment(m_alignment));
}

long double TNumEdit::Value() const
{
    // A box whose text is its own name is an untouched placeholder.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return StrToValue(text(), locale());
}

void TNumEdit::setValue(long double value)
{
    setText(editForm(value, m_decimals, locale()));
    selectAllWhenFocused();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // Reads the value before the text is rewritten with the new number of decimals. Out-of-range
    // counts are clamped: -3 becomes 0 and 300 becomes 255.
    const long double value = Value();
    m_decimals = qBound(0, decimals, 255);
    setValue(value);
}

void TNumEdit::setAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(nativeAlignment(alignment));
    selectAllWhenFocused();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == m_showSeparator)
        return;
    m_showSeparator = on;
    update();
}

bool TNumEdit::CheckRange() const
{
    // One zero bound is still a range: -5 and 0 accept -5 through 0, both ends included.
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const long double value = Value();
    return m_minValue <= value && value <= m_maxValue;
}

QString TNumEdit::displayText() const
{
    return displayForm(Value(), m_decimals, m_showSeparator, locale());
}

EditState TNumEdit::editState() const
{
    if (hasSelectedText())
        return {text(), int(selectionStart()), int(selectedText().size())};
    return {text(), cursorPosition(), 0};
}

void TNumEdit::setEditState(const EditState &state)
{
    // setText moves the cursor to the end and clears the undo history, so it is skipped for equal
    // text and the selection is restored after it.
    if (state.text != text())
        setText(state.text);
    if (state.selLength > 0)
        setSelection(state.selStart, state.selLength);
    else
        setCursorPosition(state.selStart);
}

QRect TNumEdit::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return area.marginsRemoved(textMargins());
}

bool TNumEdit::fitsInBox(const QString &candidate) const
{
    // The box never scrolls its text: typing stops when it is full.
    const int room = textArea().width() - 2 * kHorizontalMargin - 1;
    // An area 100 pixels wide leaves 100 - 4 - 1 = 95 for text: an advance of 95 fits, 96 does
    // not.
    return fontMetrics().horizontalAdvance(candidate) <= room;
}

void TNumEdit::selectAllWhenFocused()
{
    if (hasFocus())
        selectAll();
}

void TNumEdit::fire(const NotifyEvent &handler)
{
    if (handler)
        platform::app::guarded(this, [&] { handler(this); });
}

bool TNumEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The window's own shortcuts come before the box's editing keys (Ctrl+Z of a window menu
        // is the menu's, not undo).
        const auto *key = static_cast<QKeyEvent *>(e);
        if (windowHasShortcut(window(), QKeySequence(key->keyCombination()))) {
            e->ignore();
            // Stops here because QLineEdit would accept the override for its editing keys, and the
            // window's shortcut would then not run.
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    if (OnKeyDown) {
        int key = e->key();
        platform::app::guarded(this, [&] { OnKeyDown(this, key, e->modifiers()); });
        // Only 0 has an effect; another value written by the handler is dropped, and the event
        // goes on with its own key.
        if (key == 0) {
            e->accept();
            return;
        }
    }

    const QChar original = characterKey(e);
    if (original.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar key = original;
    if (OnKeyPress)
        platform::app::guarded(this, [&] { OnKeyPress(this, key); });

    const EditState before = editState();
    // A key nulled by OnKeyPress keeps this default step: unchanged text and no key left to type.
    KeyStep step{before, QChar(), false};
    if (!key.isNull())
        step = processKey(before, key, m_decimals, locale());
    // Applied before the key is carried out, because the insertion below works on the widget's
    // current cursor and selection.
    if (step.state != before)
        setEditState(step.state);
    if (step.beep)
        QApplication::beep();
    e->accept();
    if (step.cancelled())
        return;
    // Tries the key on a copy of the state first, so a character that would overflow the box never
    // reaches the text.
    if (step.key.isPrint() && !fitsInBox(typeIntoEdit(step.state, step.key).text))
        return;

    // An unchanged key can use the original event. A substituted one cannot, since the event still
    // holds the old key, so its action is called directly; a substituted Enter does nothing.
    if (step.key == original) {
        QLineEdit::keyPressEvent(e);
    } else if (step.key == kCopy) {
        copy();
    } else if (step.key == kPaste) {
        paste();
    } else if (step.key == kCut) {
        cut();
    } else if (step.key == kBackspace) {
        backspace();
    } else if (step.key != kEnter) {
        insert(QString(step.key));
    }
}

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    if (m_entered) {
        // Coming back from another window or a pop-up, or kept in after a failed range check.
        QLineEdit::focusInEvent(e);
        return;
    }
    m_entered = true;
    m_clickEntered = e->reason() == Qt::MouseFocusReason;
    // Replaces the text with its plain editing form before OnEnter runs, so the handler sees the
    // reformatted text.
    setText(editForm(Value(), m_decimals, locale()));
    QLineEdit::focusInEvent(e);
    fire(OnEnter);
    // Comes after OnEnter so that text set by the handler is selected too.
    selectAll();
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || !m_entered) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    m_entered = false;
    m_clickEntered = false;
    QLineEdit::focusOutEvent(e);
    // OnExit fires only for a value in range; a rejected one goes to OnOutOfRange or, without that
    // handler, a beep.
    if (CheckRange()) {
        update();
        fire(OnExit);
        return;
    }
    if (OnOutOfRange)
        fire(OnOutOfRange);
    else
        QApplication::beep();
    // The box never counted as left: no second entry handling when the focus comes back.
    m_entered = true;
    // With m_entered set again, focusInEvent takes its early return: the rejected text stays as
    // typed and OnEnter does not fire.
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void TNumEdit::hideEvent(QHideEvent *e)
{
    // A window closed with the focus in the box shows it again as a fresh entry; minimising
    // (a spontaneous hide) leaves the box entered.
    if (!e->spontaneous())
        m_entered = false;
    QLineEdit::hideEvent(e);
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    // The toolkit hands the focus over before the press arrives; the entry remembered whether it
    // was this click that brought the focus in.
    QLineEdit::mousePressEvent(e);
    // The base press handling has just placed the cursor and cleared any selection, so selecting
    // has to follow it.
    if (m_clickEntered && e->button() == Qt::LeftButton)
        selectAll();
    m_clickEntered = false;
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Draws only the panel; the native paint would show the raw edit text instead of the display
    // form.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect area = textArea();
    const QString shown = displayText();
    const QFontMetrics metrics = fontMetrics();
    // The right edge passed is one past the last pixel: left 2 and width 100 give 102, where
    // QRect::right() would give 101.
    const int x = displayTextX(m_alignment, area.left(), area.left() + area.width(),
                               metrics.horizontalAdvance(shown), kHorizontalMargin);
    const QRect line = area.adjusted(0, kVerticalMargin, 0, -kVerticalMargin);
    // Centres the line, rounding an odd gap up: height 19 with a 16-pixel font gives (19 - 16 + 1)
    // / 2 = 2.
    const int top = line.top() + (line.height() - metrics.height() + 1) / 2;

    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // drawText takes the baseline, hence the ascent added to the top.
    painter.drawText(x, top + metrics.ascent(), shown);
}

} // namespace module::forms
