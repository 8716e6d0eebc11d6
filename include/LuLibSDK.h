/**
 * @file LuLibSDK.h
 * @brief The C interface of LuLibSDK, the library that finds, configures and
 * drives LED strobe controllers for machine-vision lighting.
 *
 * @par Start and stop
 * Call lulib_InitLuLibAPI() once, take the API handle from
 * lulib_GetLuLibAPI(), and end with lulib_ExitLuLibAPI(). The library runs its
 * own worker thread, which does every exchange with a device. It is built on
 * Qt: a Qt host creates its application object (QCoreApplication or
 * QApplication) before lulib_InitLuLibAPI(); otherwise the library creates a
 * core application object of its own and deletes it again at exit.
 *
 * @par Handles
 * The first argument of every function but the four of the library frame is
 * the handle it works on. Every handle (API, controller, timing, outputs, lighthead, circuit,
 * signature, range) is created and owned by the library and stays valid
 * until lulib_ExitLuLibAPI(); no function deletes one. The functions do not
 * check their handle: pass only handles the library gave you.
 *
 * @par Texts and arrays
 * Texts in both directions are UTF-8 and zero-terminated; text arguments are
 * never null. A returned text or array lives in a slot of the calling thread:
 * it stays valid until the same thread calls a function of the same kind
 * again (the same getter, for any handle), or until that thread ends,
 * whichever comes first; copy it before that. While a thread runs, no call
 * of any other thread changes its results. Once it has ended, its slot
 * serves a thread started later, whose calls overwrite them: a host that
 * passes a result to another thread copies it first. An array result with
 * no elements has a count of 0 and a null element pointer.
 *
 * @par Indices
 * An index is valid from 0 to one below the count of its list. With an
 * invalid index a getter returns null, an empty text, false, 0 or (for a
 * channel's trigger index) -1, and a setter does nothing.
 *
 * @par Blocking calls
 * The functions that talk to a device wait for the worker thread:
 * lulib_ILuLibAPI_FindControllers(), lulib_ILuController_Connect(),
 * lulib_ILuController_Disconnect(), lulib_ILuController_IsConnected(),
 * lulib_ILuController_ChangeConnectionParams(),
 * lulib_ILuController_BeginTransaction(),
 * lulib_ILuController_WaitForTransaction(),
 * lulib_ILuController_AbortTransaction() and
 * lulib_ILuController_SendSoftwareTrigger(), and the callback registration.
 * They run one at a time, whichever thread calls them, each within the
 * operation timeout (lulib_ILuLibAPI_SetOperationTimeout(): 10 s by default,
 * 0 means 3 s); a confirmed lulib_ILuController_ChangeConnectionParams()
 * waits 10 s more while the device takes its settings. A blocking call made
 * from inside the callback fails at once.
 * All other functions run in the caller's thread on the values the library
 * last read or the host last set (the controller model); change a
 * controller's model only while no transaction of it runs.
 *
 * @par Values
 * Times are in seconds, currents in amperes, voltages in volts. Values set
 * into the model are clamped into their ranges.
 *
 * @par Saved files
 * A file the library saves (lulib_ILuController_SaveParamsToFile()) is
 * written whole or not at all and stays the same file: it keeps its owner,
 * group, mode, ACL, extended attributes and hard links. Usually the bytes go
 * into a new file, given all of those, that then replaces the old one. A
 * file that a new one could not replace without changing it (it has a
 * second hard link, its owner, group, ACL or an extended attribute is one
 * the user cannot give, its folder is one the user may not write) is
 * written in place, and before its first byte changes a
 * copy of its old bytes is on the disk, the user's own with mode 0600:
 * beside it as "NAME.lulib-old-XXXXXXXX", or where its folder cannot take
 * it in $XDG_STATE_HOME/lulib/old-copies (~/.local/state/lulib/old-copies),
 * named after the file's whole path with each '/' as '%'. A failed write
 * puts the old bytes back and the copy is removed, as after a save that
 * worked; only where the old bytes cannot go back (a disk that broke) is
 * the copy left. A copy found later is from a save that did not end (the
 * process was killed, the machine stopped): when the file does not load,
 * copy the copy's bytes back over it ("cp COPY FILE" keeps its owner,
 * mode and links), then delete the copy. A program that reads the file
 * while it is written in place may read a mix of old and new bytes.
 */
/**
 * @mainpage LuLibSDK API reference
 * LuLibSDK finds LED strobe controllers on serial ports and on the local
 * networks, reads and writes their parameters, lightheads and status, and
 * reports what happens through one host callback. Its whole C interface is
 * the header LuLibSDK.h: read its description first (start and stop,
 * handles, returned texts, blocking calls), then the functions of each
 * handle type.
 */
#ifndef LULIBSDK_H
#define LULIBSDK_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
/** Marks a function of the C API (exported from the shared library). */
#define LULIB_API __attribute__((visibility("default")))
#else
/** Marks a function of the C API (exported from the shared library). */
#define LULIB_API
#endif

