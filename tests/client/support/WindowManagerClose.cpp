/*
 * Sends a window the X11 close request a window manager would send, using the application's own X
 * connection, so the window reacts as if the user clicked its title-bar close button.
 */
#include "WindowManagerClose.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace lulib::test {

bool SendWindowManagerClose(QWidget& window)
{
    // On any platform other than X11 the native interface is null, and the function returns false.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // Atoms are created if they do not exist yet (only_if_exists is 0). A failed lookup gives
    // XCB_ATOM_NONE.
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    // Zero-initialising leaves unused fields and the remaining data words at zero. Format 32 makes
    // the data read as five 32-bit values.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With no event mask, the X server delivers the event to the client that created the window,
    // which is this application.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Flushing sends the request now rather than at the connection's next flush.
    xcb_flush(connection);
    return true;
}

} // namespace lulib::test
