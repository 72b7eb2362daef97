#pragma once

// The look every report window of the module shares: the white toolbar strip across the top,
// closed by a thin line, and the flat toolbar buttons with bold navy captions.

#include <QFont>
#include <QIcon>
#include <QFrame>
#include <QSize>
#include <QString>

class QToolBar;
class QToolButton;
class QWidget;

namespace module::forms {

// The windows' own font (a metric twin of the suite's 8-point sans serif).
QFont formFont();

// A glyph above each caption makes the strip taller than a caption-only one (37); windows whose
// size is given with the caption-only strip grow by the difference, so their controls keep room.
inline constexpr int kGlyphRowExtra = 12;
inline constexpr int kToolbarStripHeight = 37 + kGlyphRowExtra;
inline constexpr QSize kToolbarButtonSize{65, 40};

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

// A flat toolbar button: its action's glyph above the caption, a bold navy font (grey while the
// button is disabled) and a hint. Like the suite's speed buttons it never takes the focus, so an
// editor keeps it while the button runs.
QToolButton *addToolbarButton(QToolBar *toolBar, const QString &objectName, const QString &caption,
                              const QString &hint, QSize size);
// The same button for a window that lays its strip out itself.
QToolButton *makeToolbarButton(QWidget *parent, const QString &objectName, const QString &caption,
                               const QString &hint, QSize size);

// The glyph of a toolbar action, by the button's component name (B_Imprime, B_OK, ...): from the
// desktop's icon theme, else the one bundled with the module; the same glyph for the same action
// in every window. A null icon for a name without a glyph.
QIcon actionIcon(const QString &objectName);
inline constexpr int kGlyphSize = 16;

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
