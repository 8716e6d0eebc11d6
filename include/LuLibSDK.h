/*
 * LuLibSDK: the C interface of the LED strobe controller library.
 *
 * Every handle is created and owned by the library and stays valid until
 * lulib_ExitLuLibAPI. Texts are UTF-8. A returned text or array lives in a
 * slot of the calling thread and stays valid until the same thread calls a
 * function that fills the same slot again.
 */
#ifndef LULIBSDK_H
#define LULIBSDK_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define LULIB_API __attribute__((visibility("default")))
#else
#define LULIB_API
#endif

/* Opaque handles. Inside the library they are its interface classes, so that
 * every definition is checked against its declaration here. */
#if defined(__cplusplus) && defined(LULIB_BUILDING_SDK)
namespace lulib {
class ILuLibAPI;
class ILuController;
class ILuTiming;
class ILuPhysOutput;
class ILuLighthead;
class ILuLightheadCircuit;
class ILuSignatureBase;
class IRangeValue;
}
typedef lulib::ILuLibAPI ILuLibAPI;
typedef lulib::ILuController ILuController;
typedef lulib::ILuTiming ILuTiming;
typedef lulib::ILuPhysOutput ILuPhysOutput;
typedef lulib::ILuLighthead ILuLighthead;
typedef lulib::ILuLightheadCircuit ILuLightheadCircuit;
typedef lulib::ILuSignatureBase ILuSignatureBase;
typedef lulib::IRangeValue IRangeValue;
#else
typedef struct ILuLibAPI ILuLibAPI;
typedef struct ILuController ILuController;
typedef struct ILuTiming ILuTiming;
typedef struct ILuPhysOutput ILuPhysOutput;
typedef struct ILuLighthead ILuLighthead;
typedef struct ILuLightheadCircuit ILuLightheadCircuit;
typedef struct ILuSignatureBase ILuSignatureBase;
typedef struct IRangeValue IRangeValue;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants ---------------------------------------------------------- */

/* Event codes of the callback. */
typedef enum lulib_EventType {
    LULIB_EVENT_CONNECT = 1,
    LULIB_EVENT_DISCONNECT = 2,
    LULIB_EVENT_LOG_MESSAGE = 3
} lulib_EventType;

/* Priorities of a log message. */
#define LULIB_EVENT_PRIORITY_INFO 0u
#define LULIB_EVENT_PRIORITY_WARNING 1u
#define LULIB_EVENT_PRIORITY_ERROR 2u
#define LULIB_EVENT_PRIORITY_CRITICAL_ERROR 3u

/* Connection types (a mask). */
#define LULIB_CONNECTION_TYPE_SERIAL 0x01u
#define LULIB_CONNECTION_TYPE_ETHERNET 0x04u
#define LULIB_CONNECTION_TYPE_NETWORK_MASK 0x1Cu

/* Running modes (one bit each; a controller reports the set it supports). */
#define LULIB_RUNNING_MODE_OFF 1u
#define LULIB_RUNNING_MODE_EXTERNAL_TRIGGER 2u
#define LULIB_RUNNING_MODE_CONTINUOUS 4u
#define LULIB_RUNNING_MODE_SOFTWARE_TRIGGER 8u
#define LULIB_RUNNING_MODE_EXTERNAL_SWITCH 16u
#define LULIB_RUNNING_MODE_TRIGGER 32u
#define LULIB_RUNNING_MODE_INTERNAL_TRIGGER 64u

/* Trigger edge and the mode of one trigger input. */
#define LULIB_TRIGGER_EDGE_POSITIVE 1u
#define LULIB_TRIGGER_EDGE_NEGATIVE 2u
#define LULIB_TRIGGER_MODE_DISABLED 0u
#define LULIB_TRIGGER_MODE_ENABLED 1u

/* Transactions (one bit each; a controller reports the kinds it supports). */
#define LULIB_TRANSACTION_NONE 0u
#define LULIB_TRANSACTION_READ_ALL 1u
#define LULIB_TRANSACTION_READ_PARAMS 2u
#define LULIB_TRANSACTION_READ_STATUS 4u
#define LULIB_TRANSACTION_READ_LIGHTHEAD 8u
#define LULIB_TRANSACTION_WRITE_PARAMS 16u
#define LULIB_TRANSACTION_RAW 32u
#define LULIB_TRANSACTION_READ_TRIGGER_ACTIVE 64u
#define LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE 128u

/* Transaction states. */
#define LULIB_TRANSACTION_STATE_IDLE 0u
#define LULIB_TRANSACTION_STATE_RUNNING 1u
#define LULIB_TRANSACTION_STATE_DONE 2u

/* Notifications of the library entry point. */
#define LULIB_DLL_PROCESS_DETACH 0u
#define LULIB_DLL_PROCESS_ATTACH 1u
#define LULIB_DLL_THREAD_ATTACH 2u
#define LULIB_DLL_THREAD_DETACH 3u

