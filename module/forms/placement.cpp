/*
 * Finds the window another one opens over and centres the new one on it. centreOnOpener takes the
 * opener from openerWindow and the corner from centredOn, and works with frame sizes so that title
 * bars and borders count.
 */
#include "module/forms/placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace module::forms {

namespace {
bool isOpener(const QWidget *candidate, const QWidget *widget)
{
    return candidate && candidate != widget->window() && candidate->isVisible();
}
} // namespace

QWidget *openerWindow(const QWidget *widget)
{
    // An owner may be a widget deep inside its window, so each step climbs to that window before
    // asking for the next parent.
    for (QWidget *owner = widget->window()->parentWidget(); owner; owner = owner->window()->parentWidget())
        if (isOpener(owner->window(), widget))
            return owner->window();
    if (QWidget *modal = QApplication::activeModalWidget(); isOpener(modal, widget))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); isOpener(active, widget))
        return active;
    return nullptr;
}

QPoint centredOn(const QSize &size, const QRect &over, const QRect &screen)
{
    QPoint corner = over.topLeft() + QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
    // The upper limit is applied first so that the left edge wins: a frame 2000 wide on a screen
    // from 0 to 1920 gets -80, then 0.
    corner.setX(std::max(screen.left(), std::min(corner.x(), screen.left() + screen.width() - size.width())));
    corner.setY(std::max(screen.top(), std::min(corner.y(), screen.top() + screen.height() - size.height())));
    return corner;
}

void centreOnOpener(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QWidget *opener = openerWindow(window);
    const QScreen *screen = opener ? opener->screen() : window->screen();
    if (!screen)
        return;
    // With no opener this area also serves as the rectangle to centre on.
    const QRect area = screen->availableGeometry();
    window->move(centredOn(window->frameGeometry().size(), opener ? opener->frameGeometry() : area, area));
}

} // namespace module::forms