/* Opaque handles. Inside the library they are its interface classes, so that
 * every definition is checked against its declaration here. */
/** @cond LULIB_INTERNAL */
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
/** @endcond */
/** The library's one API object (lulib_GetLuLibAPI()). */
typedef struct ILuLibAPI ILuLibAPI;
/** A controller found by a search. */
typedef struct ILuController ILuController;
/** A controller's trigger inputs: the same object as its ILuController, seen from another side. */
typedef struct ILuTiming ILuTiming;
/** A controller's current and voltage outputs: the same object as its ILuController. */
typedef struct ILuPhysOutput ILuPhysOutput;
/** A lighthead attached to a controller. */
typedef struct ILuLighthead ILuLighthead;
/** One LED circuit of a lighthead with its limits. */
typedef struct ILuLightheadCircuit ILuLightheadCircuit;
/** A lighthead's EEPROM image (identifier and pages) as read from the controller. */
typedef struct ILuSignatureBase ILuSignatureBase;
/** A value with its own minimum and maximum; setting it clamps it into them. */
typedef struct IRangeValue IRangeValue;
/** @cond LULIB_INTERNAL */
#endif
/** @endcond */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants ---------------------------------------------------------- */

/** Event codes of the callback (its argument @c event). */
typedef enum lulib_EventType {
    LULIB_EVENT_CONNECT = 1,    /**< a controller connected (the library fires none today) */
    LULIB_EVENT_DISCONNECT = 2, /**< a controller lost its connection; follows the log event "Connection timeout." */
    LULIB_EVENT_LOG_MESSAGE = 3 /**< a log message; data points to its lulib_EventMessage */
} lulib_EventType;

/** @name Priorities of a log message (lulib_EventMessage::priority)
 * @{ */
#define LULIB_EVENT_PRIORITY_INFO 0u           /**< information */
#define LULIB_EVENT_PRIORITY_WARNING 1u        /**< warning */
#define LULIB_EVENT_PRIORITY_ERROR 2u          /**< error */
#define LULIB_EVENT_PRIORITY_CRITICAL_ERROR 3u /**< critical error */
/** @} */

/** @name Connection types (bits of a mask)
 * @{ */
#define LULIB_CONNECTION_TYPE_SERIAL 0x01u       /**< reached over a serial port */
#define LULIB_CONNECTION_TYPE_ETHERNET 0x04u     /**< found by the network search, reached over TCP */
#define LULIB_CONNECTION_TYPE_NETWORK_MASK 0x1Cu /**< every network kind; asks a search for the network */
/** @} */

/** @name Running modes (one bit each; a controller reports the set it supports)
 * @{ */
#define LULIB_RUNNING_MODE_OFF 1u               /**< outputs off */
#define LULIB_RUNNING_MODE_EXTERNAL_TRIGGER 2u  /**< pulses on the trigger inputs */
#define LULIB_RUNNING_MODE_CONTINUOUS 4u        /**< outputs always on */
#define LULIB_RUNNING_MODE_SOFTWARE_TRIGGER 8u  /**< pulses on lulib_ILuController_SendSoftwareTrigger() */
#define LULIB_RUNNING_MODE_EXTERNAL_SWITCH 16u  /**< on while a trigger input is active */
#define LULIB_RUNNING_MODE_TRIGGER 32u          /**< shown by hosts; no controller offers it */
#define LULIB_RUNNING_MODE_INTERNAL_TRIGGER 64u /**< pulses from the controller's own clock */
/** @} */

/** @name Trigger edge and the mode of one trigger input
 * @{ */
#define LULIB_TRIGGER_EDGE_POSITIVE 1u /**< rising edge */
#define LULIB_TRIGGER_EDGE_NEGATIVE 2u /**< falling edge */
#define LULIB_TRIGGER_MODE_DISABLED 0u /**< the input is ignored */
#define LULIB_TRIGGER_MODE_ENABLED 1u  /**< the input triggers */
/** @} */

/** @name Transactions (one bit each; a controller reports the kinds it supports)
 * @{ */
#define LULIB_TRANSACTION_NONE 0u                  /**< no transaction */
#define LULIB_TRANSACTION_READ_ALL 1u              /**< read everything: identity, parameters, status, lighthead */
#define LULIB_TRANSACTION_READ_PARAMS 2u           /**< read the parameters */
#define LULIB_TRANSACTION_READ_STATUS 4u           /**< read status and measurements */
#define LULIB_TRANSACTION_READ_LIGHTHEAD 8u        /**< read the lighthead identification and EEPROM */
#define LULIB_TRANSACTION_WRITE_PARAMS 16u         /**< check the parameters and send them */
#define LULIB_TRANSACTION_RAW 32u                  /**< send the raw request, collect the reply (lulib_ILuController_SetBuffersForRawSend()) */
#define LULIB_TRANSACTION_READ_TRIGGER_ACTIVE 64u  /**< read the trigger-active flags */
#define LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE 128u /**< send the trigger-active flags */
/** @} */

