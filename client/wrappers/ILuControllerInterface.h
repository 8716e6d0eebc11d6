/*
 * Wraps one library controller handle, together with the value type that signals and windows pass
 * around. Raw casts the stored void handle to the C controller type on each call. Sub-objects such
 * as timing, physical outputs, lightheads and signatures come back built around whatever handle
 * the call returns. The wrapper caches nothing, so each getter reflects the library at the moment
 * of the call.
 */
#pragma once

#include "ILuLightheadInterface.h"
#include "ILuPhysOutputInterface.h"
#include "ILuSignatureInterface.h"
#include "ILuTimingInterface.h"

#include <QMetaType>

#include <string>
#include <vector>

namespace lulib {

// A controller known to the library. Every method is one exported call on
// the held handle; texts come back copied.
class ILuControllerInterface
{
public:
    // Connection state is asked afresh on every call; nothing here remembers an earlier Connect
    // result.
    bool IsConnectable() const { return lulib_ILuController_IsConnectable(Raw()); }
    bool Connect() const { return lulib_ILuController_Connect(Raw()); }
    void Disconnect() const { lulib_ILuController_Disconnect(Raw()); }
    bool IsConnected() const { return lulib_ILuController_IsConnected(Raw()); }
    unsigned int GetConnectionType() const { return lulib_ILuController_GetConnectionType(Raw()); }
    // index goes to the library unchecked; the text is copied into a std::string, so it stays
    // valid after later library calls.
    std::string GetConnectionParam(int index) const
    {
        return CopyLibraryText(lulib_ILuController_GetConnectionParam(Raw(), index));
    }
    // Implemented out of line. It passes an array of pointers into params' own strings, or null
    // when params is empty, and passes the count by address.
    bool ChangeConnectionParams(const std::vector<std::string>& params) const;
    std::string GetUniqueAddress() const { return CopyLibraryText(lulib_ILuController_GetUniqueAddress(Raw())); }
    std::string GetControllerModel() const { return CopyLibraryText(lulib_ILuController_GetControllerModel(Raw())); }
    std::string GetControllerVendor() const
    {
        return CopyLibraryText(lulib_ILuController_GetControllerVendor(Raw()));
    }
    std::string GetSerialNumber() const { return CopyLibraryText(lulib_ILuController_GetSerialNumber(Raw())); }
    std::string GetFirmwareVersion() const { return CopyLibraryText(lulib_ILuController_GetFirmwareVersion(Raw())); }
    std::string GetHardwareVersion() const { return CopyLibraryText(lulib_ILuController_GetHardwareVersion(Raw())); }
    std::string GetUserDefinedName() const { return CopyLibraryText(lulib_ILuController_GetUserDefinedName(Raw())); }
    // Fault code, temperature, voltage and power are read fresh from the library on each call.
    unsigned int GetFaultCode() const { return lulib_ILuController_GetFaultCode(Raw()); }
    double GetTemperature() const { return lulib_ILuController_GetTemperature(Raw()); }
    double GetInputVoltage() const { return lulib_ILuController_GetInputVoltage(Raw()); }
    double GetMaxInputPower() const { return lulib_ILuController_GetMaxInputPower(Raw()); }
    // The status info calls below take an index that is passed straight through; no bound against
    // this count is checked here.
    int GetStatusInfoCount() const { return lulib_ILuController_GetStatusInfoCount(Raw()); }
    std::string GetStatusInfoName(int index) const
    {
        return CopyLibraryText(lulib_ILuController_GetStatusInfoName(Raw(), index));
    }
    std::string GetStatusInfoValue(int index) const
    {
        return CopyLibraryText(lulib_ILuController_GetStatusInfoValue(Raw(), index));
    }
    unsigned int GetRunningMode() const { return lulib_ILuController_GetRunningMode(Raw()); }
    // The mode is forwarded unchanged; whether it is one of GetAvailableRunningModes is not
    // checked here.
    void SetRunningMode(unsigned int mode) const { lulib_ILuController_SetRunningMode(Raw(), mode); }
    unsigned int GetAvailableRunningModes() const { return lulib_ILuController_GetAvailableRunningModes(Raw()); }
    // Built from whatever timing handle the library returns, null included; the same holds for
    // GetPhysOutput, GetSignature and GetLighthead.
    ILuTimingValue GetTiming() const { return ILuTimingValue(lulib_ILuController_GetTiming(Raw())); }
    ILuPhysOutputValue GetPhysOutput() const { return ILuPhysOutputValue(lulib_ILuController_GetPhysOutput(Raw())); }
    bool IsLightheadAutoDetectable() const { return lulib_ILuController_IsLightheadAutoDetectable(Raw()); }
    bool LoadLightheadDefFromFile(const std::string& fileName) const
    {
        return lulib_ILuController_LoadLightheadDefFromFile(Raw(), fileName.c_str());
    }
    int GetSignatureCount() const { return lulib_ILuController_GetSignatureCount(Raw()); }
    ILuSignatureInterface GetSignature(int index) const
    {
        return ILuSignatureInterface(lulib_ILuController_GetSignature(Raw(), index));
    }
    int GetLightheadCount() const { return lulib_ILuController_GetLightheadCount(Raw()); }
    ILuLightheadValue GetLighthead(int index) const
    {
        return ILuLightheadValue(lulib_ILuController_GetLighthead(Raw(), index));
    }
    void CheckParams() const { lulib_ILuController_CheckParams(Raw()); }
    // Each transaction call is forwarded on its own, and any order among Begin, IsTransactionDone,
    // Wait and Abort is left to the library.
    bool BeginTransaction(unsigned int transaction) const
    {
        return lulib_ILuController_BeginTransaction(Raw(), transaction);
    }
    unsigned int GetTransaction() const { return lulib_ILuController_GetTransaction(Raw()); }
    bool IsTransactionDone() const { return lulib_ILuController_IsTransactionDone(Raw()); }
    bool WaitForTransaction() const { return lulib_ILuController_WaitForTransaction(Raw()); }
    void AbortTransaction() const { lulib_ILuController_AbortTransaction(Raw()); }
    // Only the library's bool reports whether the file was written; fileName is passed as its
    // c_str.
    bool SaveParamsToFile(const std::string& fileName) const
    {
        return lulib_ILuController_SaveParamsToFile(Raw(), fileName.c_str());
    }
    bool LoadParamsFromFile(const std::string& fileName) const
    {
        return lulib_ILuController_LoadParamsFromFile(Raw(), fileName.c_str());
    }
    bool SendSoftwareTrigger(int triggerIndex) const
    {
        return lulib_ILuController_SendSoftwareTrigger(Raw(), triggerIndex);
    }
    std::string GetDescriptionFileName() const
    {
        return CopyLibraryText(lulib_ILuController_GetDescriptionFileName(Raw()));
    }
    // The buffers stay the caller's and must live until the raw transaction ends.
    void SetBuffersForRawSend(const char* request, unsigned int requestSize, char* reply, unsigned int replySize,
                              const char* terminator, unsigned int terminatorSize) const
    {
        // Pointers and sizes are forwarded as given, with no check that a size matches its buffer.
        lulib_ILuController_SetBuffersForRawSend(Raw(), request, requestSize, reply, replySize, terminator,
                                                 terminatorSize);
    }

protected:
    ::ILuController* Raw() const { return static_cast<::ILuController*>(m_handle); }
    // Starts null; Raw casts it without any check.
    void* m_handle = nullptr;
};

// The controller value that signals, tree rows and windows carry; two values
// are the same controller exactly when their handles are equal.
using ILuController = TInterfaceBase<ILuControllerInterface, void*>;

} // namespace lulib

// Registers ILuController with Qt's metatype system, so it can be a signal argument and a QVariant
// payload.
Q_DECLARE_METATYPE(lulib::ILuController)
