/*
 * Declares the host's view of one controller as a purely abstract interface, so an implementation
 * must define every member. Values that can be many, such as connection parameters, status
 * entries, signatures and lightheads, are reached through a count and an index. The running mode
 * and the transaction types are passed as quint32 or Transaction values from LuTypes.
 */
#pragma once

#include "ILuLighthead.h"
#include "ILuPhysOutput.h"
#include "ILuSignatureBase.h"
#include "ILuTiming.h"
#include "LuTypes.h"

#include <QString>
#include <QStringList>

namespace lulib {

// One controller as the host sees it: connection, identity, state, running
// mode, lightheads, parameter check, transactions and parameter files.
// Operations that talk to the device block until the worker has served them.
class ILuController : public IVirtual
{
public:
    virtual bool IsDummy() = 0;
    virtual bool IsConnectable() = 0;
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() = 0;
    virtual quint32 GetConnectionType() = 0;
    // Reads one connection parameter by index, while ChangeConnectionParams replaces them as a
    // whole list.
    virtual QString GetConnectionParam(int index) = 0;
    virtual bool ChangeConnectionParams(const QStringList& params) = 0;
    // These getters return references to strings kept by the implementation. A caller that needs
    // the text after the controller changes or goes away must copy it.
    virtual const QString& GetUniqueAddress() = 0;
    virtual const QString& GetControllerModel() = 0;
    virtual QString GetControllerVendor() = 0;
    virtual const QString& GetSerialNumber() = 0;
    virtual const QString& GetFirmwareVersion() = 0;
    virtual const QString& GetHardwareVersion() = 0;
    virtual const QString& GetUserDefinedName() = 0;
    virtual const QString& GetFaultText() = 0;
    virtual quint32 GetFaultCode() = 0;
    virtual double GetTemperature() = 0;
    virtual double GetInputVoltage() = 0;
    virtual double GetMaxInputPower() = 0;
    // Name and value share the same index, from 0 to the count returned here.
    virtual int GetStatusInfoCount() = 0;
    virtual const QString& GetStatusInfoName(int index) = 0;
    virtual const QString& GetStatusInfoValue(int index) = 0;
    virtual void ResetParamsToDefault() = 0;
    virtual quint32 GetRunningMode() = 0;
    virtual void SetRunningMode(quint32 mode) = 0;
    virtual quint32 GetAvailableRunningModes() = 0;
    // The const overloads let a holder of a const controller read timing, outputs and lightheads
    // without being able to change them.
    virtual const ILuTiming* GetTiming() const = 0;
    virtual ILuTiming* GetTiming() = 0;
    virtual const ILuPhysOutput* GetPhysOutput() const = 0;
    virtual ILuPhysOutput* GetPhysOutput() = 0;
    virtual bool IsLightheadAutoDetectable() = 0;
    virtual bool LoadLightheadDefFromFile(const QString& fileName) = 0;
    virtual int GetSignatureCount() = 0;
    virtual ILuSignatureBase* GetSignature(int index) = 0;
    virtual int GetLightheadCount() = 0;
    virtual const ILuLighthead* GetLighthead(int index) const = 0;
    virtual ILuLighthead* GetLighthead(int index) = 0;
    virtual void CheckParams() = 0;
    virtual quint32 GetAvailableTransactionTypes() = 0;
    // A transaction is started, queried, waited for or aborted through these members;
    // GetTransaction reports which one is under way.
    virtual bool BeginTransaction(Transaction transaction) = 0;
    virtual Transaction GetTransaction() = 0;
    virtual bool IsTransactionDone() = 0;
    virtual bool WaitForTransaction() = 0;
    virtual void AbortTransaction() = 0;
    virtual bool SaveParamsToFile(const QString& fileName) = 0;
    virtual bool LoadParamsFromFile(const QString& fileName) = 0;
    virtual bool SendSoftwareTrigger(int triggerIndex) = 0;
    virtual QString GetDescriptionFileName() = 0;
    // The caller supplies every buffer together with its byte size; the reply buffer is written,
    // while the request and terminator buffers are only read.
    virtual void SetBuffersForRawSend(const char* request, quint32 requestSize,
                                      char* reply, quint32 replySize,
                                      const char* terminator, quint32 terminatorSize) = 0;
};

} // namespace lulib
