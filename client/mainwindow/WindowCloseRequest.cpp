/*
 * Tells whether a native X11 event is the window manager's WM_DELETE_WINDOW client message, in
 * builds with XCB support; in other builds every event answers false.
 */
#include "WindowCloseRequest.h"

#ifdef LULIB_HAVE_XCB
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace lulib {

#ifdef LULIB_HAVE_XCB
namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 1, so a name the server does not know gives no atom instead of creating
    // one; a failed request also gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace
#endif

bool IsWindowCloseRequest(const QByteArray& eventType, void* message)
{
#ifdef LULIB_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events delivered through SendEvent, which is how window managers send
    // this message, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* clientMessage = static_cast<const xcb_client_message_event_t*>(message);
    if (clientMessage->format != 32)
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    // Looked up once: the names of the ICCCM close request.
    static const xcb_atom_t protocols = InternAtom(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
    // Both atoms come from the connection of the first call, and data32[0] carries the protocol
    // atom being requested.
    return protocols != XCB_ATOM_NONE && clientMessage->type == protocols
           && clientMessage->data.data32[0] == deleteWindow;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

} // namespace lulib