/* ---- Events ------------------------------------------------------------- */

/* A log message. text and source are valid only during the callback. For the
 * connect and disconnect events every field is zero. */
typedef struct lulib_EventMessage {
    uint32_t type;      /* 1 */
    int64_t time;       /* seconds since 1970-01-01 00:00 UTC */
    uint32_t priority;  /* LULIB_EVENT_PRIORITY_... */
    uint32_t code;      /* 0 for the library's own texts, else the device's message number */
    const char* text;
    const char* source; /* "LuLibAPI" or "Controller" */
} lulib_EventMessage;

/* Called in the library's worker thread; data points to a lulib_EventMessage. */
typedef void (*lulib_EventCallback)(ILuLibAPI* api, ILuController* controller, int event, const void* data);

/* ---- Library frame ------------------------------------------------------ */

LULIB_API int DllMain(void* module, unsigned int reason, void* reserved);
LULIB_API void lulib_InitLuLibAPI(void);
LULIB_API void lulib_ExitLuLibAPI(void);
LULIB_API ILuLibAPI* lulib_GetLuLibAPI(void);

/* ---- IRangeValue -------------------------------------------------------- */

LULIB_API double lulib_IRangeValue_GetMin(IRangeValue* range);
LULIB_API double lulib_IRangeValue_GetMax(IRangeValue* range);
LULIB_API double lulib_IRangeValue_GetValue(IRangeValue* range);
LULIB_API void lulib_IRangeValue_SetValue(IRangeValue* range, double value);
LULIB_API double lulib_IRangeValue_LimitRange(IRangeValue* range, double value);

/* ---- ILuController ------------------------------------------------------ */

