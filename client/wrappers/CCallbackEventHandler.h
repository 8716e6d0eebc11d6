#pragma once

#include "ICallbackEvent.h"

#include <QObject>

#include <atomic>

namespace lulib {

// Re-emits the library's events as Qt signals. The signals are emitted on the
// library's worker thread; with automatic connections to receivers in the GUI
// thread Qt queues them, in order, and the worker never waits for the GUI.
class CCallbackEventHandler : public QObject
{
    Q_OBJECT

public:
    explicit CCallbackEventHandler(QObject* parent = nullptr);

    ICallbackEvent* GetCallbackEvent() { return &m_privateHandler; }

    // The receiver of LogEventMessage takes one message: true while more of
    // them are emitted and not yet taken, so that a flood of queued messages
    // is drawn once, by its last one, instead of once per message.
    bool TakeLogEvent() { return m_untakenLogEvents.fetch_sub(1) > 1; }

signals:
    void Connect(lulib::ILuController device);
    void Disconnect(lulib::ILuController device);
    void LogEventMessage(lulib::ILuController device, lulib::EventMessage eMessage);

private:
    class CPrivateHandler : public ICallbackEvent
    {
    public:
        explicit CPrivateHandler(CCallbackEventHandler* owner) : m_owner(owner) {}
        void Connect(ILuController device) override { emit m_owner->Connect(device); }
        void Disconnect(ILuController device) override { emit m_owner->Disconnect(device); }
        void LogEventMessage(ILuController device, EventMessage eMessage) override
        {
            ++m_owner->m_untakenLogEvents;
            emit m_owner->LogEventMessage(device, eMessage);
        }

    private:
        CCallbackEventHandler* m_owner;
    };

    CPrivateHandler m_privateHandler;
    std::atomic<int> m_untakenLogEvents {0};
};

} // namespace lulib
