#pragma once

#include "NetworkParamsData.h"
#include "NetworkProtocol.h"
#include "controller/CLuControllerBase.h"

namespace lulib {

// The code the Ethernet and the high-power family share: both speak the same
// line protocol over TCP port 30313 (or the serial line of a controller the
// serial probe found) and differ only in the few points their own classes
// decide. Not instantiable: the leaves name their description files.
class CLuControllerNetworkFamily : public CLuControllerBase
{
public:
    CLuControllerNetworkFamily(CLuLibAPI* api, IConnection* connection, bool lightheadAutoDetectable);

    QString GetControllerVendor() override;
    quint32 GetAvailableRunningModes() override;
    quint32 GetAvailableTransactionTypes() override;
    // The device limits first, then the lighthead check of the base.
    void CheckParams() override;

    void InitParams() override;
    bool BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime) override;
    bool PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime) override;
    bool ProcessDeviceIdle(const QElapsedTimer* startTime, double maxWaitTime) override;
    bool EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime) override;
    // An unfinished read leaves the line record as the last completed exchange left it.
    void AbortDeviceTransaction() override;
    bool SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime, double maxWaitTime) override;

    // A fault or limit message of the device ("XL#"), as a log event.
    virtual void ReportDeviceMessage(quint32 level, quint32 code, qint32 p1, qint32 p2);
    // Record to model, after a read.
    virtual void ApplyParams(const NetworkParamsData& record);
    // Model to record, before a write; readings, analog ID and signature stay.
    virtual void GetParams(NetworkParamsData& record);

    // The leading decimal number of a version text ("1.30" gives 1.3,
    // "1.2.9" gives 1.2); 0 when the text does not begin with a number.
    static double LeadingVersionNumber(const QString& version);

protected:
    // "brivona/" + model text + ".htm", for the models discovery describes.
    QString ModelDescriptionFileName() const;

    // The set-address command with the serial number, the addressing mode and
    // the new address, mask and name: over the controller's own serial port
    // or as a UDP broadcast. False when it was not confirmed, and when the
    // list lacks the name (an empty name would erase the device's).
    bool SendSetAddressCommand(bool overSerialPort, const QElapsedTimer* startTime, double maxWaitTime);

    // The record on the line, and the record exchanged with the model.
    NetworkParamsData m_deviceParams;
    NetworkParamsData m_modelParams;
    // The family's analog lighthead identification is valid ("Analog ID").
    bool m_analogIdReported = false;

private:
    NetworkLineUnits LineUnits() const;
    bool BeginRead(Transaction type);
    bool BeginWrite();
    bool BeginTriggerActiveWrite();
    bool BeginRawSend();
    bool PollRawSend(int closingAttempts);
    // Reads reply lines until the reply is complete (closing handshake sent)
    // or the time is used up; handleLine sets m_replyComplete at the end.
    bool ReadReplies(const QElapsedTimer* startTime, double maxWaitTime, int closingAttempts,
                     void (CLuControllerNetworkFamily::*handleLine)(const QByteArray& line));
    void HandleReadReply(const QByteArray& line);
    void HandleWriteReply(const QByteArray& line);
    void HandleTriggerActiveReply(const QByteArray& line);
    // A write's reply: its confirmation (group endGroup ends) and device messages.
    void HandleConfirmation(const QByteArray& line, char endGroup);
    // The lighthead rule at the end of a read-all: its pages are read only
    // for a lighthead the controller does not know yet.
    void HandleReadAllEnd();
    void ApplyLighthead(const NetworkParamsData& record);
    void ApplyAnalogId(const NetworkParamsData& record);
    bool SendClosingHandshake(int attempts);
    void Write(const QByteArray& data);

    bool m_replyComplete = false;
};

} // namespace lulib
