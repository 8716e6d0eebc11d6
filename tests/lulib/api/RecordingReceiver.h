#pragma once

#include "interfaces/ICallbackEvent.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <functional>

namespace lulib {

// An event receiver that keeps every event it gets, for bounded waits.
class RecordingReceiver : public ICallbackEvent
{
public:
    struct Event
    {
        int kind;  // 1 connect, 2 disconnect, 3 log
        ILuController* controller;
        EventMessage message;
        QThread* thread;
    };

    // Runs inside every event, in the worker thread.
    std::function<void(const Event&)> onEvent;

    void Connect(ILuController* controller) override { Add({1, controller, EventMessage(), QThread::currentThread()}); }
    void Disconnect(ILuController* controller) override { Add({2, controller, EventMessage(), QThread::currentThread()}); }
    void LogEventMessage(ILuController* controller, EventMessage message) override
    {
        Add({3, controller, message, QThread::currentThread()});
    }

    // Waits at most timeoutMs for at least count events.
    bool WaitForEvents(int count, int timeoutMs = 5000)
    {
        QMutexLocker locker(&m_lock);
        QDeadlineTimer deadline(timeoutMs);
        while (m_events.size() < count) {
            if (!m_changed.wait(&m_lock, deadline))
                return m_events.size() >= count;
        }
        return true;
    }

    QList<Event> Events()
    {
        QMutexLocker locker(&m_lock);
        return m_events;
    }

private:
    void Add(const Event& event)
    {
        if (onEvent)
            onEvent(event);
        QMutexLocker locker(&m_lock);
        m_events.append(event);
        m_changed.wakeAll();
    }

    QMutex m_lock;
    QWaitCondition m_changed;
    QList<Event> m_events;
};

} // namespace lulib
