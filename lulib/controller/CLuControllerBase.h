#pragma once

#include "ControllerRecords.h"
#include "interfaces/ILuController.h"
#include "transport/TcpState.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace lulib {

class CLuLibAPI;
class CDIDLighthead;
class CEepromSignature;
class IConnection;

// Base of every controller object: the cached controller model behind
// ILuController, ILuTiming and ILuPhysOutput, and the device-side operations
// that the worker thread calls and the family drivers override.
//
// Every device-side operation gets the time budget of its request: the
// start time and the maximum wait in seconds (see CLuLibAPI::GetRemainingTime).
class CLuControllerBase : public QObject, public ILuController, public ILuTiming, public ILuPhysOutput
{
    Q_OBJECT

public:
    CLuControllerBase(CLuLibAPI* api, IConnection* connection);
    ~CLuControllerBase() override;

    // --- device side (worker thread) ---
    virtual void InitParams();
    virtual void SetDefaultValues();
    virtual void SetVersions(const QString& firmwareVersion, const QString& hardwareVersion);
    virtual void SetTransactionState(quint32 state);
    virtual quint32 GetTransactionState();
    // The parameters of a ChangeConnectionParams request, handed over by the
    // worker just before it calls ChangeDeviceConnectionParams.
    void SetNewConnectionParams(const QStringList& params);
    virtual bool ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool CheckConnectable();
    virtual bool ConnectDevice(const QElapsedTimer* startTime, double maxWaitTime);
    virtual void DisconnectDevice(const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool IsDeviceConnected(const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool ProcessDeviceIdle(const QElapsedTimer* startTime, double maxWaitTime);
    virtual bool EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime);
    virtual void AbortDeviceTransaction();
    virtual bool SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime, double maxWaitTime) = 0;
    virtual void SetUserDefinedName(const QString& name);

    quint32 GetTransactionStep() const { return m_transactionStep; }

    // --- set-up used by discovery ---
    void SetConnection(quint32 connectionType, const QStringList& params);
    void SetIOCounts(int currentOutputs, int voltageOutputs, int triggerInputs);
    void SetDeviceLimits(double maxContinuousCurrent, double maxCurrent, double minVoltage, double maxVoltage);
    void SetControllerModel(const QString& model);
    void SetUniqueAddress(const QString& uniqueAddress);
    void SetSerialNumber(const QString& serialNumber);
    void AddStatusInfo(const QString& name, const QString& value);
    // The whole list of status entries at once.
    void SetStatusInfo(const QList<StatusInfoData>& entries);
    // Before a search sets up a dropped controller again for its device:
    // back to what a new object holds, not connected, no transaction, no
    // lighthead. The set-up calls that follow write a text only when it
    // changes, so a host thread that still reads the handle never sees a
    // text half written while the device reports the same identity.
    void ForgetDevice();
    void SetConnectedFlag(bool connected);
    bool GetConnectedFlag() const;
    // Both keep what they remove until the controller is destroyed: a host
    // may hold the handles until the library exits. Later lightheads and
    // signatures take those objects up again, so memory does not grow.
    void ClearSignatures();
    void ClearLightheads();
    // The first signature; when there is none, one is added.
    CEepromSignature* FirstSignature();
    // The first lighthead when it is a described one; otherwise every
    // lighthead is removed and a described one is added.
    CDIDLighthead* FirstDescribedLighthead();
    // LoadLightheadDefFromFile for the file's document, once read.
    bool LoadLightheadDef(const QByteArray& document);

    IConnection* GetConnection() const { return m_connection; }

    // --- ILuController ---
    bool IsDummy() override;
    bool IsConnectable() override;
    bool Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    quint32 GetConnectionType() override;
    QString GetConnectionParam(int index) override;
    bool ChangeConnectionParams(const QStringList& params) override;
    const QString& GetUniqueAddress() override;
    const QString& GetControllerModel() override;
    QString GetControllerVendor() override = 0;
    const QString& GetSerialNumber() override;
    const QString& GetFirmwareVersion() override;
    const QString& GetHardwareVersion() override;
    const QString& GetUserDefinedName() override;
    const QString& GetFaultText() override;
    quint32 GetFaultCode() override;
    double GetTemperature() override;
    double GetInputVoltage() override;
    double GetMaxInputPower() override;
    int GetStatusInfoCount() override;
    const QString& GetStatusInfoName(int index) override;
    const QString& GetStatusInfoValue(int index) override;
    void ResetParamsToDefault() override;
    quint32 GetRunningMode() override;
    void SetRunningMode(quint32 mode) override;
    quint32 GetAvailableRunningModes() override = 0;
    const ILuTiming* GetTiming() const override;
    ILuTiming* GetTiming() override;
    const ILuPhysOutput* GetPhysOutput() const override;
    ILuPhysOutput* GetPhysOutput() override;
    bool IsLightheadAutoDetectable() override;
    bool LoadLightheadDefFromFile(const QString& fileName) override;
    int GetSignatureCount() override;
    ILuSignatureBase* GetSignature(int index) override;
    int GetLightheadCount() override;
    const ILuLighthead* GetLighthead(int index) const override;
    ILuLighthead* GetLighthead(int index) override;
    void CheckParams() override;
    quint32 GetAvailableTransactionTypes() override;
    bool BeginTransaction(Transaction transaction) override;
    Transaction GetTransaction() override;
    bool IsTransactionDone() override;
    bool WaitForTransaction() override;
    void AbortTransaction() override;
    bool SaveParamsToFile(const QString& fileName) override;
    bool LoadParamsFromFile(const QString& fileName) override;
    bool SendSoftwareTrigger(int triggerIndex) override;
    QString GetDescriptionFileName() override = 0;
    void SetBuffersForRawSend(const char* request, quint32 requestSize,
                              char* reply, quint32 replySize,
                              const char* terminator, quint32 terminatorSize) override;

