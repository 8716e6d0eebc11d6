#pragma once

#include "CCallGate.h"
#include "interfaces/ILuLibAPI.h"
#include "interfaces/LuTypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QCoreApplication;
class QHostAddress;
class QTimer;

namespace lulib {

class CLuControllerBase;
class CLuLibAPIHandler;
class CUdpSocket;
class IConnection;

// The library's one API object. It is the worker thread as well: every device
// exchange, discovery, transaction step and event runs in that thread. Host
// threads reach the worker through the blocking calls below, which queue a
// request and wait for its result.
class CLuLibAPI : public QThread, public ILuLibAPI
{
    Q_OBJECT

public:
    CLuLibAPI();
    ~CLuLibAPI() override;

    // --- library lifetime (any host thread) ---
    // Creates the API object and starts its worker; nothing when one exists.
    static void Init();
    // Stops the worker and destroys the API object; nothing when none exists.
    static void Exit();
    // The API object, null while none exists.
    static CLuLibAPI* Instance();

    // --- ILuLibAPI ---
    QString GetSupportedControllers() override;
    bool FindControllers(int connectionType, const QString& controllerModels) override;
    ILuController* CreateDummyController(const QString&, const QString&) override;
    QList<ILuController*> GetAllControllers() override;
    ILuController* GetControllerByUnique(const QString& uniqueAddress) override;
    QList<ILuController*> GetControllers(unsigned int connectionType, const QString& connectionParam) override;
    void SetOperationTimeout(double seconds) override;
    double GetOperationTimeout() override;
    bool RegisterCallback(ICallbackEvent* handler) override;
    bool UnregisterCallback(ICallbackEvent* handler) override;
    QString IPAddressToString(unsigned int ip) override;
    unsigned int StringToIPAddress(const QString& text) override;
    QString MACAddressToString(quint64 mac) override;
    QString GetAPIVersion() override;

    // --- blocking device operations (host threads; refused on the worker) ---
    bool ChangeConnectionParams(CLuControllerBase* controller, const QStringList& params);
    bool Connect(CLuControllerBase* controller);
    void Disconnect(CLuControllerBase* controller);
    bool IsConnected(CLuControllerBase* controller);
    bool BeginTransaction(CLuControllerBase* controller, Transaction transaction);
    bool WaitForTransaction(CLuControllerBase* controller);
    void AbortTransaction(CLuControllerBase* controller);
    bool SendSoftwareTrigger(CLuControllerBase* controller, int triggerIndex);

    // --- time helpers ---
    // Seconds left of maxWaitTime since startTime, never below 0.
    static double GetRemainingTime(const QElapsedTimer* startTime, double maxWaitTime);
    // Suspends the calling thread, to the whole millisecond below.
    static void Sleep(double seconds);

    // --- request and reply helpers of the device protocols ---
    static bool ReadLine(IConnection* connection, QString& line, const QString& terminators);
    static bool SendAndWaitForText(int retries, double timeout, IConnection* connection,
                                   const QString& request, const QString& expected);
    static bool SendUdpAndWaitForReply(const QHostAddress& host, quint16 port, int retries, double timeout,
                                       CUdpSocket* socket, const QString& request, const QString& expected);

    // --- events (worker thread) ---
    bool FireEvent(ILuController* controller, quint32 type, quint32 priority, quint32 code,
                   const QString& text, const QString& source);
    bool FireDisconnectEvent(ILuController* controller);

