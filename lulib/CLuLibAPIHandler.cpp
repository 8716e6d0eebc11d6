/*
 * The worker-thread side of every blocking request. Each device slot checks the controller and the
 * caller's remaining budget, runs the device step, and stores one result for the waiting caller
 * with SetWorkerResult. Registration and stop slots answer their handshake with
 * AcknowledgeControlRequest instead. A transaction's state goes from IDLE to RUNNING on begin, to
 * DONE once a poll succeeds, and back to IDLE on end, abort or failure. OnProcessTimer, the
 * service tick, polls running transactions and lets idle controllers do their idle work, all under
 * one 50 ms budget.
 */
#include "CLuLibAPIHandler.h"

#include "CControllerDiscovery.h"
#include "CLuLibAPI.h"
#include "controller/CLuControllerBase.h"

namespace lulib {

namespace {

// Budget of every controller step of one service tick, shared by all of them.
const double SERVICE_TICK_BUDGET = 0.05;
// Pause between two polls of a transaction that a caller waits for.
const double TRANSACTION_POLL_PAUSE = 0.02;

// The remaining time is clamped at 0, so a 2.0 s budget with 2.1 s already elapsed gives 0 and
// this returns false.
bool HasTimeLeft(const QElapsedTimer* startTime, double maxWaitTime)
{
    return CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) > 0.0;
}

} // namespace

CLuLibAPIHandler::CLuLibAPIHandler(CLuLibAPI* api)
    : m_api(api)
{
}

void CLuLibAPIHandler::LogControllerEvent(CLuControllerBase* ctrl, quint32 priority, const QString& text)
{
    // Type, code and source are fixed, so the handler's messages differ only in priority and text.
    m_api->FireEvent(ctrl, 1, priority, 0, text, QStringLiteral("LuLibAPI"));
}

void CLuLibAPIHandler::OnFindControllers(int connectionType, QString controllerModels,
                                         const QElapsedTimer* startTime, double maxWaitTime)
{
    // The budget only decides whether the search begins; the search keeps
    // its own fixed waits.
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        return;
    }
    // Discovery shares the caller's clock and budget. The result is DONE once the search has run,
    // whatever it found.
    CControllerDiscovery(m_api).Run(connectionType, controllerModels, startTime, maxWaitTime);
    m_api->SetWorkerResult(WORKER_RESULT_DONE);
}

void CLuLibAPIHandler::OnChangeConnectionParams(CLuControllerBase* ctrl, QStringList params,
                                                const QElapsedTimer* startTime, double maxWaitTime)
{
    // The parameters of a connected controller are not changed.
    if (m_api->IsRetired(ctrl) || ctrl->IsDeviceConnected(startTime, maxWaitTime)) {
        // IsRetired is tested first, so a dropped controller is refused without any device
        // exchange.
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        return;
    }
    // The parameters are handed to the controller first; ChangeDeviceConnectionParams then applies
    // them within the same budget.
    ctrl->SetNewConnectionParams(params);
    m_api->SetWorkerResult(ctrl->ChangeDeviceConnectionParams(startTime, maxWaitTime)
                               ? WORKER_RESULT_DONE : WORKER_RESULT_FAILED);
}

void CLuLibAPIHandler::OnConnectController(CLuControllerBase* ctrl, const QElapsedTimer* startTime,
                                           double maxWaitTime)
{
    // A controller that a search dropped is not served by the service tick:
    // it would hold its connection with no transaction ever polled.
    if (m_api->IsRetired(ctrl)) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    // The caller is woken before the event is fired, so it may run on while
    // the host callback receives the event.
    if (ctrl->IsDeviceConnected(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_DONE);
        LogControllerEvent(ctrl, EVENT_PRIORITY_INFO, QStringLiteral("Connected to device."));
        return;
    }
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        LogControllerEvent(ctrl, EVENT_PRIORITY_ERROR,
                           QStringLiteral("Could not connect to device. Operation timeout..."));
        return;
    }
    const bool connected = ctrl->ConnectDevice(startTime, maxWaitTime);
    // The state is reset after every connect attempt, whether it succeeded or not, so a new
    // connection never carries an earlier transaction state.
    ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
    if (connected) {
        m_api->SetWorkerResult(WORKER_RESULT_DONE);
        LogControllerEvent(ctrl, EVENT_PRIORITY_INFO, QStringLiteral("Connected to device."));
    } else {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        LogControllerEvent(ctrl, EVENT_PRIORITY_ERROR, QStringLiteral("Could not connect to device."));
    }
}

