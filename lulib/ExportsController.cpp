// Exported functions of ILuController.

#include "ExportHelpers.h"
#include "LuLibSDK.h"
#include "interfaces/ILuController.h"

using namespace lulib;

extern "C" {

// Each wrapper below forwards to the ILuController behind ctrl and dereferences ctrl without a
// check, so the host must pass a controller obtained from this library. In CLuControllerBase a
// controller is a dummy exactly when it has no connection object.
bool lulib_ILuController_IsDummy(ILuController* ctrl)
{
    return ctrl->IsDummy();
}

bool lulib_ILuController_IsConnectable(ILuController* ctrl)
{
    return ctrl->IsConnectable();
}

bool lulib_ILuController_Connect(ILuController* ctrl)
{
    return ctrl->Connect();
}

void lulib_ILuController_Disconnect(ILuController* ctrl)
{
    ctrl->Disconnect();
}

bool lulib_ILuController_IsConnected(ILuController* ctrl)
{
    return ctrl->IsConnected();
}

// The type is a bit set; CLuControllerBase tests it against CONNECTION_TYPE_NETWORK_MASK to
// recognise Ethernet controllers.
unsigned int lulib_ILuController_GetConnectionType(ILuController* ctrl)
{
    return ctrl->GetConnectionType();
}

// The text getters return the char pointer that ReturnText makes from the QString result, each
// under its own RETURN_TEXT key. In CLuControllerBase an index outside the parameter list yields
// an empty text, and a network controller set up with one parameter also holds a second, empty
// one.
const char* lulib_ILuController_GetConnectionParam(ILuController* ctrl, int index)
{
    return ReturnText(RETURN_TEXT_CONNECTION_PARAM, ctrl->GetConnectionParam(index));
}

const char* lulib_ILuController_GetUniqueAddress(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_UNIQUE_ADDRESS, ctrl->GetUniqueAddress());
}

const char* lulib_ILuController_GetControllerModel(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_CONTROLLER_MODEL, ctrl->GetControllerModel());
}

const char* lulib_ILuController_GetControllerVendor(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_CONTROLLER_VENDOR, ctrl->GetControllerVendor());
}

const char* lulib_ILuController_GetSerialNumber(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_SERIAL_NUMBER, ctrl->GetSerialNumber());
}

const char* lulib_ILuController_GetFirmwareVersion(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_FIRMWARE_VERSION, ctrl->GetFirmwareVersion());
}

const char* lulib_ILuController_GetHardwareVersion(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_HARDWARE_VERSION, ctrl->GetHardwareVersion());
}

const char* lulib_ILuController_GetUserDefinedName(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_USER_DEFINED_NAME, ctrl->GetUserDefinedName());
}

const char* lulib_ILuController_GetFaultText(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_FAULT_TEXT, ctrl->GetFaultText());
}

unsigned int lulib_ILuController_GetFaultCode(ILuController* ctrl)
{
    return ctrl->GetFaultCode();
}

double lulib_ILuController_GetTemperature(ILuController* ctrl)
{
    return ctrl->GetTemperature();
}

double lulib_ILuController_GetInputVoltage(ILuController* ctrl)
{
    return ctrl->GetInputVoltage();
}

double lulib_ILuController_GetMaxInputPower(ILuController* ctrl)
{
    return ctrl->GetMaxInputPower();
}

// The name and value getters below take an index into this count. In CLuControllerBase any index
// below 0 or at or past the count gives an empty text, not a failure.
int lulib_ILuController_GetStatusInfoCount(ILuController* ctrl)
{
    return ctrl->GetStatusInfoCount();
}

const char* lulib_ILuController_GetStatusInfoName(ILuController* ctrl, int index)
{
    return ReturnText(RETURN_TEXT_STATUS_INFO_NAME, ctrl->GetStatusInfoName(index));
}

const char* lulib_ILuController_GetStatusInfoValue(ILuController* ctrl, int index)
{
    return ReturnText(RETURN_TEXT_STATUS_INFO_VALUE, ctrl->GetStatusInfoValue(index));
}

void lulib_ILuController_ResetParamsToDefault(ILuController* ctrl)
{
    ctrl->ResetParamsToDefault();
}

unsigned int lulib_ILuController_GetRunningMode(ILuController* ctrl)
{
    return ctrl->GetRunningMode();
}

void lulib_ILuController_SetRunningMode(ILuController* ctrl, unsigned int mode)
{
    ctrl->SetRunningMode(mode);
}

unsigned int lulib_ILuController_GetAvailableRunningModes(ILuController* ctrl)
{
    return ctrl->GetAvailableRunningModes();
}

