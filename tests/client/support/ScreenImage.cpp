/*
 * Reads what the screen actually shows in a rectangle and compares it with what a widget paints,
 * so tests can check that painted output reached the display. Under the xcb platform the pixels
 * come from the X root window over a separate connection; on other platforms they come from the
 * primary screen's grab. ImageShows counts pixels whose RGB values differ, ignoring alpha.
 * ScreenShows captures both pictures for one widget. OnScreen polls ScreenShows quietly until a
 * time bound runs out, then makes one last attempt that saves the images if it fails.
 */
#include "ScreenImage.h"

#include "TimeBound.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace lulib::test {

namespace {

// The root window's pixels over a connection of our own; 24-bit colour in
// 32-bit pixels, as Xvfb's "x24" screens give them.
QImage X11ScreenImage(const QRect& rect)
{
    // A null display name makes xcb use the DISPLAY environment variable. xcb_connect returns a
    // connection object even when it fails, which is why xcb_disconnect sits outside the error
    // check.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        // Only the first screen's root window is read.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // The X protocol carries coordinates in 16 bits, hence the casts. A plane mask of all ones
        // asks for every plane. Because the error pointer is null, a failed request yields a null
        // reply.
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        const int bytes = reply ? xcb_get_image_data_length(reply) : 0;
        // The reply is accepted only at depth 24 with exactly four bytes per pixel and no row
        // padding. For example, a 100×50 rectangle must bring 20000 bytes. Anything else leaves
        // the image null.
        if (reply && reply->depth == 24 && bytes == rect.width() * rect.height() * 4) {
            image = QImage(rect.size(), QImage::Format_RGB32);
            // Each row is copied into the image's own scan line, starting from the row's offset in
            // the reply data.
            for (int y = 0; y < rect.height(); ++y)
                std::memcpy(image.scanLine(y), xcb_get_image_data(reply) + y * rect.width() * 4,
                            size_t(rect.width()) * 4);
        }
        // xcb allocates replies with malloc, so they are released with free. free(nullptr) does
        // nothing.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

} // namespace

QImage ScreenImage(const QRect& rect)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return X11ScreenImage(rect);
    QScreen* screen = QGuiApplication::primaryScreen();
    // A null image fails ImageShows' size check against any non-empty drawing.
    if (!screen)
        return QImage();
    // Window 0 grabs from the whole desktop. The result is converted to RGB32 because ImageShows
    // reads each scan line as QRgb values.
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool ImageShows(const QImage& shown, const QImage& drawn, const QString& name, int differingPercent, bool keepImages)
{
    // A size mismatch, including a null screen image, fails without saving anything.
    if (shown.size() != drawn.size())
        return false;
    qint64 differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        // Reading the lines as QRgb requires 32-bit pixel formats on both sides; ScreenShows
        // supplies RGB32 for both.
        const auto* shownLine = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* drawnLine = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        // Rebuilding each pixel with qRgb forces alpha to opaque, so only colour differences are
        // counted.
        for (int x = 0; x < drawn.width(); ++x)
            differing += qRgb(qRed(shownLine[x]), qGreen(shownLine[x]), qBlue(shownLine[x]))
                         != qRgb(qRed(drawnLine[x]), qGreen(drawnLine[x]), qBlue(drawnLine[x]));
    }
    // Multiplying both sides avoids a division, and the 64-bit arithmetic avoids overflow. For
    // example, a 200×100 widget at 5 percent passes with up to 1000 differing pixels, since
    // 1000×100 ≤ 5×20000.
    if (differing * 100 <= qint64(differingPercent) * drawn.width() * drawn.height())
        return true;
    if (!keepImages)
        return false;
    // Files are written only on failure when keepImages is set, and each run overwrites the
    // previous pair of the same name.
    shown.save(QDir::temp().filePath(name + QStringLiteral("-shown.png")));
    drawn.save(QDir::temp().filePath(name + QStringLiteral("-drawn.png")));
    qWarning() << differing << "pixels of" << name << "on the screen differ from its drawing; both are in"
               << QDir::tempPath();
    return false;
}

bool ScreenShows(QWidget& widget, int differingPercent, bool keepImages)
{
    // The widget's top-left corner is mapped to global coordinates because the screen is read in
    // global coordinates.
    const QImage shown = ScreenImage(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
    const QImage drawn = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // "::" in namespaced class names is replaced so the name is usable as a file name.
    const QString name = QString::fromLatin1(widget.metaObject()->className()).replace(QLatin1String("::"), "-");
    return ImageShows(shown, drawn, name, differingPercent, keepImages);
}

// qWaitFor returns as soon as a look matches. Only when the bound runs out does the extra call run
// with keepImages at its default of true.
bool OnScreen(QWidget& widget, int differingPercent)
{
    // Pictures only of the last look: the earlier ones may still be painting.
    return QTest::qWaitFor([&] { return ScreenShows(widget, differingPercent, false); },
                           int(TimeBoundMs(2000)))
           || ScreenShows(widget, differingPercent);
}

} // namespace lulib::test