LULIB_API bool lulib_ILuController_IsDummy(ILuController* ctrl);
LULIB_API bool lulib_ILuController_IsConnectable(ILuController* ctrl);
LULIB_API bool lulib_ILuController_Connect(ILuController* ctrl);
LULIB_API void lulib_ILuController_Disconnect(ILuController* ctrl);
LULIB_API bool lulib_ILuController_IsConnected(ILuController* ctrl);
LULIB_API unsigned int lulib_ILuController_GetConnectionType(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetConnectionParam(ILuController* ctrl, int index);
LULIB_API const char* lulib_ILuController_GetUniqueAddress(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetControllerModel(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetControllerVendor(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetSerialNumber(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetFirmwareVersion(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetHardwareVersion(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetUserDefinedName(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetFaultText(ILuController* ctrl);
LULIB_API unsigned int lulib_ILuController_GetFaultCode(ILuController* ctrl);
LULIB_API double lulib_ILuController_GetTemperature(ILuController* ctrl);
LULIB_API double lulib_ILuController_GetInputVoltage(ILuController* ctrl);
LULIB_API double lulib_ILuController_GetMaxInputPower(ILuController* ctrl);
LULIB_API int lulib_ILuController_GetStatusInfoCount(ILuController* ctrl);
LULIB_API const char* lulib_ILuController_GetStatusInfoName(ILuController* ctrl, int index);
LULIB_API const char* lulib_ILuController_GetStatusInfoValue(ILuController* ctrl, int index);
LULIB_API void lulib_ILuController_ResetParamsToDefault(ILuController* ctrl);
LULIB_API unsigned int lulib_ILuController_GetRunningMode(ILuController* ctrl);
LULIB_API void lulib_ILuController_SetRunningMode(ILuController* ctrl, unsigned int mode);
LULIB_API unsigned int lulib_ILuController_GetAvailableRunningModes(ILuController* ctrl);
LULIB_API ILuTiming* lulib_ILuController_GetTiming(ILuController* ctrl);
LULIB_API ILuPhysOutput* lulib_ILuController_GetPhysOutput(ILuController* ctrl);
LULIB_API bool lulib_ILuController_IsLightheadAutoDetectable(ILuController* ctrl);
LULIB_API bool lulib_ILuController_LoadLightheadDefFromFile(ILuController* ctrl, const char* fileName);
LULIB_API int lulib_ILuController_GetSignatureCount(ILuController* ctrl);
LULIB_API ILuSignatureBase* lulib_ILuController_GetSignature(ILuController* ctrl, int index);
LULIB_API int lulib_ILuController_GetLightheadCount(ILuController* ctrl);
LULIB_API ILuLighthead* lulib_ILuController_GetLighthead(ILuController* ctrl, int index);
LULIB_API void lulib_ILuController_CheckParams(ILuController* ctrl);
LULIB_API unsigned int lulib_ILuController_GetAvailableTransactionTypes(ILuController* ctrl);
LULIB_API bool lulib_ILuController_BeginTransaction(ILuController* ctrl, unsigned int transaction);
LULIB_API unsigned int lulib_ILuController_GetTransaction(ILuController* ctrl);
LULIB_API bool lulib_ILuController_IsTransactionDone(ILuController* ctrl);
LULIB_API bool lulib_ILuController_WaitForTransaction(ILuController* ctrl);
LULIB_API void lulib_ILuController_AbortTransaction(ILuController* ctrl);
LULIB_API bool lulib_ILuController_SaveParamsToFile(ILuController* ctrl, const char* fileName);
LULIB_API bool lulib_ILuController_LoadParamsFromFile(ILuController* ctrl, const char* fileName);
LULIB_API bool lulib_ILuController_SendSoftwareTrigger(ILuController* ctrl, int triggerIndex);
LULIB_API const char* lulib_ILuController_GetDescriptionFileName(ILuController* ctrl);
/* The three buffers stay the caller's and must outlive the raw transaction. */
LULIB_API void lulib_ILuController_SetBuffersForRawSend(ILuController* ctrl, const char* request,
                                                        unsigned int requestSize, char* reply,
                                                        unsigned int replySize, const char* terminator,
                                                        unsigned int terminatorSize);
LULIB_API bool lulib_ILuController_ChangeConnectionParams(ILuController* ctrl, const char** params,
                                                          const unsigned int* count);

/* ---- ILuLibAPI ---------------------------------------------------------- */

LULIB_API const char* lulib_ILuLibAPI_GetSupportedControllers(ILuLibAPI* api);
LULIB_API bool lulib_ILuLibAPI_FindControllers(ILuLibAPI* api, int connectionType, const char* controllerModels);
LULIB_API ILuController* lulib_ILuLibAPI_CreateDummyController(ILuLibAPI* api, const char* param1,
                                                              const char* param2);
LULIB_API ILuController* lulib_ILuLibAPI_GetControllerByUnique(ILuLibAPI* api, const char* uniqueAddress);
LULIB_API void lulib_ILuLibAPI_SetOperationTimeout(ILuLibAPI* api, double seconds);
LULIB_API double lulib_ILuLibAPI_GetOperationTimeout(ILuLibAPI* api);
LULIB_API bool lulib_ILuLibAPI_RegisterCallback(ILuLibAPI* api, lulib_EventCallback callback);
LULIB_API bool lulib_ILuLibAPI_UnregisterCallback(ILuLibAPI* api, lulib_EventCallback callback);
LULIB_API const char* lulib_ILuLibAPI_IPAddressToString(ILuLibAPI* api, unsigned int ip);
LULIB_API unsigned int lulib_ILuLibAPI_StringToIPAddress(ILuLibAPI* api, const char* text);
LULIB_API const char* lulib_ILuLibAPI_MACAddressToString(ILuLibAPI* api, uint64_t mac);
LULIB_API const char* lulib_ILuLibAPI_GetAPIVersion(ILuLibAPI* api);
LULIB_API void lulib_ILuLibAPI_GetControllers(ILuLibAPI* api, unsigned int connectionType,
                                              const char* connectionParam, ILuController*** controllers,
                                              unsigned int* count);
LULIB_API void lulib_ILuLibAPI_GetAllControllers(ILuLibAPI* api, ILuController*** controllers,
                                                 unsigned int* count);

/* ---- ILuLighthead ------------------------------------------------------- */

LULIB_API const char* lulib_ILuLighthead_GetVendor(ILuLighthead* lighthead);
LULIB_API const char* lulib_ILuLighthead_GetModel(ILuLighthead* lighthead);
LULIB_API const char* lulib_ILuLighthead_GetSerialNumber(ILuLighthead* lighthead);
LULIB_API unsigned int lulib_ILuLighthead_GetSignatureIndex(ILuLighthead* lighthead);
LULIB_API const char* lulib_ILuLighthead_GetSignatureIdString(ILuLighthead* lighthead);
LULIB_API bool lulib_ILuLighthead_IsTemperatureSupported(ILuLighthead* lighthead);
LULIB_API double lulib_ILuLighthead_GetTemperature(ILuLighthead* lighthead);
LULIB_API int lulib_ILuLighthead_GetCircuitCount(ILuLighthead* lighthead);
LULIB_API ILuLightheadCircuit* lulib_ILuLighthead_GetCircuit(ILuLighthead* lighthead, int index);

/* ---- ILuLightheadCircuit ------------------------------------------------ */

LULIB_API const char* lulib_ILuLightheadCircuit_GetDescription(ILuLightheadCircuit* circuit);
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetPulseCurrentRange(ILuLightheadCircuit* circuit);
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetDCCurrentRange(ILuLightheadCircuit* circuit);
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetVoltageRange(ILuLightheadCircuit* circuit);
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetOnTimeRange(ILuLightheadCircuit* circuit);
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetOffTimeRange(ILuLightheadCircuit* circuit);
LULIB_API double lulib_ILuLightheadCircuit_CalcMaxPulseCurrent(ILuLightheadCircuit* circuit, double onTime,
                                                               double offTime);
LULIB_API double lulib_ILuLightheadCircuit_CalcMaxOnTime(ILuLightheadCircuit* circuit, double current,
                                                         double offTime);
LULIB_API double lulib_ILuLightheadCircuit_CalcMinOffTime(ILuLightheadCircuit* circuit, double current,
                                                          double onTime);
LULIB_API double lulib_ILuLightheadCircuit_CalcVoltage(ILuLightheadCircuit* circuit, double current);
LULIB_API double lulib_ILuLightheadCircuit_CalcCurrent(ILuLightheadCircuit* circuit, double voltage);
LULIB_API void lulib_ILuLightheadCircuit_GetJoinedChannels(ILuLightheadCircuit* circuit, int** channels,
                                                           unsigned int* count);

/* ---- ILuPhysOutput ------------------------------------------------------ */

LULIB_API int lulib_ILuPhysOutput_GetVoltageOutputsCount(ILuPhysOutput* outputs);
LULIB_API IRangeValue* lulib_ILuPhysOutput_GetVoltageOutputParams(ILuPhysOutput* outputs, int index);
LULIB_API void lulib_ILuPhysOutput_SetVoltageOutputAutosense(ILuPhysOutput* outputs, int index, bool autosense);
LULIB_API bool lulib_ILuPhysOutput_GetVoltageOutputAutosense(ILuPhysOutput* outputs, int index);
LULIB_API double lulib_ILuPhysOutput_GetVoltageOutputOptimal(ILuPhysOutput* outputs, int index);
LULIB_API double lulib_ILuPhysOutput_GetVoltageOutputMeasure(ILuPhysOutput* outputs, int index);
LULIB_API int lulib_ILuPhysOutput_GetCurrentOutputsCount(ILuPhysOutput* outputs);
LULIB_API IRangeValue* lulib_ILuPhysOutput_GetCurrentOutputParams(ILuPhysOutput* outputs, int index);
LULIB_API double lulib_ILuPhysOutput_GetLoadCurrentMeasure(ILuPhysOutput* outputs, int index);
LULIB_API double lulib_ILuPhysOutput_GetLoadVoltageMeasure(ILuPhysOutput* outputs, int index);
LULIB_API int lulib_ILuPhysOutput_GetTriggerIndex(ILuPhysOutput* outputs, int channel);
LULIB_API void lulib_ILuPhysOutput_SetTriggerIndex(ILuPhysOutput* outputs, int channel, int triggerIndex);
LULIB_API bool lulib_ILuPhysOutput_GetCircuitIndex(ILuPhysOutput* outputs, int channel, int* lightheadIndex,
                                                   int* circuitIndex);

/* ---- ILuSignature ------------------------------------------------------- */

LULIB_API int lulib_ILuSignature_GetFamily(ILuSignatureBase* signature);
LULIB_API int lulib_ILuSignature_GetPagesCount(ILuSignatureBase* signature);
LULIB_API bool lulib_ILuSignature_ArePagesFull(ILuSignatureBase* signature);
LULIB_API void lulib_ILuSignature_GetId(ILuSignatureBase* signature, unsigned char** id, unsigned int* count);
LULIB_API void lulib_ILuSignature_GetPage(ILuSignatureBase* signature, int page, unsigned char** data,
                                          unsigned int* count);

/* ---- ILuTiming ---------------------------------------------------------- */

LULIB_API unsigned int lulib_ILuTiming_GetTriggerEdge(ILuTiming* timing);
LULIB_API void lulib_ILuTiming_SetTriggerEdge(ILuTiming* timing, unsigned int edge);
LULIB_API int lulib_ILuTiming_GetTriggerInputCount(ILuTiming* timing);
LULIB_API unsigned int lulib_ILuTiming_GetTriggerMode(ILuTiming* timing, int index);
LULIB_API void lulib_ILuTiming_SetTriggerMode(ILuTiming* timing, int index, unsigned int mode);
LULIB_API bool lulib_ILuTiming_IsTriggerActiveAvailable(ILuTiming* timing);
LULIB_API unsigned int lulib_ILuTiming_GetTriggerActive(ILuTiming* timing, int index);
LULIB_API void lulib_ILuTiming_SetTriggerActive(ILuTiming* timing, int index, unsigned int active);
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerDelayTime(ILuTiming* timing, int index);
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerOnTime(ILuTiming* timing, int index);
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerOffTime(ILuTiming* timing, int index);
LULIB_API unsigned int lulib_ILuTiming_GetTriggerEventCount(ILuTiming* timing, int index);

#ifdef __cplusplus
}
#endif

#endif /* LULIBSDK_H */
