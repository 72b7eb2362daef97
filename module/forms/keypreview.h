#pragma once

// Key preview: a window that sees every character key before its focused control does, and the
// Enter-as-Tab rule the report windows run on it.

#include <QChar>
#include <QObject>

#include <functional>

class QTableView;
class QWidget;

namespace module::forms {

// A data grid that wants Enter in its cells (the rich grid) says so with this property set on
// the widget that holds the focus.
inline constexpr char kRichGridCellsProperty[] = "richGridCells";

enum class ControlKind { Other, PlainGrid, MultiLineEditor, RichGridCells };
ControlKind classifyControl(const QWidget *control);

// The column Enter moves a plain grid to: one to the right, skipping hidden columns, wrapping to
// the first.
int nextGridColumn(const QTableView *grid, int column);

// Enter ('\r') in `window`: a push button with the focus is pressed; a plain grid keeps the key
// and moves its current column right; a multi-line editor keeps it (and the rich grid's cells,
// when `richGridTakesEnter`); otherwise the key is swallowed (set to null) and `focusNext` moves
// on as Tab would.
void enterAsTab(QWidget *window, QChar &key, bool richGridTakesEnter, const std::function<void()> &focusNext);

// Hands every character key meant for a control of `window` to `handler` first, as a character
// the handler may change (a null character swallows the key). Watches the whole application, so
// controls added later are covered too.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QChar &key)>;

    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Handler m_handler;
    bool m_resending = false;
};

} // namespace module::forms
