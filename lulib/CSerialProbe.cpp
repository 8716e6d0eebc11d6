#include "CSerialProbe.h"

#include "CLuLibAPI.h"
#include "ControllerIdentificationData.h"
#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"
#include "families/serial/CLuControllerLU1.h"
#include "families/serial/CLuControllerLU6.h"
#include "platform/SerialPortEnumeration.h"
#include "transport/CSerialPort.h"

#include <QStringList>

#include <typeinfo>

namespace lulib {

namespace {

const SerialPortSettings PROBE_SETTINGS = {12, 3, 0, 0, 0, 0, 0};  // 9600 baud 8N1
const double OPEN_TIMEOUT = 0.5;
const double CLOSE_TIMEOUT = 1.0;

const char* const PROBE_REQUEST = "*\r";
const char* const SERIAL_FAMILY_REQUEST = "T\r";
const char* const NETWORK_FAMILY_REQUEST = "RV\r";
const char* const SERIAL_FAMILY_CLOSE = "PC\r";
const char* const SERIAL_FAMILY_CLOSED = "P#0";
const char* const NETWORK_FAMILY_CLOSE = "-";
const char* const NETWORK_FAMILY_CLOSED = "-";
const int CLOSE_RETRIES = 10;
const double CLOSE_ATTEMPT_TIMEOUT = 0.1;

const int IDENTIFICATION_ROUNDS = 3;
const int IDENTIFICATION_POLLS = 50;
const double POLL_PAUSE = 0.02;

// Plain literals: constant-initialised, so usable whatever runs first at load.
constexpr QLatin1String KIND_SERIAL_FAMILY("LUx");
constexpr QLatin1String KIND_ETHERNET("ENLUx");
constexpr QLatin1String KIND_HIGH_POWER("HVLUx");
constexpr QLatin1String LINE_TERMINATORS("\r\n");

bool IsNetworkFamilyKind(const QString& kind)
{
    return kind == KIND_ETHERNET || kind == KIND_HIGH_POWER;
}

} // namespace

CSerialProbe::CSerialProbe(CLuLibAPI* api, const RequestedModels& models)
    : m_api(api)
    , m_models(models)
{
}

bool CSerialProbe::IsSerialCandidate(const ProbeRecord& record)
{
    return record.kind.isEmpty() || record.kind == KIND_SERIAL_FAMILY || IsNetworkFamilyKind(record.kind);
}

void CSerialProbe::OpenCandidates(QList<ProbeRecord>& records) const
{
    for (const QString& portName : EnumerateSerialPorts()) {
        CSerialPort* port = new CSerialPort(portName, PROBE_SETTINGS);
        if (!port->Open(OPEN_TIMEOUT)) {
            delete port;
            // A busy port is skipped quietly; a configured path that is no
            // serial device at all is a mistake the host should hear about.
            if (!IsSerialDevice(portName))
                m_api->FireEvent(nullptr, 1, EVENT_PRIORITY_WARNING, 0,
                                 QStringLiteral("Serial port %1 is not a serial device.").arg(portName),
                                 QStringLiteral("LuLibAPI"));
            continue;
        }
        port->ReadAll();
        ProbeRecord record;
        record.connection = port;
        record.name = portName;
        records.append(record);
    }
}

bool CSerialProbe::WriteProbes(QList<ProbeRecord>& records) const
{
    bool sent = false;
    for (ProbeRecord& record : records) {
        if (!record.kind.isEmpty() || !record.connection)
            continue;
        record.connection->Write(PROBE_REQUEST);
        sent = true;
    }
    return sent;
}

void CSerialProbe::ReadProbeAnswers(QList<ProbeRecord>& records) const
{
    for (ProbeRecord& record : records) {
        if (!record.kind.isEmpty() || record.controller || !record.connection)
            continue;
        QString line;
        while (CLuLibAPI::ReadLine(record.connection, line, LINE_TERMINATORS)) {
            bool highPower = false;
            if (m_models.SerialProbe() && line.contains(QLatin1String("*#1")))
                record.kind = KIND_ETHERNET;
            if (m_models.hvluX && line.contains(QLatin1String("H#1"))) {
                record.kind = KIND_HIGH_POWER;
                highPower = true;
            }
            if (!highPower && m_models.SerialProbe() && line.contains(QLatin1String("P#1")))
                record.kind = KIND_SERIAL_FAMILY;
        }
    }
}

void CSerialProbe::DrainCandidates(QList<ProbeRecord>& records) const
{
    for (ProbeRecord& record : records) {
        if (!record.kind.isEmpty() && IsSerialCandidate(record) && record.connection)
            record.connection->ReadAll();
    }
}

void CSerialProbe::IdentifyCandidates(QList<ProbeRecord>& records) const
{
    for (int round = 0; round < IDENTIFICATION_ROUNDS; ++round) {
        if (!WriteIdentificationRequests(records))
            break;
        bool allIdentified = false;
        for (int poll = 0; poll < IDENTIFICATION_POLLS && !allIdentified; ++poll) {
            CLuLibAPI::Sleep(POLL_PAUSE);
            for (ProbeRecord& record : records) {
                if (!record.kind.isEmpty() && !record.identified && IsSerialCandidate(record))
                    ReadIdentificationAnswers(record);
            }
            allIdentified = EveryAnsweringCandidateIdentified(records);
        }
        if (allIdentified)
            break;
    }
    DropIncompleteControllers(records);
}

bool CSerialProbe::WriteIdentificationRequests(QList<ProbeRecord>& records) const
{
    bool sent = false;
    for (ProbeRecord& record : records) {
        if (record.identified || !record.connection)
            continue;
        if (record.kind == KIND_SERIAL_FAMILY)
            record.connection->Write(SERIAL_FAMILY_REQUEST);
        else if (IsNetworkFamilyKind(record.kind))
            record.connection->Write(NETWORK_FAMILY_REQUEST);
        else
            continue;
        sent = true;
    }
    return sent;
}

void CSerialProbe::ReadIdentificationAnswers(ProbeRecord& record) const
{
    QString line;
    while (!record.identified && CLuLibAPI::ReadLine(record.connection, line, LINE_TERMINATORS)) {
        const QString simplified = line.simplified();
        if (record.kind == KIND_SERIAL_FAMILY)
            HandleSerialFamilyLine(record, simplified);
        else
            HandleNetworkFamilyLine(record, simplified);
    }
}

void CSerialProbe::HandleSerialFamilyLine(ProbeRecord& record, const QString& line) const
{
    const bool lu1 = m_models.lu1 && line.contains(QLatin1String("Y#LU1"));
    const bool lu6 = !lu1 && m_models.lu6 && line.contains(QLatin1String("Y#LU6"));
    if (!lu1 && !lu6)
        return;
    FinishIdentification(record, SERIAL_FAMILY_CLOSE, SERIAL_FAMILY_CLOSED);
    // A controller that a search dropped comes back for its port, set up as
    // new, so that memory is bounded by the devices ever seen. (These
    // models report no serial number.)
    const std::type_info& type = lu1 ? typeid(CLuControllerLU1) : typeid(CLuControllerLU6);
    CLuControllerBase* controller = m_api->ReviveController([&](CLuControllerBase* dropped) {
        return typeid(*dropped) == type && dropped->GetConnectionType() == CONNECTION_TYPE_SERIAL
               && dropped->GetConnectionParam(0) == record.name && dropped->GetSerialNumber().isEmpty()
               && dropped->GetConnection();
    });
    if (controller) {
        // It keeps its own port object for the same port; the probe's goes.
        controller->ForgetDevice();
        delete record.connection;
        record.connection = controller->GetConnection();
    } else if (lu1) {
        controller = new CLuControllerLU1(m_api, record.connection);
    } else {
        controller = new CLuControllerLU6(m_api, record.connection);
    }
    record.controller = controller;
    controller->InitParams();
    controller->SetConnection(CONNECTION_TYPE_SERIAL, QStringList(record.name));
}

void CSerialProbe::HandleNetworkFamilyLine(ProbeRecord& record, const QString& line) const
{
    ControllerIdentificationData data;
    const QString tag = data.TakeLine(line);
    CLuControllerBase* controller = record.controller;

    if (tag == QLatin1String("VV")) {
        if ((m_models.enluX || m_models.hvluX) && !controller)
            CreateNetworkFamilyController(record, data);
        return;
    }
    if (!controller)
        return;
    if (tag == QLatin1String("VI")) {
        controller->SetUniqueAddress(m_api->MACAddressToString(data.mac));
        controller->SetSerialNumber(data.serialNumber);
        controller->AddStatusInfo(QStringLiteral("IP Address"), m_api->IPAddressToString(data.ipAddress));
        controller->AddStatusInfo(QStringLiteral("IP Mask"), m_api->IPAddressToString(data.netmask));
        controller->AddStatusInfo(QStringLiteral("DHCP"), data.dhcp ? QStringLiteral("Yes") : QStringLiteral("No"));
    } else if (tag == QLatin1String("VN")) {
        controller->SetUserDefinedName(data.userDefinedName.trimmed());
    } else if (tag == QLatin1String("VA")) {
        if (!data.idCheckMode.isEmpty())
            controller->AddStatusInfo(QStringLiteral("ID Check Mode"), data.idCheckMode);
    } else if (tag == QLatin1String("VT")) {
        controller->SetControllerModel(data.model);
        controller->SetIOCounts(data.currentOutputs, data.voltageOutputs, data.triggerInputs);
    } else if (tag == QLatin1String("VL")) {
        controller->SetDeviceLimits(data.maxContinuousCurrent, data.maxCurrent, data.minVoltage, data.maxVoltage);
    } else if (line.section(QLatin1Char('#'), 0, 0) == QLatin1String("V!")) {
        controller->InitParams();
        FinishIdentification(record, NETWORK_FAMILY_CLOSE, NETWORK_FAMILY_CLOSED);
    }
}

void CSerialProbe::CreateNetworkFamilyController(ProbeRecord& record, const ControllerIdentificationData& data) const
{
    if (data.vendor != QLatin1String("Brivona") || IsKnownPort(record.name))
        return;
    CLuControllerBase* controller = nullptr;
    if (data.classToken == QLatin1String("ENLUX"))
        controller = new CLuControllerENLUX(m_api, record.connection);
    else if (data.classToken == QLatin1String("HVLUX"))
        controller = new CLuControllerHVLUX(m_api, record.connection);
    else if (data.classToken == QLatin1String("ENLU4"))
        controller = new CLuControllerENLU4(m_api, record.connection);
    if (!controller)
        return;
    record.controller = controller;
    controller->SetConnection(CONNECTION_TYPE_SERIAL, QStringList(record.name));
    controller->SetVersions(data.firmwareVersion, data.hardwareVersion);
}

bool CSerialProbe::IsKnownPort(const QString& portName) const
{
    for (ILuController* known : m_api->ControllerList()) {
        if (known->GetConnectionParam(0) == portName)
            return true;
    }
    return false;
}

void CSerialProbe::FinishIdentification(ProbeRecord& record, const char* request, const char* answer) const
{
    // The answer is not needed: a controller that misses it is kept all the same.
    CLuLibAPI::SendAndWaitForText(CLOSE_RETRIES, CLOSE_ATTEMPT_TIMEOUT, record.connection,
                                  QString::fromLatin1(request), QString::fromLatin1(answer));
    record.connection->Close(CLOSE_TIMEOUT);
    record.identified = true;
}

bool CSerialProbe::EveryAnsweringCandidateIdentified(const QList<ProbeRecord>& records)
{
    for (const ProbeRecord& record : records) {
        if (!record.kind.isEmpty() && !record.identified)
            return false;
    }
    return true;
}

void CSerialProbe::DropIncompleteControllers(QList<ProbeRecord>& records)
{
    // An Ethernet or high-power controller whose "V!" never came has no
    // parameters set up: it is not handed out, and its port goes with it.
    for (ProbeRecord& record : records) {
        if (!record.controller || record.identified || !IsSerialCandidate(record))
            continue;
        delete record.controller;
        record.controller = nullptr;
        record.connection = nullptr;
    }
}

} // namespace lulib