/** @name Transaction states
 * @{ */
#define LULIB_TRANSACTION_STATE_IDLE 0u    /**< no transaction */
#define LULIB_TRANSACTION_STATE_RUNNING 1u /**< begun, not complete */
#define LULIB_TRANSACTION_STATE_DONE 2u    /**< complete, waiting for lulib_ILuController_WaitForTransaction() */
/** @} */

/** @name Notifications of the library entry point (DllMain())
 * @{ */
#define LULIB_DLL_PROCESS_DETACH 0u /**< the library is unloaded */
#define LULIB_DLL_PROCESS_ATTACH 1u /**< the library is loaded */
#define LULIB_DLL_THREAD_ATTACH 2u  /**< a thread starts */
#define LULIB_DLL_THREAD_DETACH 3u  /**< a thread ends */
/** @} */

/* ---- Events ------------------------------------------------------------- */

/** One event as the callback receives it. For a log message the two texts
 * are valid only during the callback: copy them there. For the connect and
 * disconnect events every field is zero and both texts are null. */
typedef struct lulib_EventMessage {
    uint32_t type;      /**< 1 in every event the library fires */
    int64_t time;       /**< seconds since 1970-01-01 00:00 UTC */
    uint32_t priority;  /**< LULIB_EVENT_PRIORITY_INFO to LULIB_EVENT_PRIORITY_CRITICAL_ERROR */
    uint32_t code;      /**< 0 for the library's own texts, else the device's message number */
    const char* text;   /**< the message, UTF-8 */
    const char* source; /**< "LuLibAPI" for the library's own events, "Controller" for a device's messages */
} lulib_EventMessage;

/** The host's event callback (lulib_ILuLibAPI_RegisterCallback()). It runs
 * in the library's worker thread, one event at a time; a host that works in
 * another thread passes the event on itself, and keeps the callback short:
 * the worker waits for it. Blocking calls made from it fail at once.
 * @param api the API handle given at registration
 * @param controller the controller the event concerns; null for events of the search
 * @param event an lulib_EventType
 * @param data points to an lulib_EventMessage */
typedef void (*lulib_EventCallback)(ILuLibAPI* api, ILuController* controller, int event, const void* data);

/* ---- Library frame ------------------------------------------------------ */

/** The library's entry point, called by the library itself when it is loaded and unloaded. Hosts do
 * not call it.
 * @param module unused
 * @param reason a LULIB_DLL_... notification
 * @param reserved unused
 * @return 1 (0 only when a process attach cannot set up the per-thread storage)
 */
LULIB_API int DllMain(void* module, unsigned int reason, void* reserved);
/** Creates the API object and starts its worker thread; returns when the worker is ready. A second
 * call while the API object exists does nothing. A Qt host creates its application object before this
 * call.
 */
LULIB_API void lulib_InitLuLibAPI(void);
/** Stops the worker thread and destroys the API object with every controller and everything reached
 * through them: every handle ends here. Does nothing when no API object exists. Unregister the
 * callback before it if you will call lulib_InitLuLibAPI() again.
 */
LULIB_API void lulib_ExitLuLibAPI(void);
/** Returns the API handle, or null before lulib_InitLuLibAPI() and after lulib_ExitLuLibAPI(). */
LULIB_API ILuLibAPI* lulib_GetLuLibAPI(void);

/* ---- IRangeValue -------------------------------------------------------- */

/** Returns the lower bound of the range. */
LULIB_API double lulib_IRangeValue_GetMin(IRangeValue* range);
/** Returns the upper bound of the range. */
LULIB_API double lulib_IRangeValue_GetMax(IRangeValue* range);
/** Returns the value, always within the bounds. */
LULIB_API double lulib_IRangeValue_GetValue(IRangeValue* range);
/** Sets the value; a value outside the range becomes the nearer bound. */
LULIB_API void lulib_IRangeValue_SetValue(IRangeValue* range, double value);
/** Returns the argument clamped into the range; the range's own value does not change. */
LULIB_API double lulib_IRangeValue_LimitRange(IRangeValue* range, double value);

/* ---- ILuController ------------------------------------------------------ */

/** Returns true for a controller without a device behind it (the library creates none). */
LULIB_API bool lulib_ILuController_IsDummy(ILuController* ctrl);
/** Returns whether Connect can work (an Ethernet controller is connectable only when its address lies
 * in a local network).
 */
LULIB_API bool lulib_ILuController_IsConnectable(ILuController* ctrl);
/** Opens the connection to the device. Blocks up to the operation timeout.
 * @return true when connected (also when it already was); false for a controller that is not
 * connectable, or when the device does not answer
 */
LULIB_API bool lulib_ILuController_Connect(ILuController* ctrl);
/** Closes the connection to the device. Blocks up to the operation timeout. */
LULIB_API void lulib_ILuController_Disconnect(ILuController* ctrl);
/** Asks the worker whether the connection is still open. Blocks up to the operation timeout.
 * @return the connection state the worker found
 */
