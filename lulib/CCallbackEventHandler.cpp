#include "CCallbackEventHandler.h"

#include "CLuLibAPI.h"
#include "CThreadReturnStore.h"
#include "LibraryGlobals.h"

#include <mutex>

namespace lulib {

namespace {

// Takes the registration lock; a host callback running on the worker thread
// only tries, since the host thread that holds the lock may be waiting for
// that very worker.
bool LockRegistration(QMutex& lock)
{
    CLuLibAPI* api = CLuLibAPI::Instance();
    if (api && api->IsWorkerThread())
        return lock.tryLock();
    lock.lock();
    return true;
}

} // namespace

CCallbackEventHandler::CCallbackEventHandler()
    : m_callback(nullptr)
    , m_api(nullptr)
{
}

bool CCallbackEventHandler::RegisterCallback(ILuLibAPI* api, lulib_EventCallback callback)
{
    if (!LockRegistration(m_registrationLock))
        return false;
    std::unique_lock<QMutex> locker(m_registrationLock, std::adopt_lock);
    if (m_callback)
        return false;
    // Set before the worker can see the receiver.
    m_callback = callback;
    m_api = api;
    if (!api->RegisterCallback(this)) {
        m_callback = nullptr;
        m_api = nullptr;
        return false;
    }
    return true;
}

bool CCallbackEventHandler::UnregisterCallback(ILuLibAPI* api, lulib_EventCallback callback)
{
    if (!LockRegistration(m_registrationLock))
        return false;
    std::unique_lock<QMutex> locker(m_registrationLock, std::adopt_lock);
    if (!m_callback || m_callback != callback)
        return false;
    if (!api->UnregisterCallback(this))
        return false;
    // Cleared only once the worker no longer calls this receiver.
    m_callback = nullptr;
    m_api = nullptr;
    return true;
}

void CCallbackEventHandler::Connect(ILuController* controller)
{
    if (m_callback)
        m_callback(m_api, controller, LULIB_EVENT_CONNECT, &g_threadReturnStore->GetEventRecord(RETURN_EVENT_CONNECT));
}

void CCallbackEventHandler::Disconnect(ILuController* controller)
{
    if (m_callback)
        m_callback(m_api, controller, LULIB_EVENT_DISCONNECT,
                   &g_threadReturnStore->GetEventRecord(RETURN_EVENT_DISCONNECT));
}

void CCallbackEventHandler::LogEventMessage(ILuController* controller, EventMessage message)
{
    if (!m_callback)
        return;
    // The texts live for the length of the call only.
    const QByteArray text = message.text.toUtf8();
    const QByteArray source = message.source.toUtf8();
    lulib_EventMessage& record = g_threadReturnStore->GetEventRecord(RETURN_EVENT_LOG_MESSAGE);
    record.type = message.type;
    record.time = message.time;
    record.priority = message.priority;
    record.code = message.code;
    record.text = text.constData();
    record.source = source.constData();
    m_callback(m_api, controller, LULIB_EVENT_LOG_MESSAGE, &record);
    record.text = nullptr;
    record.source = nullptr;
}

} // namespace lulib
