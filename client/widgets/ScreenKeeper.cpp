/*
 * Keeps program windows inside their screen's available area. MoveOntoScreen clamps a window's
 * frame position, and the application-wide filter calls it each time a shown, normal top-level
 * window grows.
 */
#include "ScreenKeeper.h"

#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

namespace lulib {

void MoveOntoScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint topLeft = frame.topLeft();
    // right() + 1 is the area's end because QRect's right is inclusive. For example, with an area
    // of 0..1919, a frame 800 wide at x 1500 moves to 1120, while a 2000-wide frame gives -80 and
    // is lifted to 0.
    topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - frame.width())));
    topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - frame.height())));
    // A window's position is its frame's.
    if (topLeft != frame.topLeft())
        window->move(topLeft);
}

bool CScreenKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Growth in either dimension triggers the check; a window that only shrinks is left where
        // it is.
        const bool grown = resize->size().width() > resize->oldSize().width()
                           || resize->size().height() > resize->oldSize().height();
        // A maximized or full-screen window is the window system's to place.
        if (grown && window->isWindow() && window->isVisible()
            && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            MoveOntoScreen(window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lulib