LULIB_API bool lulib_ILuController_IsConnected(ILuController* ctrl);
/** Returns LULIB_CONNECTION_TYPE_SERIAL or LULIB_CONNECTION_TYPE_ETHERNET. */
LULIB_API unsigned int lulib_ILuController_GetConnectionType(ILuController* ctrl);
/** A connection parameter as the search found it: for a serial controller index 0 is the port's device
 * path; for an Ethernet controller index 0 is the IP address, 1 the address mask (dotted) and 2 "DHCP"
 * or "PERSISTENT".
 * @return the text, empty for an invalid index
 */
LULIB_API const char* lulib_ILuController_GetConnectionParam(ILuController* ctrl, int index);
/** Returns the controller's unique address (for an Ethernet controller its MAC address, "A1:B2:C3:D4:E5:F6").
 */
LULIB_API const char* lulib_ILuController_GetUniqueAddress(ILuController* ctrl);
/** Returns the model, for example "LU6" or "ENLU1". */
LULIB_API const char* lulib_ILuController_GetControllerModel(ILuController* ctrl);
/** Returns the vendor, for example "Brivona". */
LULIB_API const char* lulib_ILuController_GetControllerVendor(ILuController* ctrl);
/** Returns the serial number. */
LULIB_API const char* lulib_ILuController_GetSerialNumber(ILuController* ctrl);
/** Returns the firmware version the device reported. */
LULIB_API const char* lulib_ILuController_GetFirmwareVersion(ILuController* ctrl);
/** Returns the hardware version the device reported. */
LULIB_API const char* lulib_ILuController_GetHardwareVersion(ILuController* ctrl);
/** Returns the name the user gave the controller. */
LULIB_API const char* lulib_ILuController_GetUserDefinedName(ILuController* ctrl);
/** Returns the fault text the device last reported, empty when none. */
LULIB_API const char* lulib_ILuController_GetFaultText(ILuController* ctrl);
/** Returns the fault code the device last reported, 0 when none. */
LULIB_API unsigned int lulib_ILuController_GetFaultCode(ILuController* ctrl);
/** Returns the controller's temperature as last read. */
LULIB_API double lulib_ILuController_GetTemperature(ILuController* ctrl);
/** Returns the supply voltage as last read. */
LULIB_API double lulib_ILuController_GetInputVoltage(ILuController* ctrl);
/** Returns the maximum input power as last read. */
LULIB_API double lulib_ILuController_GetMaxInputPower(ILuController* ctrl);
/** Returns the number of status entries (name and value texts such as "IP Address", "DHCP", "Analog ID").
 */
LULIB_API int lulib_ILuController_GetStatusInfoCount(ILuController* ctrl);
/** Returns the name of status entry index, empty for an invalid index. */
LULIB_API const char* lulib_ILuController_GetStatusInfoName(ILuController* ctrl, int index);
/** Returns the value of status entry index, empty for an invalid index. */
LULIB_API const char* lulib_ILuController_GetStatusInfoValue(ILuController* ctrl, int index);
/** Sets the model's parameters to their defaults: running mode off, positive edge, trigger inputs
 * disabled, times, currents and voltages at their lower bounds, trigger index 0, autosense on. Sends
 * nothing.
 */
LULIB_API void lulib_ILuController_ResetParamsToDefault(ILuController* ctrl);
/** Returns the running mode to send or last read (one LULIB_RUNNING_MODE_... bit). */
LULIB_API unsigned int lulib_ILuController_GetRunningMode(ILuController* ctrl);
/** Sets the running mode in the model (one LULIB_RUNNING_MODE_... bit); a write transaction sends it. */
LULIB_API void lulib_ILuController_SetRunningMode(ILuController* ctrl, unsigned int mode);
/** Returns the mask of LULIB_RUNNING_MODE_... bits the controller supports. */
LULIB_API unsigned int lulib_ILuController_GetAvailableRunningModes(ILuController* ctrl);
/** Returns the controller's trigger inputs (the same object, never null). */
LULIB_API ILuTiming* lulib_ILuController_GetTiming(ILuController* ctrl);
/** Returns the controller's outputs (the same object, never null). */
LULIB_API ILuPhysOutput* lulib_ILuController_GetPhysOutput(ILuController* ctrl);
/** Returns true when the controller reads its lighthead by itself (then no definition file can be loaded).
 */
LULIB_API bool lulib_ILuController_IsLightheadAutoDetectable(ILuController* ctrl);
/** Replaces the controller's lighthead by the one a lighthead definition file (XML, root "lulib_did")
 * describes.
 * @param fileName the file's path
 * @return false for an auto-detecting controller, an unreadable or rejected file; the lightheads are
 * then unchanged
 */
