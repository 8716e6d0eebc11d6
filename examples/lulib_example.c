/* A small host of the C API: starts the library, prints its version, searches
 * the serial ports and the local network and lists the controllers found.
 *
 * Usage: lulib-example [models]    (models as "LU1,ENLUX"; default "*": all)
 */
#include "LuLibSDK.h"

#include <stdio.h>

/* Runs in the library's worker thread. */
static void OnEvent(ILuLibAPI* api, ILuController* controller, int event, const void* data)
{
    (void)api;
    (void)controller;
    if (event == LULIB_EVENT_LOG_MESSAGE) {
        const lulib_EventMessage* message = (const lulib_EventMessage*)data;
        printf("  event [%s] %s\n", message->source, message->text);
    } else if (event == LULIB_EVENT_DISCONNECT) {
        printf("  event: controller disconnected\n");
    }
}

int main(int argc, char** argv)
{
    const char* models = argc > 1 ? argv[1] : "*";

    lulib_InitLuLibAPI();
    ILuLibAPI* api = lulib_GetLuLibAPI();
    if (!api) {
        fprintf(stderr, "The library could not start its worker thread.\n");
        return 1;
    }
    printf("LuLibSDK %s\n", lulib_ILuLibAPI_GetAPIVersion(api));
    printf("Supported controllers: %s\n", lulib_ILuLibAPI_GetSupportedControllers(api));
    lulib_ILuLibAPI_RegisterCallback(api, OnEvent);

    printf("Searching serial ports and the local network for \"%s\"...\n", models);
    const unsigned int mask = LULIB_CONNECTION_TYPE_SERIAL | LULIB_CONNECTION_TYPE_ETHERNET;
    if (!lulib_ILuLibAPI_FindControllers(api, (int)mask, models))
        printf("The search could not start in time.\n");

    ILuController** controllers = NULL;
    unsigned int count = 0;
    lulib_ILuLibAPI_GetAllControllers(api, &controllers, &count);
    printf("%u controller(s) found\n", count);
    for (unsigned int i = 0; i < count; ++i) {
        ILuController* ctrl = controllers[i];
        /* Each of these texts has its own return slot, so all stay valid here. */
        printf("%2u. %s %s, serial number %s, address %s, on %s, firmware %s\n", i + 1,
               lulib_ILuController_GetControllerVendor(ctrl), lulib_ILuController_GetControllerModel(ctrl),
               lulib_ILuController_GetSerialNumber(ctrl), lulib_ILuController_GetUniqueAddress(ctrl),
               lulib_ILuController_GetConnectionParam(ctrl, 0), lulib_ILuController_GetFirmwareVersion(ctrl));
    }

    lulib_ILuLibAPI_UnregisterCallback(api, OnEvent);
    lulib_ExitLuLibAPI();
    return 0;
}
