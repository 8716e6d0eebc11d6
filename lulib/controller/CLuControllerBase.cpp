/*
 * Holds the controller model that discovery fills and host calls read. Setters used by a search
 * write fields through AssignIfChanged, while the ILuController getters return the fields
 * directly, often by reference. The controller also serves as its own timing and physical-output
 * object. Cleared lightheads move to a spare list instead of being deleted, and the destructor
 * frees active and spare objects together with the owned connection. A null connection marks a
 * dummy, and for network types a CTcpSocket connection reports state changes to
 * OnConnectionStateChange.
 */
#include "CLuControllerBase.h"

#include "AssignIfChanged.h"
#include "CParamsCheck.h"
#include "CParamsXMLReader.h"
#include "CParamsXMLWriter.h"

#include "lighthead/CEepromSignature.h"
#include "transport/CTcpSocket.h"
#include "transport/IConnection.h"

namespace lulib {

namespace {
// Handed out by the text getters for an invalid index.
const QString s_emptyText;
}

// The connection is owned from here on and deleted in the destructor; a null connection makes a
// dummy. The current step starts at 0.001 and the time step at 1e-6.
CLuControllerBase::CLuControllerBase(CLuLibAPI* api, IConnection* connection)
    : QObject(nullptr)
    , m_api(api)
    , m_transactionState(TRANSACTION_STATE_IDLE)
    , m_transactionType(TRANSACTION_NONE)
    , m_connection(connection)
    , m_connected(false)
    , m_connectionType(0)
    , m_connectable(false)
    , m_runningMode(RUNNING_MODE_OFF)
    , m_triggerEdge(0)
    , m_lightheadAutoDetectable(false)
    , m_triggerActiveAvailable(false)
    , m_faultCode(0)
    , m_temperature(0.0)
    , m_inputVoltage(0.0)
    , m_maxInputPower(0.0)
    , m_maxCurrent(0.0)
    , m_deviceLimitA(0.0)
    , m_minVoltage(0.0)
    , m_maxVoltage(0.0)
    , m_currentStep(0.001)
    , m_timeStep(1e-6)
    , m_rawRequest(nullptr)
    , m_rawRequestSize(0)
    , m_rawReply(nullptr)
    , m_rawReplySize(0)
    , m_rawTerminator(nullptr)
    , m_rawTerminatorSize(0)
    , m_transactionStep(0)
{
}

CLuControllerBase::~CLuControllerBase()
{
    // The socket signal is disconnected before the socket is deleted below, so a state change
    // emitted during that deletion cannot reach this half-destroyed controller.
    if (m_connectionType & CONNECTION_TYPE_NETWORK_MASK) {
        if (CTcpSocket* socket = qobject_cast<CTcpSocket*>(m_connection))
            disconnect(socket, &CTcpSocket::signalConnectionStateChange, this, &CLuControllerBase::OnConnectionStateChange);
    }
    // ClearLightheads moves the active lightheads onto the spare list, so deleting the spares next
    // frees both groups.
    ClearSignatures();
    ClearLightheads();
    qDeleteAll(m_spareSignatures);
    qDeleteAll(m_spareLightheads);
    delete m_connection;
    m_connection = nullptr;
}

// --- set-up used by discovery ---

void CLuControllerBase::SetConnection(quint32 connectionType, const QStringList& params)
{
    AssignIfChanged(m_connectionType, connectionType);
    QStringList connectionParams = params;
    // An Ethernet controller always has an address mask entry.
    if ((connectionType & CONNECTION_TYPE_NETWORK_MASK) && connectionParams.size() == 1)
        connectionParams.append(QString());
    AssignIfChanged(m_connectionParams, connectionParams);
    // Qt::UniqueConnection keeps a repeated set-up of the same controller by a search from
    // attaching the slot more than once.
    if (connectionType & CONNECTION_TYPE_NETWORK_MASK) {
        if (CTcpSocket* socket = qobject_cast<CTcpSocket*>(m_connection))
            connect(socket, &CTcpSocket::signalConnectionStateChange, this, &CLuControllerBase::OnConnectionStateChange,
                    Qt::UniqueConnection);
    }
    // Connectability is worked out last, once the type and parameters are stored.
    AssignIfChanged(m_connectable, CheckConnectable());
}

void CLuControllerBase::SetIOCounts(int currentOutputs, int voltageOutputs, int triggerInputs)
{
    // Records that remain keep their contents; new ones start at zero.
    auto resize = [](auto& list, int count) {
        // A negative count becomes 0, and a list already of the right size is left alone. For
        // example, counts of 4, 2 and 0 over lists of 4, 3 and 1 resize only the last two lists.
        if (count < 0)
            count = 0;
        if (list.size() != count)
            list.resize(count);
    };
    resize(m_currentOutputs, currentOutputs);
    resize(m_voltageOutputs, voltageOutputs);
    resize(m_triggerInputs, triggerInputs);
}

void CLuControllerBase::SetDeviceLimits(double maxContinuousCurrent, double maxCurrent, double minVoltage, double maxVoltage)
{
    // The first argument, the continuous limit, goes to m_deviceLimitA, and the second goes to
    // m_maxCurrent.
    AssignIfChanged(m_deviceLimitA, maxContinuousCurrent);
    AssignIfChanged(m_maxCurrent, maxCurrent);
    AssignIfChanged(m_minVoltage, minVoltage);
    AssignIfChanged(m_maxVoltage, maxVoltage);
}

void CLuControllerBase::SetControllerModel(const QString& model)
{
    AssignIfChanged(m_model, model);
}

void CLuControllerBase::SetUniqueAddress(const QString& uniqueAddress)
{
    AssignIfChanged(m_uniqueAddress, uniqueAddress);
}

void CLuControllerBase::SetSerialNumber(const QString& serialNumber)
{
    AssignIfChanged(m_serialNumber, serialNumber);
}

void CLuControllerBase::AddStatusInfo(const QString& name, const QString& value)
{
    // Appends without a duplicate check, so the same name can appear twice; SetStatusInfo instead
    // replaces the whole list, and only when it differs.
    m_statusInfo.append(StatusInfoData{name, value});
}

void CLuControllerBase::SetStatusInfo(const QList<StatusInfoData>& entries)
{
    AssignIfChanged(m_statusInfo, entries);
}

void CLuControllerBase::ForgetDevice()
{
    // The connection is closed already: a search drops only such controllers.
    AssignIfChanged(m_connected, false);
    AssignIfChanged(m_transactionState, quint32(TRANSACTION_STATE_IDLE));
    AssignIfChanged(m_transactionType, TRANSACTION_NONE);
    // The step counter is written directly. Identity fields such as model, serial number, unique
    // address and connection parameters are not reset here.
    m_transactionStep = 0;
    // The raw-send pointers are dropped before the library's own copies are cleared.
    SetBuffersForRawSend(nullptr, 0, nullptr, 0, nullptr, 0);
    m_rawRequestData.clear();
    m_rawReplyData.clear();
    m_rawTerminatorData.clear();
    m_newConnectionParams.clear();
    AssignIfChanged(m_runningMode, quint32(RUNNING_MODE_OFF));
    AssignIfChanged(m_triggerEdge, quint32(0));
    AssignIfChanged(m_faultText, QString());
    AssignIfChanged(m_faultCode, quint32(0));
    AssignIfChanged(m_temperature, 0.0);
    AssignIfChanged(m_inputVoltage, 0.0);
    AssignIfChanged(m_maxInputPower, 0.0);
    ClearSignatures();
    ClearLightheads();
}

void CLuControllerBase::SetConnectedFlag(bool connected)
{
    m_connected = connected;
}

bool CLuControllerBase::GetConnectedFlag() const
{
    return m_connected;
}

// --- ILuController: identity, state and model ---

bool CLuControllerBase::IsDummy()
{
    return m_connection == nullptr;
}

bool CLuControllerBase::IsConnectable()
{
    return m_connectable;
}

quint32 CLuControllerBase::GetConnectionType()
{
    return m_connectionType;
}

QString CLuControllerBase::GetConnectionParam(int index)
{
    // The text is returned by value, so an out-of-range index can give a fresh empty text. The
    // reference-returning getters below use the static s_emptyText instead, since a temporary
    // cannot be returned by reference.
    if (index < 0 || index >= m_connectionParams.size())
        return QString("");
    return m_connectionParams.at(index);
}

const QString& CLuControllerBase::GetUniqueAddress()
{
    return m_uniqueAddress;
}

const QString& CLuControllerBase::GetControllerModel()
{
    return m_model;
}

const QString& CLuControllerBase::GetSerialNumber()
{
    return m_serialNumber;
}

const QString& CLuControllerBase::GetFirmwareVersion()
{
    return m_firmwareVersion;
}

const QString& CLuControllerBase::GetHardwareVersion()
{
    return m_hardwareVersion;
}

const QString& CLuControllerBase::GetUserDefinedName()
{
    return m_userDefinedName;
}

const QString& CLuControllerBase::GetFaultText()
{
    return m_faultText;
}

quint32 CLuControllerBase::GetFaultCode()
{
    return m_faultCode;
}

double CLuControllerBase::GetTemperature()
{
    return m_temperature;
}

double CLuControllerBase::GetInputVoltage()
{
    return m_inputVoltage;
}

double CLuControllerBase::GetMaxInputPower()
{
    return m_maxInputPower;
}

int CLuControllerBase::GetStatusInfoCount()
{
    return m_statusInfo.size();
}

const QString& CLuControllerBase::GetStatusInfoName(int index)
{
    if (index < 0 || index >= m_statusInfo.size())
        return s_emptyText;
    return m_statusInfo.at(index).name;
}

const QString& CLuControllerBase::GetStatusInfoValue(int index)
{
    if (index < 0 || index >= m_statusInfo.size())
        return s_emptyText;
    return m_statusInfo.at(index).value;
}

quint32 CLuControllerBase::GetRunningMode()
{
    return m_runningMode;
}

void CLuControllerBase::SetRunningMode(quint32 mode)
{
    m_runningMode = mode;
}

const ILuTiming* CLuControllerBase::GetTiming() const
{
    // The controller implements ILuTiming and ILuPhysOutput itself, so these handles are this same
    // object seen through another interface and live exactly as long as it does.
    return this;
}

ILuTiming* CLuControllerBase::GetTiming()
{
    return this;
}

const ILuPhysOutput* CLuControllerBase::GetPhysOutput() const
{
    return this;
}

ILuPhysOutput* CLuControllerBase::GetPhysOutput()
{
    return this;
}

bool CLuControllerBase::IsLightheadAutoDetectable()
{
    return m_lightheadAutoDetectable;
}

int CLuControllerBase::GetLightheadCount()
{
    return m_lightheads.size();
}

const ILuLighthead* CLuControllerBase::GetLighthead(int index) const
{
    // With two lightheads, index 2 or -1 returns null.
    if (index < 0 || index >= m_lightheads.size())
        return nullptr;
    return m_lightheads.at(index);
}

ILuLighthead* CLuControllerBase::GetLighthead(int index)
{
    if (index < 0 || index >= m_lightheads.size())
        return nullptr;
    return m_lightheads.at(index);
}

void CLuControllerBase::ClearLightheads()
{
    if (m_lightheads.isEmpty())
        return;
    // Cleared lightheads are placed in front of the spares and not deleted here, so pointers a
    // host got from GetLighthead still refer to objects that the destructor frees.
    m_spareLightheads = m_lightheads + m_spareLightheads;
    m_lightheads.clear();
}

void CLuControllerBase::CheckParams()
{
    // A temporary CParamsCheck is built on this controller and run once per call.
    CParamsCheck(*this).Run();
}

bool CLuControllerBase::SaveParamsToFile(const QString& fileName)
{
    // Saving and loading pass this controller to static XML helpers and return their result.
    return CParamsXMLWriter::SaveToFile(this, fileName);
}

bool CLuControllerBase::LoadParamsFromFile(const QString& fileName)
{
    return CParamsXMLReader::LoadFromFile(this, fileName);
}

quint32 CLuControllerBase::GetAvailableTransactionTypes()
{
    // A fixed mask that depends neither on the device nor on the current state.
    return TRANSACTION_READ_ALL | TRANSACTION_READ_PARAMS | TRANSACTION_WRITE_PARAMS;
}

Transaction CLuControllerBase::GetTransaction()
{
    return m_transactionType;
}

bool CLuControllerBase::IsTransactionDone()
{
    // Only the done state counts; the idle state, including after ForgetDevice, reads as not done.
    return m_transactionState == TRANSACTION_STATE_DONE;
}

} // namespace lulib