LULIB_API bool lulib_ILuController_LoadLightheadDefFromFile(ILuController* ctrl, const char* fileName);
/** Returns the number of lighthead EEPROM images read from the controller. */
LULIB_API int lulib_ILuController_GetSignatureCount(ILuController* ctrl);
/** Returns EEPROM image index, null for an invalid index. */
LULIB_API ILuSignatureBase* lulib_ILuController_GetSignature(ILuController* ctrl, int index);
/** Returns the number of lightheads attached. */
LULIB_API int lulib_ILuController_GetLightheadCount(ILuController* ctrl);
/** Returns lighthead index, null for an invalid index. */
LULIB_API ILuLighthead* lulib_ILuController_GetLighthead(ILuController* ctrl, int index);
/** Corrects the model's parameter set as a whole into what the controller and its lighthead allow (a
 * write transaction does it too). Reports nothing.
 */
LULIB_API void lulib_ILuController_CheckParams(ILuController* ctrl);
/** Returns the mask of LULIB_TRANSACTION_... bits the controller supports. */
LULIB_API unsigned int lulib_ILuController_GetAvailableTransactionTypes(ILuController* ctrl);
/** Begins a transaction; the worker advances it every 50 ms. Blocks up to the operation timeout.
 * @param transaction one LULIB_TRANSACTION_... bit
 * @return false at once while a transaction is set or when the type shares no bit with the available
 * types; false when the device is not connected or refuses
 */
LULIB_API bool lulib_ILuController_BeginTransaction(ILuController* ctrl, unsigned int transaction);
/** Returns the transaction in progress, LULIB_TRANSACTION_NONE when none. */
LULIB_API unsigned int lulib_ILuController_GetTransaction(ILuController* ctrl);
/** Returns true when the transaction in progress is complete and waits for
 * lulib_ILuController_WaitForTransaction().
 */
LULIB_API bool lulib_ILuController_IsTransactionDone(ILuController* ctrl);
/** Waits until the transaction in progress is complete and ends it; on timeout aborts it. Blocks up to
 * the operation timeout, counted from this call.
 * @return true when it completed and its results were taken over; false at once when no transaction is set
 */
LULIB_API bool lulib_ILuController_WaitForTransaction(ILuController* ctrl);
/** Aborts the transaction in progress; does nothing when none is set. Blocks until the worker has done it.
 */
LULIB_API void lulib_ILuController_AbortTransaction(ILuController* ctrl);
/** Writes the model's parameter set to an XML file (document type "lulib_params"), replacing its
 * content whole or not at all. The file stays the same file: it keeps its owner, group, mode, access
 * ACL (entries and mask), extended attributes and hard links, and a symbolic link stays a link; a file
 * without an ACL gets none from its folder's default ACL. A file written in place gets a copy of its
 * old bytes first (see Saved files in the header's description).
 * @return false when the file cannot be written; an old file then keeps its bytes (where a disk that
 * broke keeps them from going back, its copy holds them)
 */
LULIB_API bool lulib_ILuController_SaveParamsToFile(ILuController* ctrl, const char* fileName);
/** Reads a parameter file into the model (defaults first, then the file's values). Sends nothing: a
 * write transaction does.
 * @return false when the file cannot be read or is no parameter file
 */
LULIB_API bool lulib_ILuController_LoadParamsFromFile(ILuController* ctrl, const char* fileName);
/** Sends one software trigger. Blocks up to the operation timeout.
 * @param triggerIndex the trigger input to fire
 * @return false at once while a transaction is set; false when the device is not connected or the
 * sending fails
 */
LULIB_API bool lulib_ILuController_SendSoftwareTrigger(ILuController* ctrl, int triggerIndex);
/** Returns the controller's description page, relative to the "defs" directory, for example "brivona/LU6.htm".
 */
LULIB_API const char* lulib_ILuController_GetDescriptionFileName(ILuController* ctrl);
/** Hands over the buffers of the next LULIB_TRANSACTION_RAW: the request sent as it is, the reply
 * buffer filled when the transaction ends, and the bytes that end the reply. The three buffers stay
 * the caller's and must outlive the raw transaction (until it has ended or been aborted).
 */
LULIB_API void lulib_ILuController_SetBuffersForRawSend(ILuController* ctrl, const char* request,
                                                        unsigned int requestSize, char* reply,
                                                        unsigned int replySize, const char* terminator,
                                                        unsigned int terminatorSize);
/** Sends a new network setting to an Ethernet or high-power controller (set-address command). The
 * controller must not be connected; its own connection parameters change only when a new search finds
 * it. Blocks up to the operation timeout, and 10 s more after a confirmed command while the device
 * takes its settings.
 * @param params the texts: [0] IP address, [1] address mask (dotted), [2] "DHCP" or "PERSISTENT", [3]
 * user-defined name
 * @param count points to the number of texts
 * @return true when the device confirmed; false when it did not, when the controller is connected,
 * when texts are missing, or when the address, mask or name holds "#", a carriage return, a line feed
 * or NUL (nothing is sent then)
 */
LULIB_API bool lulib_ILuController_ChangeConnectionParams(ILuController* ctrl, const char** params,
                                                          const unsigned int* count);

/* ---- ILuLibAPI ---------------------------------------------------------- */

