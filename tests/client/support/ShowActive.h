#pragma once

#include <QTest>
#include <QWidget>

namespace lulib::test {

// Shows the window and waits (bounded) until it is the active one, with
// the keyboard focus, as a user's click on it makes it. No window manager
// runs under the tests' X server: also what a desktop does for a window
// when a box above it closes.
inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace lulib::test
