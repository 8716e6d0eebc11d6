#include "CallbackRegistry.h"

#include "ICallbackEvent.h"
#include "ILuLibAPIInterface.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace lulib {

namespace {

// Process-wide: API handle -> receiver (not owned). Constructed before main,
// destroyed after it. The lock keeps a registration made while the worker
// already runs visible to it, and an entry being erased out of its way.
std::map<void*, ICallbackEvent*> g_callbackEvents;
QBasicMutex g_callbackEventsLock;

} // namespace

void DispatchCallbackEvent(::ILuLibAPI* api, ::ILuController* controller, int event, const void* data)
{
    QMutexLocker locker(&g_callbackEventsLock);
    const auto entry = g_callbackEvents.find(api);
    if (entry == g_callbackEvents.end())
        return;
    ICallbackEvent* receiver = entry->second;
    const ILuController device(controller);
    switch (event) {
    case LULIB_EVENT_CONNECT:
        receiver->Connect(device);
        break;
    case LULIB_EVENT_DISCONNECT:
        receiver->Disconnect(device);
        break;
    case LULIB_EVENT_LOG_MESSAGE: {
        // Only this code carries a message record; its texts are copied now,
        // because they are valid only during this call.
        const auto* record = static_cast<const lulib_EventMessage*>(data);
        if (!record)
            return;
        EventMessage message;
        message.type = record->type;
        message.time = record->time;
        message.priority = record->priority;
        message.code = record->code;
        message.text = CopyLibraryText(record->text);
        message.source = CopyLibraryText(record->source);
        receiver->LogEventMessage(device, message);
        break;
    }
    default:
        // Unknown codes carry no record we could read.
        break;
    }
}

bool ILuLibAPIInterface::RegisterCallback(ICallbackEvent* handler) const
{
    {
        QMutexLocker locker(&g_callbackEventsLock);
        if (!g_callbackEvents.emplace(m_handle, handler).second)
            return false;
    }
    // The entry exists before the library can call back; it goes again when
    // the library refuses (it already has a C callback).
    if (lulib_ILuLibAPI_RegisterCallback(Raw(), &DispatchCallbackEvent))
        return true;
    QMutexLocker locker(&g_callbackEventsLock);
    g_callbackEvents.erase(m_handle);
    return false;
}

bool ILuLibAPIInterface::UnregisterCallback() const
{
    // The library first, outside the lock, so a callback in flight can end;
    // then the entry, so no later API object at this address finds it.
    const bool removed = lulib_ILuLibAPI_UnregisterCallback(Raw(), &DispatchCallbackEvent);
    QMutexLocker locker(&g_callbackEventsLock);
    g_callbackEvents.erase(m_handle);
    return removed;
}

} // namespace lulib