// In CLuControllerBase the timing and physical-output handles are the controller object itself, so
// they stay valid as long as the controller and are not freed separately.
ILuTiming* lulib_ILuController_GetTiming(ILuController* ctrl)
{
    return ctrl->GetTiming();
}

ILuPhysOutput* lulib_ILuController_GetPhysOutput(ILuController* ctrl)
{
    return ctrl->GetPhysOutput();
}

bool lulib_ILuController_IsLightheadAutoDetectable(ILuController* ctrl)
{
    return ctrl->IsLightheadAutoDetectable();
}

bool lulib_ILuController_LoadLightheadDefFromFile(ILuController* ctrl, const char* fileName)
{
    return ctrl->LoadLightheadDefFromFile(FromCText(fileName));
}

int lulib_ILuController_GetSignatureCount(ILuController* ctrl)
{
    return ctrl->GetSignatureCount();
}

ILuSignatureBase* lulib_ILuController_GetSignature(ILuController* ctrl, int index)
{
    return ctrl->GetSignature(index);
}

int lulib_ILuController_GetLightheadCount(ILuController* ctrl)
{
    return ctrl->GetLightheadCount();
}

// In CLuControllerBase an index outside 0 to GetLightheadCount minus one returns null, which the
// host must test before using the pointer.
ILuLighthead* lulib_ILuController_GetLighthead(ILuController* ctrl, int index)
{
    return ctrl->GetLighthead(index);
}

void lulib_ILuController_CheckParams(ILuController* ctrl)
{
    ctrl->CheckParams();
}

// CLuControllerBase always reports the same three flags: read all, read params and write params.
unsigned int lulib_ILuController_GetAvailableTransactionTypes(ILuController* ctrl)
{
    return ctrl->GetAvailableTransactionTypes();
}

bool lulib_ILuController_BeginTransaction(ILuController* ctrl, unsigned int transaction)
{
    return ctrl->BeginTransaction(transaction);
}

unsigned int lulib_ILuController_GetTransaction(ILuController* ctrl)
{
    return ctrl->GetTransaction();
}

bool lulib_ILuController_IsTransactionDone(ILuController* ctrl)
{
    // In CLuControllerBase this is true only in the done state, so an idle controller, such as one
    // a search has forgotten, reports false.
    return ctrl->IsTransactionDone();
}

bool lulib_ILuController_WaitForTransaction(ILuController* ctrl)
{
    return ctrl->WaitForTransaction();
}

void lulib_ILuController_AbortTransaction(ILuController* ctrl)
{
    ctrl->AbortTransaction();
}

bool lulib_ILuController_SaveParamsToFile(ILuController* ctrl, const char* fileName)
{
    return ctrl->SaveParamsToFile(FromCText(fileName));
}

bool lulib_ILuController_LoadParamsFromFile(ILuController* ctrl, const char* fileName)
{
    return ctrl->LoadParamsFromFile(FromCText(fileName));
}

bool lulib_ILuController_SendSoftwareTrigger(ILuController* ctrl, int triggerIndex)
{
    return ctrl->SendSoftwareTrigger(triggerIndex);
}

const char* lulib_ILuController_GetDescriptionFileName(ILuController* ctrl)
{
    return ReturnText(RETURN_TEXT_DESCRIPTION_FILE_NAME, ctrl->GetDescriptionFileName());
}

// The six buffer arguments are passed on unchanged. CLuControllerBase resets them to null and zero
// when a search forgets the device.
void lulib_ILuController_SetBuffersForRawSend(ILuController* ctrl, const char* request, unsigned int requestSize,
                                              char* reply, unsigned int replySize, const char* terminator,
                                              unsigned int terminatorSize)
{
    ctrl->SetBuffersForRawSend(request, requestSize, reply, replySize, terminator, terminatorSize);
}

bool lulib_ILuController_ChangeConnectionParams(ILuController* ctrl, const char** params, const unsigned int* count)
{
    // The texts are kept in the calling thread's parameter list for the call.
    QStringList& list = g_threadReturnStore->GetConnectionParamsBuffer(0);
    // A null list, or a null count, is an empty list.
    const unsigned int n = params && count ? *count : 0;
    // The buffer is cleared first because it persists between calls; without this, the entries of
    // an earlier call would stay in front of the new ones.
    list.clear();
    list.reserve(int(n));
    // Example: with count pointing to 2, the loop converts params[0] and params[1]. With params
    // null the loop never runs, and the controller receives an empty list.
    for (unsigned int i = 0; i < n; ++i)
        list.append(FromCText(params[i]));
    return ctrl->ChangeConnectionParams(list);
}

} // extern "C"
