// Device side of the controller base (worker thread), the connectable test,
// the reaction to a lost TCP connection, and the host operations that hand
// the controller to the API object's blocking calls.
#include "CLuControllerBase.h"

#include "AssignIfChanged.h"
#include "CLuLibAPI.h"
#include "interfaces/EventMessage.h"
#include "transport/IConnection.h"

#include <QNetworkInterface>

namespace lulib {

// Collapses every range to 0..0 and zeroes measured values and event counts in all existing
// entries; the sizes of the three lists are not changed. It ends with the virtual
// SetDefaultValues, so a family's override sets its values after this reset.
void CLuControllerBase::InitParams()
{
    for (CurrentOutputData& output : m_currentOutputs) {
        output.current.SetRange(0.0, 0.0);
        output.loadVoltage = 0.0;
        output.loadCurrent = 0.0;
    }
    for (TriggerInputData& input : m_triggerInputs) {
        input.delay.SetRange(0.0, 0.0);
        input.onTime.SetRange(0.0, 0.0);
        input.offTime.SetRange(0.0, 0.0);
        input.eventCount = 0;
    }
    for (VoltageOutputData& output : m_voltageOutputs) {
        output.voltage.SetRange(0.0, 0.0);
        output.autosense = false;
        output.optimalVoltage = 0.0;
        output.measuredVoltage = 0.0;
    }
    SetDefaultValues();
}

void CLuControllerBase::SetDefaultValues()
{
    for (CurrentOutputData& output : m_currentOutputs) {
        output.triggerIndex = 0;
        output.current.SetValue(0.0);
    }
    for (TriggerInputData& input : m_triggerInputs) {
        input.mode = TRIGGER_MODE_ENABLED;
        // An input's active value starts equal to its mode, TRIGGER_MODE_ENABLED.
        input.active = input.mode;
        input.delay.SetValue(0.0);
        input.onTime.SetValue(0.0);
        input.offTime.SetValue(0.0);
    }
    for (VoltageOutputData& output : m_voltageOutputs)
        output.voltage.SetValue(0.0);
}

void CLuControllerBase::SetVersions(const QString& firmwareVersion, const QString& hardwareVersion)
{
    // AssignIfChanged is used so that an unchanged version text is not written again while a host
    // thread may be reading it.
    AssignIfChanged(m_firmwareVersion, firmwareVersion);
    AssignIfChanged(m_hardwareVersion, hardwareVersion);
}

void CLuControllerBase::SetTransactionState(quint32 state)
{
    m_transactionState = state;
}

quint32 CLuControllerBase::GetTransactionState()
{
    return m_transactionState;
}

void CLuControllerBase::SetNewConnectionParams(const QStringList& params)
{
    m_newConnectionParams = params;
}

// The base accepts the change without touching the device. A family override reads
// m_newConnectionParams, which the worker sets just before this call.
bool CLuControllerBase::ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime)
{
    return true;
}

bool CLuControllerBase::CheckConnectable()
{
    if (m_connectionType == CONNECTION_TYPE_SERIAL)
        return true;
    if (!(m_connectionType & CONNECTION_TYPE_NETWORK_MASK))
        return false;
    const quint32 address = m_api ? m_api->StringToIPAddress(GetConnectionParam(0)) : 0;
    if (address == 0)
        return false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            // IPv6 entries are skipped; only IPv4 masks can be applied to the 32-bit address.
            if (entry.netmask().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const quint32 mask = entry.netmask().toIPv4Address();
            if ((entry.ip().toIPv4Address() & mask) == (address & mask))
                return true;
        }
    }
    return false;
}

bool CLuControllerBase::ConnectDevice(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Without a connection object there is nothing to open, so the call succeeds. Otherwise Open
    // gets whatever remains of the request's time budget.
    if (!m_connection)
        return true;
    return m_connection->Open(CLuLibAPI::GetRemainingTime(startTime, maxWaitTime));
}

void CLuControllerBase::DisconnectDevice(const QElapsedTimer* startTime, double maxWaitTime)
{
    if (m_connection)
        m_connection->Close(CLuLibAPI::GetRemainingTime(startTime, maxWaitTime));
}

bool CLuControllerBase::IsDeviceConnected(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Without a connection object the device is reported as connected.
    if (!m_connection)
        return true;
    return m_connection->IsOpen();
}

bool CLuControllerBase::BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime)
{
    m_transactionType = type;
    // The step counter restarts at 0 for each transaction; every PollDeviceTransaction adds one,
    // and GetTransactionStep reads it.
    m_transactionStep = 0;
    return true;
}

bool CLuControllerBase::PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    ++m_transactionStep;
    return true;
}

bool CLuControllerBase::ProcessDeviceIdle(const QElapsedTimer* startTime, double maxWaitTime)
{
    return true;
}