void CLuLibAPIHandler::OnDisconnectController(CLuControllerBase* ctrl, const QElapsedTimer* startTime,
                                              double maxWaitTime)
{
    // An already disconnected controller still gets DONE and the "Disconnected" event. TIMEOUT
    // comes only when the device is connected and no budget is left.
    if (ctrl->IsDeviceConnected(startTime, maxWaitTime)) {
        if (!HasTimeLeft(startTime, maxWaitTime)) {
            m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
            return;
        }
        ctrl->DisconnectDevice(startTime, maxWaitTime);
        ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
    }
    m_api->SetWorkerResult(WORKER_RESULT_DONE);
    LogControllerEvent(ctrl, EVENT_PRIORITY_INFO, QStringLiteral("Disconnected from device."));
}

void CLuLibAPIHandler::OnIsConnected(CLuControllerBase* ctrl, const QElapsedTimer* startTime, double maxWaitTime)
{
    // The result is always DONE: the answer is carried in the controller's connected flag, not in
    // the result.
    ctrl->SetConnectedFlag(ctrl->IsDeviceConnected(startTime, maxWaitTime));
    m_api->SetWorkerResult(WORKER_RESULT_DONE);
}

void CLuLibAPIHandler::OnBeginTransaction(CLuControllerBase* ctrl, Transaction tr,
                                          const QElapsedTimer* startTime, double maxWaitTime)
{
    // Every refusal is checked before the budget. A controller that is retired, not connected or
    // busy gets FAILED, not TIMEOUT, even with no time left.
    if (m_api->IsRetired(ctrl) || !ctrl->IsDeviceConnected(startTime, maxWaitTime)
        || ctrl->GetTransactionState() != TRANSACTION_STATE_IDLE) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        return;
    }
    // From RUNNING, either the service tick or OnWaitForTransaction moves the state to DONE.
    if (ctrl->BeginDeviceTransaction(tr, startTime, maxWaitTime)) {
        ctrl->SetTransactionState(TRANSACTION_STATE_RUNNING);
        m_api->SetWorkerResult(WORKER_RESULT_DONE);
        return;
    }
    // No half-begun transaction may stay set.
    ctrl->AbortDeviceTransaction();
    ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
    m_api->SetWorkerResult(WORKER_RESULT_FAILED);
}

