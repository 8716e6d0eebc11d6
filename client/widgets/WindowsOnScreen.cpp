/*
 * Pushes each visible top-level window's existing backing store to the screen; a window without
 * one is skipped.
 */
#include "WindowsOnScreen.h"

#include <QApplication>
#include <QBackingStore>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace lulib {

void PutWindowsOnScreen()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->backingStore())
            window->backingStore()->flush(QRegion(window->rect()), window->windowHandle());
    }
}

} // namespace lulib
