#pragma once

class QWidget;

namespace lulib::test {

// Sends the window what a window manager sends when the user clicks its
// close button (WM_DELETE_WINDOW); false when the platform is not X11.
bool SendWindowManagerClose(QWidget& window);

} // namespace lulib::test
