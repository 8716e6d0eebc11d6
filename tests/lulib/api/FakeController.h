#pragma once

#include "CLuLibAPI.h"
#include "controller/CLuControllerBase.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <functional>

namespace lulib {

// A controller without a transport: every device step is scripted by the
// test and records what the worker asked of it.
class FakeController : public CLuControllerBase
{
public:
    explicit FakeController(CLuLibAPI* api, const QString& model = QStringLiteral("FAKE"))
        : CLuControllerBase(api, nullptr)
    {
        // Gives the controller a serial connection with one port name, so it carries connection
        // data even though nothing is ever opened.
        SetConnection(CONNECTION_TYPE_SERIAL, QStringList() << QStringLiteral("/dev/fake0"));
        SetControllerModel(model);
    }

    ~FakeController() override
    {
        // A test points destroyedIn at a variable to learn which thread ran the destructor. Left
        // null, nothing is recorded.
        if (destroyedIn)
            *destroyedIn = QThread::currentThread();
    }

    // --- script ---
    std::atomic<bool> deviceConnected{false};
    // Decides both what ConnectDevice returns and whether the device counts as connected
    // afterwards.
    std::atomic<bool> connectSucceeds{true};
    // In milliseconds. ConnectDevice divides by 1000 because Sleep takes seconds, so 250 waits
    // 0.25 s.
    std::atomic<int> connectDelayMs{0};
    // PollDeviceTransaction reports done on the poll whose running count reaches this value.
    std::atomic<int> pollsUntilDone{1};
    std::atomic<bool> endSucceeds{true};
    // Not owned. The pointed-to variable must outlive the controller.
    QThread** destroyedIn = nullptr;

    // --- record ---
    std::atomic<int> connectCalls{0};
    std::atomic<int> beginCalls{0};
    std::atomic<int> pollCalls{0};
    std::atomic<int> endCalls{0};
    std::atomic<int> abortCalls{0};
    std::atomic<int> triggerCalls{0};
    std::atomic<int> idleCalls{0};
    std::atomic<bool> connectEntered{false};
    // Starts at -1 so a test can tell that no wait time has been passed in yet.
    std::atomic<double> lastMaxWait{-1.0};
    // Runs inside ConnectDevice on the calling (worker) thread, before the delay and before the
    // result is set.
    std::function<void()> onConnectDevice;

    bool IsDeviceConnected(const QElapsedTimer* startTime, double maxWaitTime) override
    {
        lastMaxWait = maxWaitTime;
        return deviceConnected;
    }

    bool ConnectDevice(const QElapsedTimer* startTime, double maxWaitTime) override
    {
        lastMaxWait = maxWaitTime;
        ++connectCalls;
        // Set before the hook and the delay, so a test can see that the connect is under way while
        // it is still sleeping.
        connectEntered = true;
        if (onConnectDevice)
            onConnectDevice();
        if (connectDelayMs > 0)
            CLuLibAPI::Sleep(connectDelayMs / 1000.0);
        // Stores the scripted outcome, so IsDeviceConnected reports it from then on.
        deviceConnected = bool(connectSucceeds);
        return connectSucceeds;
    }

    void DisconnectDevice(const QElapsedTimer*, double) override { deviceConnected = false; }

    bool BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime) override
    {
        ++beginCalls;
        // Resets the poll count on each begin, so pollsUntilDone counts from the start of each
        // transaction.
        pollCalls = 0;
        return CLuControllerBase::BeginDeviceTransaction(type, startTime, maxWaitTime);
    }

    bool PollDeviceTransaction(const QElapsedTimer*, double) override
    {
        // With pollsUntilDone 3, the polls return false, false, then true. A value of 1 or less
        // makes the first poll report done.
        return ++pollCalls >= pollsUntilDone;
    }

    bool EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime) override
    {
        ++endCalls;
        // The base end runs for its state reset, but its result is dropped. endSucceeds alone
        // decides the return value.
        CLuControllerBase::EndDeviceTransaction(startTime, maxWaitTime);
        return endSucceeds;
    }

    void AbortDeviceTransaction() override
    {
        ++abortCalls;
        // Calls the base so its transaction state is cleared, as it would be for a real
        // controller.
        CLuControllerBase::AbortDeviceTransaction();
    }

    bool ProcessDeviceIdle(const QElapsedTimer*, double) override
    {
        ++idleCalls;
        return true;
    }

    bool SendDeviceSoftwareTrigger(int, const QElapsedTimer*, double) override
    {
        ++triggerCalls;
        return true;
    }

    QString GetControllerVendor() override { return QStringLiteral("Brivona"); }
    quint32 GetAvailableRunningModes() override { return RUNNING_MODE_OFF; }
    QString GetDescriptionFileName() override { return QStringLiteral("fake.htm"); }
};

// Runs fn in the worker thread of api and returns when it is done.
inline void RunInWorker(CLuLibAPI* api, const std::function<void()>& fn)
{
    // Queues fn to the event dispatcher of the thread api and blocks until fn returns. It must not
    // be called from that thread itself, because the caller would then wait on itself.
    QMetaObject::invokeMethod(QAbstractEventDispatcher::instance(api), fn, Qt::BlockingQueuedConnection);
}

// Adds a controller to the API object's list, as discovery does.
inline void AddController(CLuLibAPI* api, ILuController* controller)
{
    // Capturing by reference is sound here because RunInWorker returns only after the lambda has
    // run.
    RunInWorker(api, [&] { api->AddController(controller); });
}

} // namespace lulib