/** Returns the model list "LU1,LU6,ENLUX,HVLUX,ENLU4" (names joined by commas). */
LULIB_API const char* lulib_ILuLibAPI_GetSupportedControllers(ILuLibAPI* api);
/** Searches for controllers: re-checks the known ones, probes the serial ports and broadcasts on every
 * local IPv4 network. Blocks for the search's own fixed waits (a few seconds), which can exceed the
 * operation timeout.
 * @param connectionType a mask: LULIB_CONNECTION_TYPE_SERIAL for the serial search, any bit of
 * LULIB_CONNECTION_TYPE_NETWORK_MASK for the network search
 * @param controllerModels the models to look for, names joined by commas ("LU6,ENLUX"),
 * case-sensitive, white space ignored; "*" for all
 * @return true when the search ran, false when the operation timeout left no time to begin
 */
LULIB_API bool lulib_ILuLibAPI_FindControllers(ILuLibAPI* api, int connectionType, const char* controllerModels);
/** Returns null: the library creates no dummy controllers. */
LULIB_API ILuController* lulib_ILuLibAPI_CreateDummyController(ILuLibAPI* api, const char* param1,
                                                              const char* param2);
/** Returns the first known controller whose unique address equals the text exactly, null when none does.
 */
LULIB_API ILuController* lulib_ILuLibAPI_GetControllerByUnique(ILuLibAPI* api, const char* uniqueAddress);
/** Sets the time budget of every blocking call that starts afterwards; 0 means 3 s, a negative value
 * leaves no time at all.
 * @param seconds the budget in seconds (10 after lulib_InitLuLibAPI())
 */
LULIB_API void lulib_ILuLibAPI_SetOperationTimeout(ILuLibAPI* api, double seconds);
/** Returns the operation timeout in seconds. */
LULIB_API double lulib_ILuLibAPI_GetOperationTimeout(ILuLibAPI* api);
/** Registers the host's event callback. Waits until the worker has taken it.
 * @return true when registered; false when a callback is registered already
 */
LULIB_API bool lulib_ILuLibAPI_RegisterCallback(ILuLibAPI* api, lulib_EventCallback callback);
/** Removes the registered event callback. Waits until the worker has dropped it.
 * @return true when it was the registered one
 */
LULIB_API bool lulib_ILuLibAPI_UnregisterCallback(ILuLibAPI* api, lulib_EventCallback callback);
/** Writes an IPv4 address as dotted text.
 * @param ip an IPv4 address, its most significant byte the first number
 * @return the dotted text, "192.168.1.10"
 */
LULIB_API const char* lulib_ILuLibAPI_IPAddressToString(ILuLibAPI* api, unsigned int ip);
/** Reads an IPv4 address from dotted text.
 * @param text four numbers separated by any one character, "192.168.1.10"
 * @return the address, its most significant byte the first number (each number's low 8 bits)
 */
LULIB_API unsigned int lulib_ILuLibAPI_StringToIPAddress(ILuLibAPI* api, const char* text);
/** Writes a MAC address as text.
 * @param mac a MAC address in bits 47 to 0; higher bits are ignored
 * @return the text "A1:B2:C3:D4:E5:F6"
 */
LULIB_API const char* lulib_ILuLibAPI_MACAddressToString(ILuLibAPI* api, uint64_t mac);
/** Returns the library's version, "1.3.3.0". */
LULIB_API const char* lulib_ILuLibAPI_GetAPIVersion(ILuLibAPI* api);
/** The known controllers of a connection type, in the order the searches found them.
 * @param connectionType a mask; a controller is taken when its type shares a bit with it
 * @param connectionParam empty for all, else the controller's connection parameter 0 must equal it (a
 * port path or an IP address)
 * @param controllers receives the array of handles
 * @param count receives the number of handles
 */
LULIB_API void lulib_ILuLibAPI_GetControllers(ILuLibAPI* api, unsigned int connectionType,
                                              const char* connectionParam, ILuController*** controllers,
                                              unsigned int* count);
/** Every controller the last search listed, in the order the searches found them.
 * @param controllers receives the array of handles
 * @param count receives the number of handles
 */
LULIB_API void lulib_ILuLibAPI_GetAllControllers(ILuLibAPI* api, ILuController*** controllers,
                                                 unsigned int* count);

/* ---- ILuLighthead ------------------------------------------------------- */

/** Returns the lighthead's vendor. */
LULIB_API const char* lulib_ILuLighthead_GetVendor(ILuLighthead* lighthead);
/** Returns the lighthead's model. */
LULIB_API const char* lulib_ILuLighthead_GetModel(ILuLighthead* lighthead);
/** Returns the lighthead's serial number. */
LULIB_API const char* lulib_ILuLighthead_GetSerialNumber(ILuLighthead* lighthead);
/** Returns the index of the controller's EEPROM image (lulib_ILuController_GetSignature()) the
 * lighthead was built from.
 */