    // --- ILuTiming ---
    quint32 GetTriggerEdge() override;
    void SetTriggerEdge(quint32 edge) override;
    int GetTriggerInputCount() override;
    quint32 GetTriggerMode(int index) override;
    void SetTriggerMode(int index, quint32 mode) override;
    bool IsTriggerActiveAvailable() override;
    quint32 GetTriggerActive(int index) override;
    void SetTriggerActive(int index, quint32 active) override;
    const IRangeValue* GetTriggerDelayTime(int index) const override;
    IRangeValue* GetTriggerDelayTime(int index) override;
    const IRangeValue* GetTriggerOnTime(int index) const override;
    IRangeValue* GetTriggerOnTime(int index) override;
    const IRangeValue* GetTriggerOffTime(int index) const override;
    IRangeValue* GetTriggerOffTime(int index) override;
    quint32 GetTriggerEventCount(int index) override;

    // --- ILuPhysOutput ---
    int GetVoltageOutputsCount() override;
    const IRangeValue* GetVoltageOutputParams(int index) const override;
    IRangeValue* GetVoltageOutputParams(int index) override;
    void SetVoltageOutputAutosense(int index, bool autosense) override;
    bool GetVoltageOutputAutosense(int index) override;
    double GetVoltageOutputOptimal(int index) override;
    double GetVoltageOutputMeasure(int index) override;
    int GetCurrentOutputsCount() override;
    const IRangeValue* GetCurrentOutputParams(int index) const override;
    IRangeValue* GetCurrentOutputParams(int index) override;
    double GetLoadCurrentMeasure(int index) override;
    double GetLoadVoltageMeasure(int index) override;
    int GetTriggerIndex(int channel) override;
    void SetTriggerIndex(int channel, int triggerIndex) override;
    bool GetCircuitIndex(int channel, int* lightheadIndex, int* circuitIndex) override;

public slots:
    void OnConnectionStateChange(lulib::TCP_STATE state);

protected:
    CLuLibAPI* m_api;
    quint32 m_transactionState;
    Transaction m_transactionType;
    IConnection* m_connection;
    bool m_connected;
    quint32 m_connectionType;
    QStringList m_connectionParams;
    bool m_connectable;
    QStringList m_newConnectionParams;
    quint32 m_runningMode;
    quint32 m_triggerEdge;
    bool m_lightheadAutoDetectable;
    bool m_triggerActiveAvailable;
    QList<CEepromSignature*> m_signatures;
    QList<ILuLighthead*> m_lightheads;
    QList<CEepromSignature*> m_spareSignatures;
    QList<ILuLighthead*> m_spareLightheads;
    QList<TriggerInputData> m_triggerInputs;
    QList<CurrentOutputData> m_currentOutputs;
    QList<VoltageOutputData> m_voltageOutputs;
    QString m_model;
    QString m_uniqueAddress;
    QString m_serialNumber;
    QString m_firmwareVersion;
    QString m_hardwareVersion;
    QString m_userDefinedName;
    QString m_faultText;
    QList<StatusInfoData> m_statusInfo;
    quint32 m_faultCode;
    double m_temperature;
    double m_inputVoltage;
    double m_maxInputPower;
    double m_maxCurrent;
    double m_deviceLimitA;
    double m_minVoltage;
    double m_maxVoltage;
    double m_currentStep;
    double m_timeStep;
    const char* m_rawRequest;
    quint32 m_rawRequestSize;
    char* m_rawReply;
    quint32 m_rawReplySize;
    const char* m_rawTerminator;
    quint32 m_rawTerminatorSize;
    QByteArray m_rawRequestData;
    QByteArray m_rawReplyData;
    QByteArray m_rawTerminatorData;
    quint32 m_transactionStep;
};

} // namespace lulib
