// Device side of the controller base (worker thread), the connectable test,
// the reaction to a lost TCP connection, and the host operations that hand
// the controller to the API object's blocking calls.
#include "CLuControllerBase.h"

#include "transport/IConnection.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace lulib {

namespace {
double RemainingTime(const QElapsedTimer* startTime, double maxWaitTime)
{
    if (!startTime || !startTime->isValid())
        return maxWaitTime > 0.0 ? maxWaitTime : 0.0;
    const double remaining = maxWaitTime - static_cast<double>(startTime->elapsed()) / 1000.0;
    return remaining > 0.0 ? remaining : 0.0;
}
}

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
    m_firmwareVersion = firmwareVersion;
    m_hardwareVersion = hardwareVersion;
}

void CLuControllerBase::SetTransactionState(quint32 state)
{
    m_transactionState = state;
}

quint32 CLuControllerBase::GetTransactionState()
{
    return m_transactionState;
}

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
    const quint32 address = QHostAddress(GetConnectionParam(0)).toIPv4Address();
    if (address == 0)
        return false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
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
    if (!m_connection)
        return true;
    return m_connection->Open(RemainingTime(startTime, maxWaitTime));
}

void CLuControllerBase::DisconnectDevice(const QElapsedTimer* startTime, double maxWaitTime)
{
    if (m_connection)
        m_connection->Close(RemainingTime(startTime, maxWaitTime));
}

bool CLuControllerBase::IsDeviceConnected(const QElapsedTimer* startTime, double maxWaitTime)
{
    if (!m_connection)
        return true;
    return m_connection->IsOpen();
}

bool CLuControllerBase::BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime)
{
    m_transactionType = type;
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
    AbortDeviceTransaction();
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
    m_userDefinedName = name;
}

void CLuControllerBase::ResetParamsToDefault()
{
    SetRunningMode(RUNNING_MODE_OFF);
    ILuTiming* timing = GetTiming();
    timing->SetTriggerEdge(TRIGGER_EDGE_POSITIVE);
    for (int i = 0; i < timing->GetTriggerInputCount(); ++i) {
        timing->SetTriggerMode(i, TRIGGER_MODE_DISABLED);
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
    Q_UNUSED(state);
}

// --- blocking host operations ---

bool CLuControllerBase::Connect()
{
    if (!IsConnectable())
        return false;
    return false;
}

void CLuControllerBase::Disconnect()
{
}

bool CLuControllerBase::IsConnected()
{
    return m_connected;
}

bool CLuControllerBase::ChangeConnectionParams(const QStringList& params)
{
    m_newConnectionParams = params;
    return false;
}

bool CLuControllerBase::BeginTransaction(Transaction transaction)
{
    return false;
}

bool CLuControllerBase::WaitForTransaction()
{
    return false;
}

void CLuControllerBase::AbortTransaction()
{
}

bool CLuControllerBase::SendSoftwareTrigger(int triggerIndex)
{
    return false;
}

} // namespace lulib
