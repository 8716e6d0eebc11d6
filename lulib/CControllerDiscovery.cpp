/*
 * Run first rechecks the controllers the API already lists, then searches for new ones. Rechecking
 * retires each controller that no longer answers or whose model and serial number have changed.
 * The search broadcasts a UDP discovery request and writes serial probes over up to five rounds,
 * polling for answers between them. Each accepted network answer becomes a ProbeRecord holding a
 * connection and a controller, either revived from a dropped object or newly created. Assemble
 * hands every record's controller to the API and deletes each connection no controller took,
 * leaving m_records empty.
 */
#include "CControllerDiscovery.h"

#include "CLuLibAPI.h"
#include "ControllerIdentificationData.h"
#include "controller/CLuControllerBase.h"
#include "families/network/CLuControllerENLU4.h"
#include "families/network/CLuControllerENLUX.h"
#include "families/network/CLuControllerHVLUX.h"
#include "transport/CTcpSocket.h"
#include "transport/CUdpSocket.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <typeinfo>

namespace lulib {

namespace {

// Controllers that report this vendor get the short re-check time.
const char* const kVendor = "Brivona";
// Each controller of the vendor answers the re-check within this, all of
// them together from the start of the re-check; other vendors get longer.
constexpr double kRecheckTimeVendor = 1.0;
constexpr double kRecheckTimeOther = 5.0;

// Answers arrive on this bound port; requests are broadcast to the discovery port, and found
// controllers are reached over TCP on the command port.
constexpr quint16 kSearchPort = 30310;
constexpr quint16 kDiscoveryPort = 30311;
constexpr quint16 kCommandPort = 30313;
// An answer counts only if its first CR-separated part contains the mark and it has at least four
// parts.
const char* const kDiscoveryRequest = "Brivona#D";
const char* const kAnswerMark = "VV#Brivona";
constexpr int kMinAnswerParts = 4;

// Broadcasts stop after three rounds, so later rounds carry only serial probes.
constexpr int kMaxProbeRounds = 5;
constexpr int kMaxBroadcasts = 3;
// Ten polls 20 ms apart give each round at most about 0.2 s of waiting besides serial reading.
constexpr int kPollsPerRound = 10;
constexpr double kPollInterval = 0.02;
constexpr double kSettleTime = 0.05;
// The receive buffer the search asks for: room for a burst of a thousand
// answers of up to 2 kB each.
constexpr int kAnswerBufferSize = 1000 * 2048;
// Bound what one poll step takes in, whatever a peer sends meanwhile; the
// rest waits in the socket's buffer for the next step.
constexpr int kMaxDatagramsPerStep = 4096;
// 8 MiB, checked after each whole datagram, so one step may exceed it by its last datagram.
constexpr qint64 kMaxAnswerBytesPerStep = 8 * 1024 * 1024;

// A record with an empty kind still counts as unanswered in HasUnansweredRecord.
const char* const kKindNetwork = "LUe";

} // namespace

CControllerDiscovery::CControllerDiscovery(CLuLibAPI* api)
    : m_api(api)
    , m_udpSocket(nullptr)
    , m_udpBound(false)
{
}

CControllerDiscovery::~CControllerDiscovery()
{
    // Candidates that no controller took (only after an interrupted search).
    for (ProbeRecord& record : m_records) {
        if (!record.controller)
            delete record.connection;
    }
    // Non-null here only if DiscoverControllers did not reach its end.
    delete m_udpSocket;
}

// Both timing arguments are ignored; the recheck and the search use their own timers.
void CControllerDiscovery::Run(int connectionType, const QString& controllerModels,
                               const QElapsedTimer* startTime, double maxWaitTime)
{
    Q_UNUSED(startTime);
    Q_UNUSED(maxWaitTime);
    RecheckKnownControllers();
    DiscoverControllers(connectionType, controllerModels);
}

void CControllerDiscovery::RecheckKnownControllers()
{
    QElapsedTimer clock;
    clock.start();
    // The list is live: RetireController removes the entry, so the index advances only when a
    // controller is kept or skipped.
    const QList<ILuController*>& controllers = m_api->ControllerList();
    int i = 0;
    while (i < controllers.size()) {
        CLuControllerBase* controller = dynamic_cast<CLuControllerBase*>(controllers.at(i));
        if (!controller) {
            ++i;
            continue;
        }
        const double time =
            controller->GetControllerVendor() == QLatin1String(kVendor) ? kRecheckTimeVendor : kRecheckTimeOther;

        // Every controller's time is counted from the one clock started above, not from its own
        // start.
        bool keep = controller->IsDeviceConnected(&clock, time);
        if (keep && (controller->GetTransaction() != TRANSACTION_NONE
                     || controller->GetTransactionState() != TRANSACTION_STATE_IDLE)) {
            // Probing would destroy the transaction the host has open.
            ++i;
            continue;
        }
        if (keep) {
            // Model and serial number are compared before and after a read-all transaction that is
            // aborted at once. A different device now answering at the same place reports a
            // different serial number and is retired.
            const QString identity = controller->GetControllerModel() + controller->GetSerialNumber();
            const bool begun = controller->BeginDeviceTransaction(TRANSACTION_READ_ALL, &clock, time);
            controller->AbortDeviceTransaction();
            keep = begun && identity == controller->GetControllerModel() + controller->GetSerialNumber();
        }
        if (!keep) {
            controller->DisconnectDevice(&clock, time);
            m_api->RetireController(controller);  // the next entry moves into this position
            continue;
        }
        // The probe may leave a non-idle state; a kept controller is reset to idle.
        controller->SetTransactionState(TRANSACTION_STATE_IDLE);
        ++i;
    }
}

// Whitespace is stripped, "*" stands for the supported list, and empty or unknown items are
// ignored. For example, " LU1, ENLUX ,foo" sets lu1 and enluX only.
CControllerDiscovery::RequestedModels CControllerDiscovery::ParseModelList(const QString& controllerModels,
                                                                          const QString& supportedModels)
{
    static const QRegularExpression whiteSpace(QStringLiteral("[ \n\r\t]"));
    QString list = controllerModels;
    list.remove(whiteSpace);
    if (list == QLatin1String("*"))
        list = supportedModels;

    RequestedModels models;
    for (const QString& item : list.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        if (item == QLatin1String("LU1"))
            models.lu1 = true;
        else if (item == QLatin1String("LU6"))
            models.lu6 = true;
        else if (item == QLatin1String("ENLUX"))
            models.enluX = true;
        else if (item == QLatin1String("HVLUX"))
            models.hvluX = true;
        else if (item == QLatin1String("ENLU4"))
            models.enlu4 = true;
    }
    return models;
}

// Returns true when Assemble added at least one controller.
bool CControllerDiscovery::DiscoverControllers(int connectionType, const QString& controllerModels)
{
    m_models = ParseModelList(controllerModels, m_api->GetSupportedControllers());
    const bool serial = (connectionType & CONNECTION_TYPE_SERIAL) != 0;
    const bool network = (connectionType & CONNECTION_TYPE_NETWORK_MASK) != 0;
    const bool readNetwork = m_models.Ethernet() || m_models.hvluX;

    if (serial)
        OpenSerialCandidates();

    if (network) {
        m_udpSocket = new CUdpSocket(nullptr);
        m_udpSocket->SetReceiveBufferSize(kAnswerBufferSize);
        // If binding fails, the polls only sleep and no network answers are read.
        m_udpBound = m_udpSocket->bind(kSearchPort);
    }

    if (m_models.Any()) {
        int broadcasts = 0;
        double serialReadTime = 0.0;
        for (int round = 0; round < kMaxProbeRounds; ++round) {
            bool nothingSent = true;
            // A network round counts as sent even when no network model is requested, so the polls
            // still run.
            if (network && broadcasts < kMaxBroadcasts) {
                if (readNetwork)
                    SendDiscoveryRequest();
                ++broadcasts;
                nothingSent = false;
            }
            if (WriteSerialProbes())
                nothingSent = false;
            // Neither broadcasts nor serial probes left: the search ends before polling.
            if (nothingSent)
                break;

            bool phaseOver = false;
            for (int poll = 0; poll < kPollsPerRound; ++poll) {
                // Reading the serial answers takes its time out of the next
                // wait, so that the phase keeps to its polls whatever a
                // device streams.
                const double wait = qMax(0.0, kPollInterval - serialReadTime);
                if (readNetwork && m_udpBound)
                    TakeDiscoveryAnswers(wait);
                else
                    CLuLibAPI::Sleep(wait);
                QElapsedTimer reading;
                reading.start();
                ReadSerialProbeAnswers(kPollInterval);
                serialReadTime = reading.elapsed() / 1000.0;
                // Only a serial-only search ends a phase early, once every serial record has
                // answered.
                if (!network && !HasUnansweredRecord()) {
                    phaseOver = true;
                    break;
                }
            }
            if (phaseOver)
                break;
        }
    }

    // Late answers get a short pause before the serial candidates are drained.
    CLuLibAPI::Sleep(kSettleTime);
    DrainSerialCandidates();

    if (serial && (m_models.SerialProbe() || m_models.hvluX))
        IdentifySerialCandidates();

    const bool added = Assemble();
    // A fresh socket is made for each search and freed here.
    delete m_udpSocket;
    m_udpSocket = nullptr;
    m_udpBound = false;
    return added;
}

void CControllerDiscovery::SendDiscoveryRequest()
{
    m_udpSocket->writeDatagram(QByteArray(kDiscoveryRequest), QHostAddress(QHostAddress::Broadcast), kDiscoveryPort);
}

// Collects datagrams until stepSeconds have passed and parses them only afterwards. When a cap is
// hit, it sleeps out the rest, so the step keeps its length.
void CControllerDiscovery::TakeDiscoveryAnswers(double stepSeconds)
{
    QElapsedTimer step;
    step.start();
    QList<QByteArray> answers;
    qint64 answerBytes = 0;
    for (;;) {
        while (answers.size() < kMaxDatagramsPerStep && answerBytes < kMaxAnswerBytesPerStep
               && m_udpSocket->state() == QAbstractSocket::BoundState && m_udpSocket->hasPendingDatagrams()) {
            const qint64 size = m_udpSocket->pendingDatagramSize();
            // A negative pending size yields an empty buffer rather than a negative allocation.
            QByteArray datagram(int(qMax<qint64>(size, 0)), '\0');
            const qint64 read = m_udpSocket->readDatagram(datagram.data(), datagram.size());
            // A read error ends this drain; the outer loop then waits for more until time runs
            // out.
            if (read < 0)
                break;
            datagram.truncate(int(read));
            answerBytes += datagram.size();
            answers.append(datagram);
        }
        const double remaining = CLuLibAPI::GetRemainingTime(&step, stepSeconds);
        if (remaining <= 0.0)
            break;
        if (answers.size() >= kMaxDatagramsPerStep || answerBytes >= kMaxAnswerBytesPerStep) {
            CLuLibAPI::Sleep(remaining);
            break;
        }
        m_udpSocket->WaitForDatagrams(remaining);
    }
    for (const QByteArray& answer : std::as_const(answers))
        HandleDiscoveryAnswer(answer);
}

// Every part, including the mark line, is passed to id.TakeLine.
bool CControllerDiscovery::ParseDiscoveryAnswer(const QByteArray& datagram, ControllerIdentificationData& id)
{
    // ASCII text up to the first zero byte.
    const QString text = QString::fromLatin1(datagram.constData(), int(qstrnlen(datagram.constData(), datagram.size())));
    const QStringList parts = text.split(QLatin1Char('\r'), Qt::KeepEmptyParts);
    if (parts.size() < kMinAnswerParts || !parts.at(0).contains(QLatin1String(kAnswerMark)))
        return false;
    for (const QString& line : parts)
        id.TakeLine(line);
    return true;
}

void CControllerDiscovery::HandleDiscoveryAnswer(const QByteArray& datagram)
{
    ControllerIdentificationData id;
    if (!ParseDiscoveryAnswer(datagram, id))
        return;

    // Repeated broadcasts draw repeated answers; the serial number identifies them.
    if (HasRecordNamed(id.serialNumber))
        return;  // the answer to an earlier broadcast of this search

    const bool enluX = id.classToken == QLatin1String("ENLUX");
    const bool enlu4 = id.classToken == QLatin1String("ENLU4");
    const bool hvluX = id.classToken == QLatin1String("HVLUX");
    if (!((enluX && m_models.enluX) || (enlu4 && m_models.enlu4) || (hvluX && m_models.hvluX)))
        return;

    // A controller whose unique address, without colons, equals the serial number is already
    // listed and is skipped. For example, "00:1A:2B" matches "001A2B".
    if (IsKnownUniqueAddress(id.serialNumber))
        return;

    // A device that a search dropped gets its old object back, set up as
    // new, so that memory is bounded by the devices ever seen.
    const QString address = m_api->IPAddressToString(id.ipAddress);
    // A dropped object qualifies only with the same concrete class, an Ethernet connection, the
    // same IP string and serial number, the same model except for ENLU4, and a connection still
    // attached.
    CLuControllerBase* controller = m_api->ReviveController([&](CLuControllerBase* dropped) {
        const bool sameClass = enluX ? typeid(*dropped) == typeid(CLuControllerENLUX)
                               : hvluX ? typeid(*dropped) == typeid(CLuControllerHVLUX)
                                       : typeid(*dropped) == typeid(CLuControllerENLU4);
        return sameClass && dropped->GetConnectionType() == CONNECTION_TYPE_ETHERNET
               && dropped->GetConnectionParam(0) == address && dropped->GetSerialNumber() == id.serialNumber
               && (enlu4 || dropped->GetControllerModel() == id.model) && dropped->GetConnection();
    });
    IConnection* connection = nullptr;
    if (controller) {
        controller->ForgetDevice();
        connection = controller->GetConnection();
    } else {
        connection = new CTcpSocket(QHostAddress(id.ipAddress), kCommandPort);
        if (enluX)
            controller = new CLuControllerENLUX(m_api, connection);
        else if (hvluX)
            controller = new CLuControllerHVLUX(m_api, connection);
        else
            controller = new CLuControllerENLU4(m_api, connection);
    }

    // For ENLU4 the answer's model, I/O counts and limits are not applied.
    if (!enlu4) {
        controller->SetControllerModel(id.model);
        controller->SetIOCounts(id.currentOutputs, id.voltageOutputs, id.triggerInputs);
        controller->SetDeviceLimits(id.maxContinuousCurrent, id.maxCurrent, id.minVoltage, id.maxVoltage);
    }
    controller->SetUniqueAddress(m_api->MACAddressToString(id.mac));
    controller->SetSerialNumber(id.serialNumber);
    controller->SetConnection(CONNECTION_TYPE_ETHERNET,
                              {address, m_api->IPAddressToString(id.netmask),
                               id.dhcp ? QStringLiteral("DHCP") : QStringLiteral("PERSISTENT")});
    controller->SetVersions(id.firmwareVersion, id.hardwareVersion);
    controller->SetUserDefinedName(id.userDefinedName.trimmed());
    QList<StatusInfoData> status;
    // Without an ID check mode the controller gets an empty status list.
    if (!id.idCheckMode.isEmpty())
        status.append(StatusInfoData{QStringLiteral("ID Check Mode"), id.idCheckMode});
    controller->SetStatusInfo(status);
    controller->InitParams();

    // Network records are complete at once: identified, with a controller and a non-empty kind.
    ProbeRecord record;
    record.connection = connection;
    record.name = id.serialNumber;
    record.kind = QLatin1String(kKindNetwork);
    record.controller = controller;
    record.identified = true;
    m_records.append(record);
}

// Linear scan over the API's controller list on every answer.
bool CControllerDiscovery::IsKnownUniqueAddress(const QString& serialNumber) const
{
    for (ILuController* known : m_api->ControllerList()) {
        QString address = known->GetUniqueAddress();
        if (address.remove(QLatin1Char(':')) == serialNumber)
            return true;
    }
    return false;
}

bool CControllerDiscovery::HasRecordNamed(const QString& name) const
{
    for (const ProbeRecord& record : m_records) {
        if (record.name == name)
            return true;
    }
    return false;
}

// Only serial candidates still waiting for an answer have an empty kind.
bool CControllerDiscovery::HasUnansweredRecord() const
{
    for (const ProbeRecord& record : m_records) {
        if (record.kind.isEmpty())
            return true;
    }
    return false;
}

bool CControllerDiscovery::Assemble()
{
    bool added = false;
    for (ProbeRecord& record : m_records) {
        if (!record.controller) {
            delete record.connection;  // a port that no controller took
        } else {
            m_api->AddController(record.controller);
            // Set after the API takes the controller, so each added controller starts idle.
            record.controller->SetTransactionState(TRANSACTION_STATE_IDLE);
            added = true;
        }
        // Nulling and clearing leave nothing for the destructor to free twice.
        record.connection = nullptr;
    }
    m_records.clear();
    return added;
}

} // namespace lulib
