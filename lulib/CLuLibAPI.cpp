#include "CLuLibAPI.h"

#include "CLuLibAPIHandler.h"
#include "LuAssert.h"
#include "controller/CLuControllerBase.h"
#include "platform/Sleep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaType>
#include <QMutexLocker>
#include <QTimer>

namespace lulib {

namespace {

// The one API object of the process. Published only once its worker is ready.
std::atomic<CLuLibAPI*> g_luLibAPI{nullptr};
// Serialises Init and Exit of the process's API object.
QMutex g_lifetimeLock;

const int SERVICE_TICK_MS = 50;
const unsigned long WORKER_END_WAIT_MS = 3000;
const unsigned long WORKER_TERMINATE_WAIT_MS = 2000;

} // namespace

CLuLibAPI::CLuLibAPI()
    : m_handler(nullptr)
    , m_fallbackTimeout(3.0)
    , m_workerResult(WORKER_RESULT_DONE)
    , m_operationRequested(0)
    , m_operationAnswered(0)
    , m_controlRequested(0)
    , m_controlAnswered(0)
    , m_workerRunning(false)
    , m_timer(nullptr)
    , m_operationTimeout(10.0)
    , m_applicationArgc(0)
    , m_applicationArgv{nullptr}
    , m_ownApplication(nullptr)
    , m_callbackEvent(nullptr)
{
    // Queued signals and timers need a core application object; a host that
    // has its own keeps it, and we never touch it.
    if (!QCoreApplication::instance())
        m_ownApplication = new QCoreApplication(m_applicationArgc, m_applicationArgv);
}

CLuLibAPI::~CLuLibAPI()
{
    delete m_ownApplication;
    m_ownApplication = nullptr;
}

// ---------------------------------------------------------------------------
// Library lifetime

void CLuLibAPI::Init()
{
    // From a host callback: an API object exists, and a host thread in Exit
    // may hold the lifetime lock while it waits for this worker.
    CLuLibAPI* running = g_luLibAPI.load();
    if (running && running->IsWorkerThread())
        return;
    QMutexLocker lifetime(&g_lifetimeLock);
    if (g_luLibAPI.load())
        return;
    CLuLibAPI* api = new CLuLibAPI();
    if (!api->StartWorker()) {
        // The worker never ran: nothing of it is left to wait for.
        delete api;
        return;
    }
    g_luLibAPI.store(api);
}

void CLuLibAPI::Exit()
{
    CLuLibAPI* api = g_luLibAPI.load();
    // Called from a host callback the worker would wait for itself.
    if (!api || api->IsWorkerThread())
        return;
    QMutexLocker lifetime(&g_lifetimeLock);
    api = g_luLibAPI.load();
    if (!api)
        return;
    // Host threads inside a blocking call or a registration get their answer
    // (later ones are refused) and leave before the worker deletes the
    // controllers and we delete the object whose locks they hold.
    api->m_callGate.CloseAndWaitUntilEmpty();
    api->StopWorker();
    g_luLibAPI.store(nullptr);
    if (api->isRunning()) {
        // A thread that would not even end when terminated may still use the
        // object; leaving it is the only safe choice.
        LU_ASSERT(!api->isRunning());
        return;
    }
    delete api;
}

CLuLibAPI* CLuLibAPI::Instance()
{
    return g_luLibAPI.load();
}

bool CLuLibAPI::StartWorker()
{
    QMutexLocker locker(&m_controlLock);
    const quint64 ticket = ++m_controlRequested;
    start(QThread::TimeCriticalPriority);
    if (!isRunning())
        return false;
    // The worker reports ready through the same answer as every other
    // control request; it cannot come before we wait, since we hold the lock.
    while (m_controlAnswered < ticket && !isFinished())
        m_controlDone.wait(&m_controlLock, 100);
    return m_controlAnswered >= ticket;
}

void CLuLibAPI::StopWorker()
{
    // Every request queued before the stop request is served before it.
    ControlWorker([this] { emit signalStop(); });
    quit();
    if (wait(WORKER_END_WAIT_MS))
        return;
    // Last resort: the worker is stuck in a request and would never end.
    LU_ASSERT(!"worker did not end in time");
    terminate();
    wait(WORKER_TERMINATE_WAIT_MS);
}

// ---------------------------------------------------------------------------
// Worker thread

void CLuLibAPI::run()
{
    setPriority(QThread::TimeCriticalPriority);

    qRegisterMetaType<UINT16>("UINT16");
    qRegisterMetaType<UINT32>("UINT32");
    qRegisterMetaType<CLuControllerBase*>("CLuControllerBase*");
    qRegisterMetaType<Transaction>("Transaction");

    m_timer = new QTimer();
    m_handler = new CLuLibAPIHandler(this);
    m_callbackEvent = nullptr;

    ConnectRequests();
    m_timer->start(SERVICE_TICK_MS);

    {
        QMutexLocker operation(&m_operationLock);
        QMutexLocker control(&m_controlLock);
        m_workerRunning = true;
    }
    AcknowledgeControlRequest();

    exec();

    m_timer->stop();
    DisconnectRequests();
    {
        // From now on no request can be served: callers that come too late
        // must not wait for an answer.
        QMutexLocker operation(&m_operationLock);
        QMutexLocker control(&m_controlLock);
        m_workerRunning = false;
        m_operationDone.wakeAll();
        m_controlDone.wakeAll();
    }
    delete m_timer;
    m_timer = nullptr;
    delete m_handler;
    m_handler = nullptr;
    QList<ILuController*> controllers;
    {
        QMutexLocker locker(&m_controllersLock);
        controllers.swap(m_controllers);
    }
    for (ILuController* controller : std::as_const(controllers))
        delete controller;
    for (ILuController* controller : m_retiredControllers)
        delete controller;
    m_retiredControllers.clear();
}

void CLuLibAPI::ConnectRequests()
{
    // The device requests are connected in order; the chain ends at the
    // first one that fails. Stop, registration and the timer always follow.
    const CLuLibAPIHandler* h = m_handler;
    (void)(connect(this, &CLuLibAPI::signalFindControllers, h, &CLuLibAPIHandler::OnFindControllers)
        && connect(this, &CLuLibAPI::signalChangeConnectionParams, h, &CLuLibAPIHandler::OnChangeConnectionParams)
        && connect(this, &CLuLibAPI::signalConnect, h, &CLuLibAPIHandler::OnConnectController)
        && connect(this, &CLuLibAPI::signalDisconnect, h, &CLuLibAPIHandler::OnDisconnectController)
        && connect(this, &CLuLibAPI::signalIsConnected, h, &CLuLibAPIHandler::OnIsConnected)
        && connect(this, &CLuLibAPI::signalBeginTransaction, h, &CLuLibAPIHandler::OnBeginTransaction)
        && connect(this, &CLuLibAPI::signalWaitForTransaction, h, &CLuLibAPIHandler::OnWaitForTransaction)
        && connect(this, &CLuLibAPI::signalAbortTransaction, h, &CLuLibAPIHandler::OnAbortTransaction)
        && connect(this, &CLuLibAPI::signalSendSoftwareTrigger, h, &CLuLibAPIHandler::OnSendSoftwareTrigger));
    connect(this, &CLuLibAPI::signalStop, h, &CLuLibAPIHandler::OnStop);
    connect(this, &CLuLibAPI::signalRegisterCallback, h, &CLuLibAPIHandler::OnRegisterCallback);
    connect(this, &CLuLibAPI::signalUnregisterCallback, h, &CLuLibAPIHandler::OnUnregisterCallback);
    connect(m_timer, &QTimer::timeout, h, &CLuLibAPIHandler::OnProcessTimer);
}

void CLuLibAPI::DisconnectRequests()
{
    const CLuLibAPIHandler* h = m_handler;
    disconnect(this, &CLuLibAPI::signalFindControllers, h, &CLuLibAPIHandler::OnFindControllers);
    disconnect(this, &CLuLibAPI::signalChangeConnectionParams, h, &CLuLibAPIHandler::OnChangeConnectionParams);
    disconnect(this, &CLuLibAPI::signalConnect, h, &CLuLibAPIHandler::OnConnectController);
    disconnect(this, &CLuLibAPI::signalDisconnect, h, &CLuLibAPIHandler::OnDisconnectController);
    disconnect(this, &CLuLibAPI::signalIsConnected, h, &CLuLibAPIHandler::OnIsConnected);
    disconnect(this, &CLuLibAPI::signalBeginTransaction, h, &CLuLibAPIHandler::OnBeginTransaction);
    disconnect(this, &CLuLibAPI::signalWaitForTransaction, h, &CLuLibAPIHandler::OnWaitForTransaction);
    disconnect(this, &CLuLibAPI::signalAbortTransaction, h, &CLuLibAPIHandler::OnAbortTransaction);
    disconnect(this, &CLuLibAPI::signalSendSoftwareTrigger, h, &CLuLibAPIHandler::OnSendSoftwareTrigger);
    disconnect(this, &CLuLibAPI::signalStop, h, &CLuLibAPIHandler::OnStop);
    disconnect(m_timer, &QTimer::timeout, h, &CLuLibAPIHandler::OnProcessTimer);
    disconnect(this, &CLuLibAPI::signalRegisterCallback, h, &CLuLibAPIHandler::OnRegisterCallback);
    disconnect(this, &CLuLibAPI::signalUnregisterCallback, h, &CLuLibAPIHandler::OnUnregisterCallback);
}

bool CLuLibAPI::IsWorkerThread() const
{
    return QThread::currentThread() == this;
}

void CLuLibAPI::SetWorkerResult(quint32 result)
{
    QMutexLocker locker(&m_operationLock);
    m_workerResult = result;
    // One blocking request is in flight at a time (m_callLock): this answer
    // is the one its caller waits for.
    m_operationAnswered = m_operationRequested;
    m_operationDone.wakeAll();
}

void CLuLibAPI::AcknowledgeControlRequest()
{
    QMutexLocker locker(&m_controlLock);
    // Control requests are queued in the order of their tickets and served
    // one by one, so each answer completes the oldest one waiting.
    ++m_controlAnswered;
    m_controlDone.wakeAll();
}

void CLuLibAPI::SetCallbackEvent(ICallbackEvent* handler)
{
    m_callbackEvent = handler;
}

ICallbackEvent* CLuLibAPI::GetCallbackEvent() const
{
    return m_callbackEvent;
}

const QList<ILuController*>& CLuLibAPI::ControllerList() const
{
    LU_ASSERT(IsWorkerThread());
    return m_controllers;
}

void CLuLibAPI::AddController(ILuController* controller)
{
    LU_ASSERT(IsWorkerThread());
    QMutexLocker locker(&m_controllersLock);
    m_controllers.append(controller);
}

void CLuLibAPI::RetireController(ILuController* controller)
{
    LU_ASSERT(IsWorkerThread());
    QMutexLocker locker(&m_controllersLock);
    if (m_controllers.removeOne(controller))
        m_retiredControllers.append(controller);
}

QList<ILuController*> CLuLibAPI::ControllersSnapshot() const
{
    // A copy shares the list's block; the worker's next change detaches its
    // own list and leaves the copy as it was.
    QMutexLocker locker(&m_controllersLock);
    return m_controllers;
}

CLuControllerBase* CLuLibAPI::ReviveController(const std::function<bool(CLuControllerBase*)>& matches)
{
    LU_ASSERT(IsWorkerThread());
    for (int i = 0; i < m_retiredControllers.size(); ++i) {
        CLuControllerBase* controller = dynamic_cast<CLuControllerBase*>(m_retiredControllers.at(i));
        if (controller && matches(controller)) {
            m_retiredControllers.removeAt(i);
            return controller;
        }
    }
    return nullptr;
}

bool CLuLibAPI::IsRetired(const CLuControllerBase* controller) const
{
    LU_ASSERT(IsWorkerThread());
    for (const ILuController* retired : m_retiredControllers) {
        if (retired == controller)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Blocking calls

double CLuLibAPI::OperationBudget() const
{
    const double timeout = m_operationTimeout.load();
    return timeout == 0.0 ? m_fallbackTimeout : timeout;
}

quint32 CLuLibAPI::CallWorker(const std::function<bool()>& accepted, const RequestEmitter& emitRequest,
                              CLuControllerBase* connectedOf, bool* connected)
{
    if (connected)
        *connected = false;
    // While Exit runs nothing may be touched that it is about to free.
    CCallPass pass(m_callGate);
    if (!pass.IsAdmitted())
        return WORKER_RESULT_FAILED;
    // A host callback runs on the worker, which could never serve the request.
    if (IsWorkerThread()) {
        if (connected)
            *connected = connectedOf->GetConnectedFlag();
        return WORKER_RESULT_FAILED;
    }
    QMutexLocker call(&m_callLock);
    // Checked once no other request is in flight: a search re-checks a
    // controller by beginning a read on it, and a check made meanwhile would
    // take that read for the host's own transaction.
    if (accepted && !accepted())
        return WORKER_RESULT_FAILED;
    QMutexLocker operation(&m_operationLock);
    // A call that waited for its turn while Exit began is not queued any more.
    if (!m_workerRunning || m_callGate.IsClosed()) {
        if (connected)
            *connected = connectedOf->GetConnectedFlag();
        return WORKER_RESULT_FAILED;
    }
    const quint64 ticket = ++m_operationRequested;
    m_startTime.start();
    emitRequest(&m_startTime, OperationBudget());
    while (m_operationAnswered < ticket && m_workerRunning)
        m_operationDone.wait(&m_operationLock);
    const quint32 result = m_operationAnswered >= ticket ? m_workerResult : quint32(WORKER_RESULT_FAILED);
    if (connected)
        *connected = connectedOf->GetConnectedFlag();
    return result;
}

bool CLuLibAPI::RegistrationRequest(const std::function<void()>& emitRequest)
{
    CCallPass pass(m_callGate);
    return pass.IsAdmitted() && ControlWorker(emitRequest);
}

bool CLuLibAPI::ControlWorker(const std::function<void()>& emitRequest)
{
    QMutexLocker locker(&m_controlLock);
    if (!m_workerRunning)
        return false;
    const quint64 ticket = ++m_controlRequested;
    emitRequest();
    while (m_controlAnswered < ticket && m_workerRunning)
        m_controlDone.wait(&m_controlLock);
    return m_controlAnswered >= ticket;
}

bool CLuLibAPI::FindControllers(int connectionType, const QString& controllerModels)
{
    return CallWorker(nullptr, [&](const QElapsedTimer* start, double budget) {
               emit signalFindControllers(connectionType, controllerModels, start, budget);
           }) == WORKER_RESULT_DONE;
}

bool CLuLibAPI::ChangeConnectionParams(CLuControllerBase* controller, const QStringList& params)
{
    return CallWorker(nullptr, [&](const QElapsedTimer* start, double budget) {
               emit signalChangeConnectionParams(controller, params, start, budget);
           }) == WORKER_RESULT_DONE;
}

bool CLuLibAPI::Connect(CLuControllerBase* controller)
{
    return CallWorker(nullptr, [&](const QElapsedTimer* start, double budget) {
               emit signalConnect(controller, start, budget);
           }) == WORKER_RESULT_DONE;
}

void CLuLibAPI::Disconnect(CLuControllerBase* controller)
{
    CallWorker(nullptr, [&](const QElapsedTimer* start, double budget) {
        emit signalDisconnect(controller, start, budget);
    });
}

bool CLuLibAPI::IsConnected(CLuControllerBase* controller)
{
    bool connected = false;
    CallWorker(nullptr, [&](const QElapsedTimer* start, double budget) {
        emit signalIsConnected(controller, start, budget);
    }, controller, &connected);
    return connected;
}

bool CLuLibAPI::BeginTransaction(CLuControllerBase* controller, Transaction transaction)
{
    const auto accepted = [&] {
        return controller->GetTransaction() == TRANSACTION_NONE
            && (transaction & controller->GetAvailableTransactionTypes()) != 0;
    };
    return CallWorker(accepted, [&](const QElapsedTimer* start, double budget) {
               emit signalBeginTransaction(controller, transaction, start, budget);
           }) == WORKER_RESULT_DONE;
}

bool CLuLibAPI::WaitForTransaction(CLuControllerBase* controller)
{
    const auto accepted = [&] { return controller->GetTransaction() != TRANSACTION_NONE; };
    return CallWorker(accepted, [&](const QElapsedTimer* start, double budget) {
               emit signalWaitForTransaction(controller, start, budget);
           }) == WORKER_RESULT_DONE;
}

void CLuLibAPI::AbortTransaction(CLuControllerBase* controller)
{
    const auto accepted = [&] { return controller->GetTransaction() != TRANSACTION_NONE; };
    CallWorker(accepted, [&](const QElapsedTimer*, double) {
        emit signalAbortTransaction(controller);
    });
}

bool CLuLibAPI::SendSoftwareTrigger(CLuControllerBase* controller, int triggerIndex)
{
    const auto accepted = [&] { return controller->GetTransaction() == TRANSACTION_NONE; };
    return CallWorker(accepted, [&](const QElapsedTimer* start, double budget) {
               emit signalSendSoftwareTrigger(controller, triggerIndex, start, budget);
           }) == WORKER_RESULT_DONE;
}

// ---------------------------------------------------------------------------
// Time helpers

double CLuLibAPI::GetRemainingTime(const QElapsedTimer* startTime, double maxWaitTime)
{
    LU_ASSERT(startTime && startTime->isValid());
    if (!startTime || !startTime->isValid())
        return 0.0;
    const double remaining = maxWaitTime - startTime->elapsed() / 1000.0;
    return remaining < 0.0 ? 0.0 : remaining;
}

void CLuLibAPI::Sleep(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    if (!(milliseconds >= 1.0))
        return;
    ::lulib::Sleep(milliseconds >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(milliseconds));
}

// ---------------------------------------------------------------------------
// ILuLibAPI

QString CLuLibAPI::GetSupportedControllers()
{
    return QStringLiteral("LU1,LU6,ENLUX,HVLUX,ENLU4");
}

ILuController* CLuLibAPI::CreateDummyController(const QString&, const QString&)
{
    return nullptr;
}

QList<ILuController*> CLuLibAPI::GetAllControllers()
{
    return ControllersSnapshot();
}

// The lookups run in host threads: they read a snapshot, never the list
// itself, which a non-const loop would detach (a hidden write).
ILuController* CLuLibAPI::GetControllerByUnique(const QString& uniqueAddress)
{
    const QList<ILuController*> controllers = ControllersSnapshot();
    for (ILuController* controller : controllers) {
        if (controller->GetUniqueAddress() == uniqueAddress)
            return controller;
    }
    return nullptr;
}

QList<ILuController*> CLuLibAPI::GetControllers(unsigned int connectionType, const QString& connectionParam)
{
    QList<ILuController*> found;
    const QList<ILuController*> controllers = ControllersSnapshot();
    for (ILuController* controller : controllers) {
        if ((controller->GetConnectionType() & connectionType) == 0)
            continue;
        if (!connectionParam.isEmpty() && controller->GetConnectionParam(0) != connectionParam)
            continue;
        found.append(controller);
    }
    return found;
}

void CLuLibAPI::SetOperationTimeout(double seconds)
{
    m_operationTimeout.store(seconds);
}

double CLuLibAPI::GetOperationTimeout()
{
    return m_operationTimeout.load();
}

bool CLuLibAPI::RegisterCallback(ICallbackEvent* handler)
{
    if (IsWorkerThread()) {
        m_callbackEvent = handler;
        return true;
    }
    return RegistrationRequest([&] { emit signalRegisterCallback(handler); });
}

bool CLuLibAPI::UnregisterCallback(ICallbackEvent* handler)
{
    if (IsWorkerThread()) {
        if (m_callbackEvent == handler)
            m_callbackEvent = nullptr;
        return true;
    }
    return RegistrationRequest([&] { emit signalUnregisterCallback(handler); });
}

QString CLuLibAPI::IPAddressToString(unsigned int ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((ip >> 24) & 0xFF)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

unsigned int CLuLibAPI::StringToIPAddress(const QString& text)
{
    // Four unsigned decimal numbers, each after optional white space, with
    // one separator character of any kind between them. What cannot be read
    // counts as 0, and the reading stops there.
    const QString s = text;
    int pos = 0;
    const int length = s.size();
    auto skipSpace = [&] {
        while (pos < length && s.at(pos).isSpace())
            ++pos;
    };
    auto readNumber = [&](quint32& value) -> bool {
        skipSpace();
        const int begin = pos;
        quint32 number = 0;
        while (pos < length && s.at(pos) >= QLatin1Char('0') && s.at(pos) <= QLatin1Char('9')) {
            number = number * 10u + quint32(s.at(pos).unicode() - '0');
            ++pos;
        }
        value = number;
        return pos > begin;
    };
    quint32 parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            skipSpace();
            if (pos >= length)
                break;
            ++pos;  // the separator is not checked
        }
        if (!readNumber(parts[i]))
            break;
    }
    return ((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) | ((parts[2] & 0xFF) << 8) | (parts[3] & 0xFF);
}

QString CLuLibAPI::MACAddressToString(quint64 mac)
{
    QString text;
    for (int shift = 40; shift >= 0; shift -= 8) {
        if (!text.isEmpty())
            text += QLatin1Char(':');
        text += QStringLiteral("%1").arg(uint((mac >> shift) & 0xFF), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString CLuLibAPI::GetAPIVersion()
{
    return QStringLiteral(LULIB_VERSION_TEXT);
}

// ---------------------------------------------------------------------------
// Events

bool CLuLibAPI::FireEvent(ILuController* controller, quint32 type, quint32 priority, quint32 code,
                          const QString& text, const QString& source)
{
    LU_ASSERT(IsWorkerThread());
    if (!m_callbackEvent)
        return false;
    EventMessage message;
    message.type = type;
    message.time = QDateTime::currentSecsSinceEpoch();
    message.priority = priority;
    message.code = code;
    message.text = text;
    message.source = source;
    m_callbackEvent->LogEventMessage(controller, message);
    return true;
}

bool CLuLibAPI::FireDisconnectEvent(ILuController* controller)
{
    LU_ASSERT(IsWorkerThread());
    if (!m_callbackEvent)
        return false;
    m_callbackEvent->Disconnect(controller);
    return true;
}

} // namespace lulib
