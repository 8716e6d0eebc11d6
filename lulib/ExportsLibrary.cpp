// Exported functions of the library frame and of ILuLibAPI.

#include "CCallbackEventHandler.h"
#include "CLuLibAPI.h"
#include "ExportHelpers.h"
#include "LuLibSDK.h"

using namespace lulib;

extern "C" {

// Init and Exit frame the use of the API object that lulib_GetLuLibAPI returns through
// CLuLibAPI::Instance(). At unload the callback handler is deleted only if that instance is gone,
// so a host that never calls Exit leaves the handler in place until the process ends.
void lulib_InitLuLibAPI(void)
{
    CLuLibAPI::Init();
}

void lulib_ExitLuLibAPI(void)
{
    CLuLibAPI::Exit();
}

ILuLibAPI* lulib_GetLuLibAPI(void)
{
    return CLuLibAPI::Instance();
}

const char* lulib_ILuLibAPI_GetSupportedControllers(ILuLibAPI* api)
{
    return ReturnText(RETURN_TEXT_SUPPORTED_CONTROLLERS, api->GetSupportedControllers());
}

bool lulib_ILuLibAPI_FindControllers(ILuLibAPI* api, int connectionType, const char* controllerModels)
{
    return api->FindControllers(connectionType, FromCText(controllerModels));
}

ILuController* lulib_ILuLibAPI_CreateDummyController(ILuLibAPI* api, const char* param1, const char* param2)
{
    return api->CreateDummyController(FromCText(param1), FromCText(param2));
}

ILuController* lulib_ILuLibAPI_GetControllerByUnique(ILuLibAPI* api, const char* uniqueAddress)
{
    return api->GetControllerByUnique(FromCText(uniqueAddress));
}

void lulib_ILuLibAPI_SetOperationTimeout(ILuLibAPI* api, double seconds)
{
    api->SetOperationTimeout(seconds);
}

double lulib_ILuLibAPI_GetOperationTimeout(ILuLibAPI* api)
{
    return api->GetOperationTimeout();
}

// Registration goes to the process-wide callback handler created when the library loads, not to
// api itself; api is passed along to it.
bool lulib_ILuLibAPI_RegisterCallback(ILuLibAPI* api, lulib_EventCallback callback)
{
    return g_callbackEventHandler->RegisterCallback(api, callback);
}

bool lulib_ILuLibAPI_UnregisterCallback(ILuLibAPI* api, lulib_EventCallback callback)
{
    return g_callbackEventHandler->UnregisterCallback(api, callback);
}

// The IP address is a 32-bit unsigned value and the MAC a 64-bit one; the text results pass
// through ReturnText under their own keys.
const char* lulib_ILuLibAPI_IPAddressToString(ILuLibAPI* api, unsigned int ip)
{
    return ReturnText(RETURN_TEXT_IP_ADDRESS, api->IPAddressToString(ip));
}

unsigned int lulib_ILuLibAPI_StringToIPAddress(ILuLibAPI* api, const char* text)
{
    return api->StringToIPAddress(FromCText(text));
}

const char* lulib_ILuLibAPI_MACAddressToString(ILuLibAPI* api, uint64_t mac)
{
    return ReturnText(RETURN_TEXT_MAC_ADDRESS, api->MACAddressToString(mac));
}

const char* lulib_ILuLibAPI_GetAPIVersion(ILuLibAPI* api)
{
    return ReturnText(RETURN_TEXT_API_VERSION, api->GetAPIVersion());
}

// ReturnArray copies the controller list into the return store's selected-controllers array and
// hands it back through the two out-parameters. GetAllControllers uses a separate array, so the
// two results do not share storage.
void lulib_ILuLibAPI_GetControllers(ILuLibAPI* api, unsigned int connectionType, const char* connectionParam,
                                    ILuController*** controllers, unsigned int* count)
{
    ReturnArray(g_threadReturnStore->GetControllerArray(RETURN_CONTROLLERS_SELECTED),
                api->GetControllers(connectionType, FromCText(connectionParam)), controllers, count);
}

void lulib_ILuLibAPI_GetAllControllers(ILuLibAPI* api, ILuController*** controllers, unsigned int* count)
{
    ReturnArray(g_threadReturnStore->GetControllerArray(RETURN_CONTROLLERS_ALL), api->GetAllControllers(),
                controllers, count);
}

} // extern "C"