    // --- worker side (worker thread only) ---
    bool IsWorkerThread() const;
    // Hands the result of the request in flight to its waiting caller.
    void SetWorkerResult(quint32 result);
    // Answers the start, stop or registration request being served.
    void AcknowledgeControlRequest();
    void SetCallbackEvent(ICallbackEvent* handler);
    ICallbackEvent* GetCallbackEvent() const;
    // The known controllers. Only the worker changes the list, so it reads
    // it without the lock; host threads take snapshots under it.
    const QList<ILuController*>& ControllerList() const;
    // Appends a controller that discovery created.
    void AddController(ILuController* controller);
    // Takes a controller out of the list without deleting it: a host may
    // still hold its handle. Retired controllers are deleted when the worker
    // ends.
    void RetireController(ILuController* controller);
    // Takes the first retired controller that matches out of the retired
    // ones, so that a device answering a later search gets its old object
    // (and handle) back instead of a new one; null when none matches.
    CLuControllerBase* ReviveController(const std::function<bool(CLuControllerBase*)>& matches);
    // True for a controller that a search dropped and none brought back: it
    // is served no device operation, as the service tick never polls it.
    bool IsRetired(const CLuControllerBase* controller) const;

signals:
    void signalFindControllers(int connectionType, QString controllerModels,
                               const QElapsedTimer* startTime, double maxWaitTime);
    void signalChangeConnectionParams(CLuControllerBase* ctrl, QStringList params,
                                      const QElapsedTimer* startTime, double maxWaitTime);
    void signalConnect(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void signalDisconnect(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void signalIsConnected(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void signalBeginTransaction(CLuControllerBase* ctrl, Transaction tr,
                                const QElapsedTimer* startTime, double maxWaitTime);
    void signalWaitForTransaction(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime);
    void signalAbortTransaction(CLuControllerBase* ctrl);
    void signalSendSoftwareTrigger(CLuControllerBase* ctrl, int triggerIndex,
                                   const QElapsedTimer* startTime, double maxWaitTime);
    void signalRegisterCallback(ICallbackEvent* handler);
    void signalUnregisterCallback(ICallbackEvent* handler);
    void signalStop();

protected:
    void run() override;

private:
    typedef std::function<void(const QElapsedTimer* startTime, double maxWaitTime)> RequestEmitter;

    // Queues one blocking request and waits for its result; WORKER_RESULT_FAILED
    // when called on the worker thread or when the worker no longer runs.
    // accepted, when given, is the operation's own check, made once the call
    // has its turn: false refuses the call with nothing queued.
    quint32 CallWorker(const std::function<bool()>& accepted, const RequestEmitter& emitRequest,
                       CLuControllerBase* connectedOf = nullptr, bool* connected = nullptr);
    // A callback registration's handshake; false when Exit has begun or the
    // worker never took the request.
    bool RegistrationRequest(const std::function<void()>& emitRequest);
    // Runs one start, stop or registration handshake with the worker; false
    // when the worker ended before it answered.
    bool ControlWorker(const std::function<void()>& emitRequest);
    bool StartWorker();
    void StopWorker();
    void ConnectRequests();
    void DisconnectRequests();
    double OperationBudget() const;
    QList<ILuController*> ControllersSnapshot() const;

    QList<ILuController*> m_controllers;        // written under m_controllersLock
    QList<ILuController*> m_retiredControllers; // worker thread only
    mutable QMutex m_controllersLock;
    // Host calls inside the object; Exit closes it before anything is freed.
    CCallGate m_callGate;
    CLuLibAPIHandler* m_handler;
    const double m_fallbackTimeout;
    quint32 m_workerResult;
    QMutex m_callLock;
    QElapsedTimer m_startTime;
    QMutex m_operationLock;
    QWaitCondition m_operationDone;
    quint64 m_operationRequested;  // guarded by m_operationLock
    quint64 m_operationAnswered;   // guarded by m_operationLock
    QMutex m_controlLock;
    QWaitCondition m_controlDone;
    quint64 m_controlRequested;    // guarded by m_controlLock
    quint64 m_controlAnswered;     // guarded by m_controlLock
    bool m_workerRunning;          // guarded by both m_operationLock and m_controlLock
    QTimer* m_timer;
    std::atomic<double> m_operationTimeout;
    int m_applicationArgc;
    char* m_applicationArgv[1];
    QCoreApplication* m_ownApplication;
    ICallbackEvent* m_callbackEvent;
};

} // namespace lulib
