#pragma once

#include <QByteArray>

namespace lulib {

// Whether a native event of the window system is its request to close a
// top-level window (what a window manager sends for its close button).
// Known for X11; false for every other platform and event.
bool IsWindowCloseRequest(const QByteArray& eventType, void* message);

} // namespace lulib
