#pragma once

namespace lulib {

// Puts every visible window's last painted picture on the screen at once,
// without painting anything again. Before a call that holds the event loop:
// where a window that just closed lay (a question, a dialog), the window
// system shows what it left until the windows beneath are put on the screen
// anew, and a repaint puts there only what it drew.
void PutWindowsOnScreen();

} // namespace lulib
