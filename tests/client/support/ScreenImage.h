#pragma once

class QImage;
class QRect;

namespace lulib::test {

// What the screen shows in the rectangle (global coordinates) at this
// moment. Under X11 it is read over a connection of its own, so that what
// the program has painted but not yet handed to the X server does not
// count; on the offscreen platform it is the backing store of the window
// there. A null image when it cannot be read.
QImage ScreenImage(const QRect& rect);

} // namespace lulib::test