bool CLuControllerBase::EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    // The base's reset only: a family's abort must not run at the end of a transaction.
    CLuControllerBase::AbortDeviceTransaction();
    // The collected raw bytes are dropped only here, after the transaction has ended normally.
    m_rawRequestData.clear();
    m_rawReplyData.clear();
    m_rawTerminatorData.clear();
    return true;
}

void CLuControllerBase::AbortDeviceTransaction()
{
    // The raw byte arrays keep what was collected; only the caller's buffers are forgotten.
    m_transactionType = TRANSACTION_NONE;
    m_rawRequest = nullptr;
    m_rawRequestSize = 0;
    m_rawReply = nullptr;
    m_rawReplySize = 0;
    m_rawTerminator = nullptr;
    m_rawTerminatorSize = 0;
}

void CLuControllerBase::SetUserDefinedName(const QString& name)
{
    AssignIfChanged(m_userDefinedName, name);
}

// Works through GetTiming and GetPhysOutput, so a family's overrides of the setters take effect.
// These defaults differ from SetDefaultValues: triggers are disabled, times and currents go to
// their range minimum, and autosense is switched on. The trigger edge stays unchanged while
// m_triggerEdge is still 0.
void CLuControllerBase::ResetParamsToDefault()
{
    SetRunningMode(RUNNING_MODE_OFF);
    ILuTiming* timing = GetTiming();
    timing->SetTriggerEdge(TRIGGER_EDGE_POSITIVE);
    for (int i = 0; i < timing->GetTriggerInputCount(); ++i) {
        timing->SetTriggerMode(i, TRIGGER_MODE_DISABLED);
        // The indices stay below the trigger input count, so the base getters return no null
        // pointer here.
        for (IRangeValue* range : {timing->GetTriggerDelayTime(i), timing->GetTriggerOnTime(i), timing->GetTriggerOffTime(i)})
            range->SetValue(range->GetMin());
    }
    ILuPhysOutput* outputs = GetPhysOutput();
    for (int i = 0; i < outputs->GetCurrentOutputsCount(); ++i) {
        IRangeValue* current = outputs->GetCurrentOutputParams(i);
        current->SetValue(current->GetMin());
        outputs->SetTriggerIndex(i, 0);
    }
    for (int i = 0; i < outputs->GetVoltageOutputsCount(); ++i) {
        IRangeValue* voltage = outputs->GetVoltageOutputParams(i);
        voltage->SetValue(voltage->GetMin());
        outputs->SetVoltageOutputAutosense(i, true);
    }
}

// Only the caller's pointers and sizes are stored, not the bytes they point to. The caller's
// buffers must therefore stay valid until AbortDeviceTransaction or EndDeviceTransaction clears
// the pointers.
void CLuControllerBase::SetBuffersForRawSend(const char* request, quint32 requestSize,
                                             char* reply, quint32 replySize,
                                             const char* terminator, quint32 terminatorSize)
{
    m_rawRequest = request;
    m_rawRequestSize = requestSize;
    m_rawReply = reply;
    m_rawReplySize = replySize;
    m_rawTerminator = terminator;
    m_rawTerminatorSize = terminatorSize;
}

void CLuControllerBase::OnConnectionStateChange(lulib::TCP_STATE state)
{
    // Whatever the state: the transport only signals when the connection has gone.
    Q_UNUSED(state);
    if (!m_api)
        return;
    // Two events go out in order: an info event with the timeout text, then the disconnect event.
    m_api->FireEvent(this, 1, EVENT_PRIORITY_INFO, 0, "Connection timeout.", "LuLibAPI");
    m_api->FireDisconnectEvent(this);
}

// --- blocking host operations ---
// Each hands the controller to the API object, which serves it in the worker thread.

bool CLuControllerBase::Connect()
{
    // A controller that is not connectable is never queued; without an API object every host
    // operation below returns false or does nothing.
    if (!IsConnectable() || !m_api)
        return false;
    return m_api->Connect(this);
}

void CLuControllerBase::Disconnect()
{
    if (m_api)
        m_api->Disconnect(this);
}

bool CLuControllerBase::IsConnected()
{
    return m_api ? m_api->IsConnected(this) : false;
}

bool CLuControllerBase::ChangeConnectionParams(const QStringList& params)
{
    // The list travels with the request: the worker may be reading the one
    // of an earlier request while this thread waits for its turn.
    return m_api ? m_api->ChangeConnectionParams(this, params) : false;
}

bool CLuControllerBase::BeginTransaction(Transaction transaction)
{
    return m_api ? m_api->BeginTransaction(this, transaction) : false;
}

bool CLuControllerBase::WaitForTransaction()
{
    return m_api ? m_api->WaitForTransaction(this) : false;
}

void CLuControllerBase::AbortTransaction()
{
    if (m_api)
        m_api->AbortTransaction(this);
}

bool CLuControllerBase::SendSoftwareTrigger(int triggerIndex)
{
    return m_api ? m_api->SendSoftwareTrigger(this, triggerIndex) : false;
}

} // namespace lulib
