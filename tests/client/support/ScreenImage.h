#pragma once

class QImage;
class QRect;
class QString;
class QWidget;

namespace lulib::test {

// What the screen shows in the rectangle (global coordinates) at this
// moment. Under X11 it is read over a connection of its own, so that what
// the program has painted but not yet handed to the X server does not
// count; on the offscreen platform it is the backing store of the window
// there. A null image when it cannot be read.
QImage ScreenImage(const QRect& rect);

// True when the screen's picture is the drawn one, but for at most the
// share of pixels given (in hundredths). Where it is not, and 'keepImages'
// is true, both pictures are saved in the temporary folder, named after
// 'name', for whoever reads the failure.
bool ImageShows(const QImage& shown, const QImage& drawn, const QString& name, int differingPercent = 0,
                bool keepImages = true);

// True when the screen shows what the widget draws now, as ImageShows
// says, the pictures named after the widget's class.
bool ScreenShows(QWidget& widget, int differingPercent = 0, bool keepImages = true);

// True once the screen shows what the widget draws (but for the share of
// pixels given), within a bound.
bool OnScreen(QWidget& widget, int differingPercent = 0);

} // namespace lulib::test
