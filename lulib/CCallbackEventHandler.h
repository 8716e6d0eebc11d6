#pragma once

#include "LuLibSDK.h"
#include "interfaces/ICallbackEvent.h"

#include <QMutex>

namespace lulib {

class ILuLibAPI;

// Wraps the one C callback a host registers through the C API into the
// library's event receiver. One instance per process, independent of the
// API object's lifetime.
class CCallbackEventHandler final : public ICallbackEvent
{
public:
    CCallbackEventHandler();

    // The C registration: false while a callback is registered already or
    // when the API object refuses the receiver.
    bool RegisterCallback(ILuLibAPI* api, lulib_EventCallback callback);
    // False unless callback is the registered one.
    bool UnregisterCallback(ILuLibAPI* api, lulib_EventCallback callback);

    // --- ICallbackEvent (worker thread) ---
    void Connect(ILuController* controller) override;
    void Disconnect(ILuController* controller) override;
    void LogEventMessage(ILuController* controller, EventMessage message) override;

private:
    // Registrations from several host threads are carried out one at a time.
    QMutex m_registrationLock;
    lulib_EventCallback m_callback;
    ILuLibAPI* m_api;
};

} // namespace lulib
