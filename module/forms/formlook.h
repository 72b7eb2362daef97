#pragma once

// The look every report window of the module shares: the white toolbar strip across the top,
// closed by a thin line, and the flat toolbar buttons with bold navy captions.

#include <QFont>
#include <QFrame>
#include <QSize>
#include <QString>

class QToolBar;
class QToolButton;
class QWidget;

namespace module::forms {

// The windows' own font (a metric twin of the suite's 8-point sans serif).
QFont formFont();

inline constexpr int kToolbarStripHeight = 37;

// The strip's parts, named as the windows' definitions name them.
struct ToolbarStrip
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
};

// Builds the strip as a child of `window`; the caller puts Panel_ToolBar at the window's top.
// The toolbar's buttons are `buttonSize` unless a button says otherwise.
ToolbarStrip buildToolbarStrip(QWidget *window, QSize buttonSize);

// A flat toolbar button with the caption above where a glyph would be, a bold navy font and a
// hint. Like the suite's speed buttons it never takes the focus, so an editor keeps it while the
// button runs.
QToolButton *addToolbarButton(QToolBar *toolBar, const QString &objectName, const QString &caption,
                              const QString &hint, QSize size);

// Shows or hides a widget the toolbar holds (a toolbar decides that through the widget's action).
void setToolbarWidgetVisible(QToolBar *toolBar, QWidget *widget, bool visible);

// A divider between toolbar buttons.
QWidget *addToolbarDivider(QToolBar *toolBar, const QString &objectName, int width = 8);

// Lays the window out as the toolbar strip on top and, below it, the area derived windows fill;
// returns that area.
QWidget *addClientArea(QWidget *window, QWidget *toolbarStrip);

// The bevel drawn as one line along its bottom edge.
class BottomLine : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace module::forms
