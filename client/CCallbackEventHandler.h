#pragma once

#include "ICallbackEvent.h"

#include <QObject>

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
            emit m_owner->LogEventMessage(device, eMessage);
        }

    private:
        CCallbackEventHandler* m_owner;
    };

    CPrivateHandler m_privateHandler;
};

} // namespace lulib