void CLuLibAPIHandler::OnWaitForTransaction(CLuControllerBase* ctrl, const QElapsedTimer* startTime,
                                            double maxWaitTime)
{
    if (!ctrl->IsDeviceConnected(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    // DONE is accepted as well, because a tick may already have finished polling before the caller
    // asked to wait.
    const quint32 state = ctrl->GetTransactionState();
    if (state != TRANSACTION_STATE_RUNNING && state != TRANSACTION_STATE_DONE) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        // A running transaction is aborted here rather than left set when the budget is already
        // spent.
        ctrl->AbortDeviceTransaction();
        ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        return;
    }
    // The event loop does not turn while this slot runs, so no tick polls
    // the transaction meanwhile: poll it here.
    while (ctrl->GetTransactionState() == TRANSACTION_STATE_RUNNING) {
        if (!HasTimeLeft(startTime, maxWaitTime))
            break;
        if (ctrl->PollDeviceTransaction(startTime, maxWaitTime))
            ctrl->SetTransactionState(TRANSACTION_STATE_DONE);
        else
            CLuLibAPI::Sleep(TRANSACTION_POLL_PAUSE);
    }
    // The loop ends either with DONE, after which the transaction is ended and reset, or with the
    // state still RUNNING once time ran out. The second case aborts and reports TIMEOUT. For
    // example, with 1 s left and every poll failing, there is about one poll per 20 ms pause until
    // the budget is gone.
    if (ctrl->GetTransactionState() == TRANSACTION_STATE_DONE) {
        const bool ended = ctrl->EndDeviceTransaction(startTime, maxWaitTime);
        ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
        m_api->SetWorkerResult(ended ? WORKER_RESULT_DONE : WORKER_RESULT_FAILED);
        return;
    }
    ctrl->AbortDeviceTransaction();
    ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
    m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
}

void CLuLibAPIHandler::OnAbortTransaction(CLuControllerBase* ctrl)
{
    // Runs in any state, with no connection or budget check, and always reports DONE.
    ctrl->AbortDeviceTransaction();
    ctrl->SetTransactionState(TRANSACTION_STATE_IDLE);
    m_api->SetWorkerResult(WORKER_RESULT_DONE);
}

void CLuLibAPIHandler::OnSendSoftwareTrigger(CLuControllerBase* ctrl, int triggerIndex,
                                             const QElapsedTimer* startTime, double maxWaitTime)
{
    // A trigger is refused while any transaction is not idle. The budget is checked before the
    // retired and connection checks, so with no time left even a retired controller gets TIMEOUT.
    if (ctrl->GetTransactionState() != TRANSACTION_STATE_IDLE) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    if (!HasTimeLeft(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_TIMEOUT);
        return;
    }
    if (m_api->IsRetired(ctrl) || !ctrl->IsDeviceConnected(startTime, maxWaitTime)) {
        m_api->SetWorkerResult(WORKER_RESULT_FAILED);
        return;
    }
    m_api->SetWorkerResult(ctrl->SendDeviceSoftwareTrigger(triggerIndex, startTime, maxWaitTime)
                               ? WORKER_RESULT_DONE : WORKER_RESULT_FAILED);
}

void CLuLibAPIHandler::OnRegisterCallback(ICallbackEvent* handler)
{
    // Replaces whichever handler was registered before. The reply goes through the control
    // handshake, not SetWorkerResult.
    m_api->SetCallbackEvent(handler);
    m_api->AcknowledgeControlRequest();
}

void CLuLibAPIHandler::OnUnregisterCallback(ICallbackEvent* handler)
{
    // Only the current handler is cleared; any other handler leaves it unchanged, but the request
    // is still acknowledged.
    if (m_api->GetCallbackEvent() == handler)
        m_api->SetCallbackEvent(nullptr);
    m_api->AcknowledgeControlRequest();
}

void CLuLibAPIHandler::OnProcessTimer()
{
    // One clock serves the whole tick, so all controllers share 0.05 s. Controllers late in the
    // list may find the budget already spent by earlier ones.
    QElapsedTimer tickStart;
    tickStart.start();
    for (ILuController* controller : std::as_const(m_api->ControllerList())) {
        // List entries that are not CLuControllerBase objects are skipped.
        CLuControllerBase* ctrl = dynamic_cast<CLuControllerBase*>(controller);
        if (!ctrl || !ctrl->IsDeviceConnected(&tickStart, SERVICE_TICK_BUDGET))
            continue;
        if (ctrl->GetTransactionState() == TRANSACTION_STATE_RUNNING
            && ctrl->PollDeviceTransaction(&tickStart, SERVICE_TICK_BUDGET))
            ctrl->SetTransactionState(TRANSACTION_STATE_DONE);
        // Idle work runs only when the controller holds no transaction at all. This is judged by
        // the transaction itself, not by its state.
        if (ctrl->GetTransaction() == TRANSACTION_NONE)
            ctrl->ProcessDeviceIdle(&tickStart, SERVICE_TICK_BUDGET);
    }
}

void CLuLibAPIHandler::OnStop()
{
    // This slot only answers the stop handshake; it ends nothing itself.
    m_api->AcknowledgeControlRequest();
}

} // namespace lulib
