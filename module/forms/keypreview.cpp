/*
 * Filters key presses for a whole window and applies the Enter rule. KeyPreview sits on the
 * application object, turns a press into a character and passes it to the handler by reference;
 * what the handler leaves there decides whether the press goes on, is dropped or is replaced.
 * enterAsTab follows the same convention, so a handler can simply call it.
 */
#include "module/forms/keypreview.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace module::forms {

ControlKind classifyControl(const QWidget *control)
{
    if (!control)
        return ControlKind::Other;
    // Tested first, so a marked widget that is itself a table or text editor still counts as rich
    // grid cells.
    if (control->property(kRichGridCellsProperty).toBool())
        return ControlKind::RichGridCells;
    if (qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control))
        return ControlKind::MultiLineEditor;
    if (qobject_cast<const QTableView *>(control))
        return ControlKind::PlainGrid;
    return ControlKind::Other;
}

// With 4 columns, column 3 leads to (3 + 1) % 4 = 0, or to 1 when 0 is hidden. The last step comes
// back to the start, so a sole visible column returns itself; with no columns or all hidden, the
// argument comes back unchanged.
int nextGridColumn(const QTableView *grid, int column)
{
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int step = 1; step <= count; ++step) {
        const int candidate = (column + step) % count;
        if (!grid->isColumnHidden(candidate))
            return candidate;
    }
    return column;
}

void enterAsTab(QWidget *window, QChar &key, bool richGridTakesEnter, const std::function<void()> &focusNext)
{
    if (key != QChar(u'\r'))
        return;
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() != window)
        focused = nullptr;
    // A push button with the focus takes Enter as it takes Space: it is pressed, as the key says.
    if (auto *button = qobject_cast<QPushButton *>(focused); button && button->isEnabled()) {
        key = QChar();
        button->click();
        return;
    }
    switch (classifyControl(focused)) {
    case ControlKind::PlainGrid: {
        auto *grid = static_cast<QTableView *>(focused);
        if (QAbstractItemModel *model = grid->model(); model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            // Without a current cell the move starts from 0, 0 and so lands on column 1 if that is
            // visible. The row stays the same, even when the column wraps.
            const int row = current.isValid() ? current.row() : 0;
            const int column = current.isValid() ? current.column() : 0;
            if (model->rowCount() > 0)
                grid->setCurrentIndex(model->index(row, nextGridColumn(grid, column)));
        }
        return;
    }
    case ControlKind::MultiLineEditor:
        return;
    case ControlKind::RichGridCells:
        if (richGridTakesEnter)
            return;
        break;
    case ControlKind::Other:
        break;
    }
    key = QChar();
    if (focusNext)
        focusNext();
}

namespace {

// The character a key press types, as the window's key handling sees it: Enter is '\r'.
QChar typedCharacter(const QKeyEvent *e)
{
    // Shortcuts are not typed characters and pass by the handler; Shift is left out of the test so
    // capitals still count.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return {};
    default:
        break;
    }
    const QString text = e->text();
    // Keys without text and characters that need two UTF-16 units give null and reach the control
    // without preview.
    return text.size() == 1 ? text.at(0) : QChar();
}

} // namespace

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window)
    , m_window(window)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The flag keeps a replaced key from being previewed again while it is being resent.
    if (event->type() != QEvent::KeyPress || m_resending || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver->window() != m_window)
        return false;
    // Only the first delivery counts: a key a control ignores travels on to its parents.
    QWidget *focused = QApplication::focusWidget();
    if (receiver != (focused && focused->window() == m_window ? focused : m_window))
        return false;

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QChar original = typedCharacter(keyEvent);
    if (original.isNull() || !m_handler)
        return false;
    QChar key = original;
    m_handler(key);
    if (key == original)
        return false;
    if (!key.isNull()) {
        // An 'a' changed to 'b' is sent with key code 'B', which equals Qt::Key_B, and text "b".
        // Enter needs its own case, as '\r' is no Qt key code.
        QKeyEvent changed(QEvent::KeyPress, key == QChar(u'\r') ? int(Qt::Key_Return) : int(key.toUpper().unicode()),
                          keyEvent->modifiers(), QString(key));
        m_resending = true;
        QCoreApplication::sendEvent(receiver, &changed);
        m_resending = false;
    }
    return true;
}

} // namespace module::forms
