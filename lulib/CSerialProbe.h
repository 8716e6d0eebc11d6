#pragma once

#include "CControllerDiscovery.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

namespace lulib {

class CLuLibAPI;
struct ControllerIdentificationData;

// The serial half of a controller search: every serial port that opens at
// 9600 baud 8N1 is asked "*\r"; the answer tells the kind of controller
// ("P#1" serial family, "*#1" Ethernet, "H#1" high-power), then "T\r" or
// "RV\r" identifies the model and the controller is created on the port.
// Each step works on the search's candidate records; the search decides
// when each step runs and how long it waits in between.
class CSerialProbe
{
public:
    typedef CControllerDiscovery::ProbeRecord ProbeRecord;
    typedef CControllerDiscovery::RequestedModels RequestedModels;

    CSerialProbe(CLuLibAPI* api, const RequestedModels& models);

    // Appends a record for every listed port that opens, its input discarded.
    void OpenCandidates(QList<ProbeRecord>& records) const;
    // "*\r" to every serial candidate that has not answered; true when any was sent.
    bool WriteProbes(QList<ProbeRecord>& records) const;
    // Classifies the candidates by the probe answers that have arrived,
    // reading for at most maxSeconds: a device that streams without end
    // cannot hold the search beyond its fixed waits.
    void ReadProbeAnswers(QList<ProbeRecord>& records, double maxSeconds) const;
    // Drops what the answering candidates sent after their answer.
    void DrainCandidates(QList<ProbeRecord>& records) const;
    // The identification rounds. A candidate that ends them without a
    // complete controller keeps no controller: it is closed with its port
    // by the search.
    void IdentifyCandidates(QList<ProbeRecord>& records) const;

    static bool IsSerialCandidate(const ProbeRecord& record);

private:
    bool WriteIdentificationRequests(QList<ProbeRecord>& records) const;
    void ReadIdentificationAnswers(ProbeRecord& record, const QDeadlineTimer& until) const;
    void HandleSerialFamilyLine(ProbeRecord& record, const QString& line) const;
    void HandleNetworkFamilyLine(ProbeRecord& record, const QString& line) const;
    // The controller that a finished network-family identification stands
    // for: a dropped one of the same class, port, model and serial number
    // brought back, or a new one; null for a class it does not know.
    CLuControllerBase* NetworkFamilyController(ProbeRecord& record) const;
    void SetUpNetworkFamilyController(CLuControllerBase* controller, const ProbeRecord& record) const;
    bool IsKnownPort(const QString& portName) const;
    // The closing handshake, then the port closed; the controller reopens it on Connect.
    void FinishIdentification(ProbeRecord& record, const char* request, const char* answer) const;
    static bool EveryAnsweringCandidateIdentified(const QList<ProbeRecord>& records);

    CLuLibAPI* m_api;
    RequestedModels m_models;
};

} // namespace lulib
