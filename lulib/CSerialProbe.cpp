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
// Each round lasts this long by the clock, however long the reading takes.
const qint64 IDENTIFICATION_ROUND_MS = 1000;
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

void CSerialProbe::ReadProbeAnswers(QList<ProbeRecord>& records, double maxSeconds) const
{
    // One line per candidate in turn, so that one talking without end
    // neither starves the others nor outlasts the time given.
    const QDeadlineTimer until(qint64(maxSeconds * 1000.0));
    // Classified by an earlier call: not read here. One classified by this
    // call reads on, its last answer counts.
    QList<bool> unanswered;
    for (const ProbeRecord& record : records)
        unanswered.append(record.kind.isEmpty() && !record.controller && record.connection);
    bool anyLine = true;
    while (anyLine && !until.hasExpired()) {
        anyLine = false;
        for (int i = 0; i < records.size(); ++i) {
            ProbeRecord& record = records[i];
            if (!unanswered.at(i))
                continue;
            QString line;
            if (!CLuLibAPI::ReadLine(record.connection, line, LINE_TERMINATORS))
                continue;
            anyLine = true;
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
        // The round ends by the clock: reading what a device streams is
        // part of the round's time, not added to it.
        const QDeadlineTimer roundEnd(IDENTIFICATION_ROUND_MS);
        bool allIdentified = false;
        while (!allIdentified && !roundEnd.hasExpired()) {
            CLuLibAPI::Sleep(qMin(POLL_PAUSE, roundEnd.remainingTime() / 1000.0));
            for (ProbeRecord& record : records) {
                if (!record.kind.isEmpty() && !record.identified && IsSerialCandidate(record)) {
                    // Each candidate reads for a pause at most per poll,
                    // the last poll of the round too.
                    ReadIdentificationAnswers(record, QDeadlineTimer(qint64(POLL_PAUSE * 1000.0)));
                }
            }
            allIdentified = EveryAnsweringCandidateIdentified(records);
        }
        if (allIdentified)
            break;
    }
    // A network-family controller whose "V!" never came was never made: its
    // port, like every port that no controller took, is freed by the search.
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

void CSerialProbe::ReadIdentificationAnswers(ProbeRecord& record, const QDeadlineTimer& until) const
{
    QString line;
    while (!record.identified && !until.hasExpired()
           && CLuLibAPI::ReadLine(record.connection, line, LINE_TERMINATORS)) {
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
    if (line.section(QLatin1Char('#'), 0, 0) == QLatin1String("V!")) {
        if (record.identityTags.isEmpty())
            return;   // no vendor line came: nothing to set up yet
        FinishIdentification(record, NETWORK_FAMILY_CLOSE, NETWORK_FAMILY_CLOSED);
        record.controller = NetworkFamilyController(record);
        if (record.controller)
            SetUpNetworkFamilyController(record.controller, record);
        return;
    }

    // Lines before an accepted vendor line change nothing.
    if (record.identityTags.isEmpty()) {
        ControllerIdentificationData data;
        if (data.TakeLine(line) != QLatin1String("VV") || !(m_models.enluX || m_models.hvluX)
            || data.vendor != QLatin1String("Brivona") || IsKnownPort(record.name))
            return;
        record.identity = data;
        record.identityTags.append(QStringLiteral("VV"));
        return;
    }
    const QString tag = record.identity.TakeLine(line);
    if (!tag.isEmpty() && !record.identityTags.contains(tag))
        record.identityTags.append(tag);
}

CLuControllerBase* CSerialProbe::NetworkFamilyController(ProbeRecord& record) const
{
    const ControllerIdentificationData& id = record.identity;
    const bool enluX = id.classToken == QLatin1String("ENLUX");
    const bool hvluX = id.classToken == QLatin1String("HVLUX");
    const bool enlu4 = id.classToken == QLatin1String("ENLU4");
    if (!enluX && !hvluX && !enlu4)
        return nullptr;

    // A controller that a search dropped comes back for its port when the
    // device is the same, set up as new, so that memory is bounded by the
    // devices ever seen.
    const std::type_info& type =
        enluX ? typeid(CLuControllerENLUX) : hvluX ? typeid(CLuControllerHVLUX) : typeid(CLuControllerENLU4);
    const bool modelReported = record.identityTags.contains(QStringLiteral("VT"));
    CLuControllerBase* controller = m_api->ReviveController([&](CLuControllerBase* dropped) {
        return typeid(*dropped) == type && dropped->GetConnectionType() == CONNECTION_TYPE_SERIAL
               && dropped->GetConnectionParam(0) == record.name && dropped->GetSerialNumber() == id.serialNumber
               && (!modelReported || dropped->GetControllerModel() == id.model) && dropped->GetConnection();
    });
    if (controller) {
        // It keeps its own port object for the same port; the probe's goes.
        controller->ForgetDevice();
        delete record.connection;
        record.connection = controller->GetConnection();
        return controller;
    }
    if (enluX)
        return new CLuControllerENLUX(m_api, record.connection);
    if (hvluX)
        return new CLuControllerHVLUX(m_api, record.connection);
    return new CLuControllerENLU4(m_api, record.connection);
}

void CSerialProbe::SetUpNetworkFamilyController(CLuControllerBase* controller, const ProbeRecord& record) const
{
    const ControllerIdentificationData& id = record.identity;
    const auto saw = [&](const char* tag) { return record.identityTags.contains(QLatin1String(tag)); };
    controller->SetConnection(CONNECTION_TYPE_SERIAL, QStringList(record.name));
    controller->SetVersions(id.firmwareVersion, id.hardwareVersion);
    QList<StatusInfoData> status;
    if (saw("VI")) {
        controller->SetUniqueAddress(m_api->MACAddressToString(id.mac));
        controller->SetSerialNumber(id.serialNumber);
        status.append(StatusInfoData{QStringLiteral("IP Address"), m_api->IPAddressToString(id.ipAddress)});
        status.append(StatusInfoData{QStringLiteral("IP Mask"), m_api->IPAddressToString(id.netmask)});
        status.append(StatusInfoData{QStringLiteral("DHCP"), id.dhcp ? QStringLiteral("Yes") : QStringLiteral("No")});
    }
    if (saw("VN"))
        controller->SetUserDefinedName(id.userDefinedName.trimmed());
    if (saw("VA") && !id.idCheckMode.isEmpty())
        status.append(StatusInfoData{QStringLiteral("ID Check Mode"), id.idCheckMode});
    controller->SetStatusInfo(status);
    if (saw("VT")) {
        controller->SetControllerModel(id.model);
        controller->SetIOCounts(id.currentOutputs, id.voltageOutputs, id.triggerInputs);
    }
    if (saw("VL"))
        controller->SetDeviceLimits(id.maxContinuousCurrent, id.maxCurrent, id.minVoltage, id.maxVoltage);
    controller->InitParams();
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

} // namespace lulib