LULIB_API unsigned int lulib_ILuLighthead_GetSignatureIndex(ILuLighthead* lighthead);
/** Returns the EEPROM identifier as text. */
LULIB_API const char* lulib_ILuLighthead_GetSignatureIdString(ILuLighthead* lighthead);
/** Returns whether the lighthead reports a temperature (none does today). */
LULIB_API bool lulib_ILuLighthead_IsTemperatureSupported(ILuLighthead* lighthead);
/** Returns the lighthead's temperature, 0 when not supported. */
LULIB_API double lulib_ILuLighthead_GetTemperature(ILuLighthead* lighthead);
/** Returns the number of LED circuits. */
LULIB_API int lulib_ILuLighthead_GetCircuitCount(ILuLighthead* lighthead);
/** Returns LED circuit index, null for an invalid index. */
LULIB_API ILuLightheadCircuit* lulib_ILuLighthead_GetCircuit(ILuLighthead* lighthead, int index);

/* ---- ILuLightheadCircuit ------------------------------------------------ */

/** Returns the circuit's description. */
LULIB_API const char* lulib_ILuLightheadCircuit_GetDescription(ILuLightheadCircuit* circuit);
/** Returns the range of the circuit's pulse current, in amperes. */
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetPulseCurrentRange(ILuLightheadCircuit* circuit);
/** Returns the range of the circuit's continuous current, in amperes. */
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetDCCurrentRange(ILuLightheadCircuit* circuit);
/** Returns the range of the circuit's supply voltage, in volts. */
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetVoltageRange(ILuLightheadCircuit* circuit);
/** Returns the range of a pulse's length, in seconds. */
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetOnTimeRange(ILuLightheadCircuit* circuit);
/** Returns the range of the pause after a pulse, in seconds. */
LULIB_API IRangeValue* lulib_ILuLightheadCircuit_GetOffTimeRange(ILuLightheadCircuit* circuit);
/** Returns the largest circuit current for pulses of onTime seconds with pauses of offTime seconds, in
 * amperes.
 */
LULIB_API double lulib_ILuLightheadCircuit_CalcMaxPulseCurrent(ILuLightheadCircuit* circuit, double onTime,
                                                               double offTime);
/** Returns the longest pulse at the circuit current with pauses of offTime seconds, in seconds. */
LULIB_API double lulib_ILuLightheadCircuit_CalcMaxOnTime(ILuLightheadCircuit* circuit, double current,
                                                         double offTime);
/** Returns the shortest pause after pulses of onTime seconds at the circuit current, in seconds. */
LULIB_API double lulib_ILuLightheadCircuit_CalcMinOffTime(ILuLightheadCircuit* circuit, double current,
                                                          double onTime);
/** Returns the voltage the circuit needs at the current, in volts. */
LULIB_API double lulib_ILuLightheadCircuit_CalcVoltage(ILuLightheadCircuit* circuit, double current);
/** Returns the circuit current at the voltage, in amperes (0 for a circuit without resistance). */
LULIB_API double lulib_ILuLightheadCircuit_CalcCurrent(ILuLightheadCircuit* circuit, double voltage);
/** The controller's current-output channels that feed this circuit together.
 * @param channels receives the array of channel indices
 * @param count receives the number of channels
 */
LULIB_API void lulib_ILuLightheadCircuit_GetJoinedChannels(ILuLightheadCircuit* circuit, int** channels,
                                                           unsigned int* count);

/* ---- ILuPhysOutput ------------------------------------------------------ */

/** Returns the number of voltage outputs (supplies). */
LULIB_API int lulib_ILuPhysOutput_GetVoltageOutputsCount(ILuPhysOutput* outputs);
/** Returns the voltage of output index with its range, in volts; null for an invalid index. */
LULIB_API IRangeValue* lulib_ILuPhysOutput_GetVoltageOutputParams(ILuPhysOutput* outputs, int index);
/** Sets whether voltage output index chooses its voltage by itself. */
LULIB_API void lulib_ILuPhysOutput_SetVoltageOutputAutosense(ILuPhysOutput* outputs, int index, bool autosense);
/** Returns whether voltage output index chooses its voltage by itself. */
LULIB_API bool lulib_ILuPhysOutput_GetVoltageOutputAutosense(ILuPhysOutput* outputs, int index);
/** Returns the optimal voltage of output index as last read, in volts. */
LULIB_API double lulib_ILuPhysOutput_GetVoltageOutputOptimal(ILuPhysOutput* outputs, int index);
/** Returns the measured voltage of output index as last read, in volts. */
LULIB_API double lulib_ILuPhysOutput_GetVoltageOutputMeasure(ILuPhysOutput* outputs, int index);
/** Returns the number of current outputs (channels). */
LULIB_API int lulib_ILuPhysOutput_GetCurrentOutputsCount(ILuPhysOutput* outputs);
/** Returns the current of channel index with its range, in amperes; null for an invalid index. */
LULIB_API IRangeValue* lulib_ILuPhysOutput_GetCurrentOutputParams(ILuPhysOutput* outputs, int index);
/** Returns the measured load current of channel index as last read, in amperes. */
LULIB_API double lulib_ILuPhysOutput_GetLoadCurrentMeasure(ILuPhysOutput* outputs, int index);
/** Returns the measured load voltage of channel index as last read, in volts. */
LULIB_API double lulib_ILuPhysOutput_GetLoadVoltageMeasure(ILuPhysOutput* outputs, int index);
/** Returns the trigger input that drives the channel, -1 for an invalid channel. */
LULIB_API int lulib_ILuPhysOutput_GetTriggerIndex(ILuPhysOutput* outputs, int channel);
/** Sets the trigger input that drives the channel (checked against the inputs by
 * lulib_ILuController_CheckParams()).
 */
