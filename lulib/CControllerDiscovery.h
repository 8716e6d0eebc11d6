#pragma once

#include "ControllerIdentificationData.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

namespace lulib {

class CLuControllerBase;
class CLuLibAPI;
class CUdpSocket;
class IConnection;
struct ControllerIdentificationData;

// One controller search, run by the worker thread inside a FindControllers
// request: the re-check of the known controllers, then the serial and the
// network search as the connection-type mask asks. New controllers are added
// to the API object's list; dropped ones are retired, never deleted here,
// and a network device that answers again gets its retired object back.
//
// The search's waits are fixed (about 0.65 s for the network): they do not
// follow the request's budget, which only decides whether the work begins.
class CControllerDiscovery
{
public:
    explicit CControllerDiscovery(CLuLibAPI* api);
    ~CControllerDiscovery();

    CControllerDiscovery(const CControllerDiscovery&) = delete;
    CControllerDiscovery& operator=(const CControllerDiscovery&) = delete;

    // The re-check, then the search. The caller refuses the request itself
    // when no time is left.
    void Run(int connectionType, const QString& controllerModels,
             const QElapsedTimer* startTime, double maxWaitTime);

    void RecheckKnownControllers();
    // True when at least one controller was added.
    bool DiscoverControllers(int connectionType, const QString& controllerModels);

    // The models a model list asks for.
    struct RequestedModels
    {
        bool lu1 = false;
        bool lu6 = false;
        bool enluX = false;
        bool enlu4 = false;
        bool hvluX = false;

        bool Any() const { return lu1 || lu6 || enluX || enlu4 || hvluX; }
        bool Ethernet() const { return enluX || enlu4; }
        bool SerialProbe() const { return lu1 || lu6 || enluX || enlu4; }
    };
    // White space is removed, "*" stands for every supported model, items
    // are split at commas and compared with the model names exactly.
    static RequestedModels ParseModelList(const QString& controllerModels, const QString& supportedModels);

    // A datagram answering the search: its text up to the first zero byte,
    // at least four lines separated by CR, the first holding "VV#Brivona".
    // Every line goes into id; false (id untouched) for any other datagram.
    static bool ParseDiscoveryAnswer(const QByteArray& datagram, ControllerIdentificationData& id);

    // The search's bookkeeping of one candidate.
    struct ProbeRecord
    {
        IConnection* connection = nullptr;     // owned until a controller takes it
        QString name;                          // port name, or serial number of a network answer
        QString kind;                          // "", "LUx", "ENLUx", "HVLUx", or "LUe" for a network answer
        CLuControllerBase* controller = nullptr;
        bool identified = false;
        // An Ethernet or high-power controller on a serial line: its
        // identification lines, gathered from its vendor line on, and the
        // tags seen; the controller is made (or brought back) at their end.
        ControllerIdentificationData identity;
        QStringList identityTags;
    };

private:
    // Network search.
    void SendDiscoveryRequest();
    // One poll step of the probe phase on the network: for the whole step,
    // takes in every datagram as it arrives (a burst of answers must not
    // overflow the socket's buffer), then handles what it took in.
    void TakeDiscoveryAnswers(double stepSeconds);
    void HandleDiscoveryAnswer(const QByteArray& datagram);
    bool IsKnownUniqueAddress(const QString& serialNumber) const;
    bool HasRecordNamed(const QString& name) const;

    // Serial search: the candidate ports, their probe and their
    // identification. The serial search adds these; until then no port is a
    // candidate and nothing is sent on a serial line.
    void OpenSerialCandidates();
    bool WriteSerialProbes();
    void ReadSerialProbeAnswers(double maxSeconds);
    void DrainSerialCandidates();
    void IdentifySerialCandidates();

    bool HasUnansweredRecord() const;
    bool Assemble();

    CLuLibAPI* m_api;
    RequestedModels m_models;
    QList<ProbeRecord> m_records;
    CUdpSocket* m_udpSocket;
    bool m_udpBound;
};

} // namespace lulib
