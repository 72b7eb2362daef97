#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the module's windows and messages open: centred on the window they were opened from,
// never on a hidden owner at the screen's corner.
namespace module::forms {

// The window `widget` opens over: the first visible window up its chain of owners (a hidden
// owner, such as the module's own main window or the export dialog's print form, is passed
// over); else the modal window or the active window of the moment; null when there is none.
QWidget *openerWindow(const QWidget *widget);

// The top-left corner that centres a frame of `size` on `over`, moved inside `screen` where it
// would stand out of it (its top-left corner first, when it is larger than the screen).
QPoint centredOn(const QSize &size, const QRect &over, const QRect &screen);

// Centres `window` on its opener, or on its screen when it has none. A maximised or full-screen
// window stays where it is. Called by the module's windows each time they are shown.
void centreOnOpener(QWidget *window);

} // namespace module::forms