LULIB_API void lulib_ILuPhysOutput_SetTriggerIndex(ILuPhysOutput* outputs, int channel, int triggerIndex);
/** Finds the lighthead circuit that a channel feeds; the first match in lighthead and circuit order wins.
 * @param channel a current-output index
 * @param lightheadIndex receives the lighthead's index, -1 when none
 * @param circuitIndex receives the circuit's index, -1 when none
 * @return true when a circuit was found
 */
LULIB_API bool lulib_ILuPhysOutput_GetCircuitIndex(ILuPhysOutput* outputs, int channel, int* lightheadIndex,
                                                   int* circuitIndex);

/* ---- ILuSignature ------------------------------------------------------- */

/** Returns the EEPROM's 1-Wire family code (byte 0 of the identifier, as a signed 8-bit number). */
LULIB_API int lulib_ILuSignature_GetFamily(ILuSignatureBase* signature);
/** Returns the number of pages the EEPROM family has, 0 for an unknown family. */
LULIB_API int lulib_ILuSignature_GetPagesCount(ILuSignatureBase* signature);
/** Returns true when every page has been read (32 bytes each). */
LULIB_API bool lulib_ILuSignature_ArePagesFull(ILuSignatureBase* signature);
/** The EEPROM's 8-byte identifier.
 * @param id receives the bytes
 * @param count receives 8
 */
LULIB_API void lulib_ILuSignature_GetId(ILuSignatureBase* signature, unsigned char** id, unsigned int* count);
/** One page of the EEPROM image.
 * @param page the page index
 * @param data receives the page's bytes
 * @param count receives 32, or 0 for a page not read or an invalid index
 */
LULIB_API void lulib_ILuSignature_GetPage(ILuSignatureBase* signature, int page, unsigned char** data,
                                          unsigned int* count);

/* ---- ILuTiming ---------------------------------------------------------- */

/** Returns the active edge of the trigger inputs, LULIB_TRIGGER_EDGE_POSITIVE or LULIB_TRIGGER_EDGE_NEGATIVE.
 */
LULIB_API unsigned int lulib_ILuTiming_GetTriggerEdge(ILuTiming* timing);
/** Sets the active edge of the trigger inputs; 0 is ignored. */
LULIB_API void lulib_ILuTiming_SetTriggerEdge(ILuTiming* timing, unsigned int edge);
/** Returns the number of trigger inputs. */
LULIB_API int lulib_ILuTiming_GetTriggerInputCount(ILuTiming* timing);
/** Returns LULIB_TRIGGER_MODE_ENABLED or LULIB_TRIGGER_MODE_DISABLED for trigger input index; 0 for an
 * invalid index.
 */
LULIB_API unsigned int lulib_ILuTiming_GetTriggerMode(ILuTiming* timing, int index);
/** Enables or disables trigger input index (LULIB_TRIGGER_MODE_...). */
LULIB_API void lulib_ILuTiming_SetTriggerMode(ILuTiming* timing, int index, unsigned int mode);
/** Returns whether the controller supports trigger-active flags (LULIB_TRANSACTION_READ_TRIGGER_ACTIVE
 * and LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE).
 */
LULIB_API bool lulib_ILuTiming_IsTriggerActiveAvailable(ILuTiming* timing);
/** Returns the trigger-active flag of input index, 0 for an invalid index. */
LULIB_API unsigned int lulib_ILuTiming_GetTriggerActive(ILuTiming* timing, int index);
/** Sets the trigger-active flag of input index. */
LULIB_API void lulib_ILuTiming_SetTriggerActive(ILuTiming* timing, int index, unsigned int active);
/** Returns the delay from trigger to pulse of input index with its range, in seconds; null for an
 * invalid index.
 */
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerDelayTime(ILuTiming* timing, int index);
/** Returns the pulse length of input index with its range, in seconds; null for an invalid index. */
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerOnTime(ILuTiming* timing, int index);
/** Returns the pause after a pulse of input index with its range, in seconds; null for an invalid index.
 */
LULIB_API IRangeValue* lulib_ILuTiming_GetTriggerOffTime(ILuTiming* timing, int index);
/** Returns the number of trigger events input index counted, as last read; 0 for an invalid index. */
LULIB_API unsigned int lulib_ILuTiming_GetTriggerEventCount(ILuTiming* timing, int index);

#ifdef __cplusplus
}
#endif

#endif /* LULIBSDK_H */
