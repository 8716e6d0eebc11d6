/* A host program outside the tree, built only against an installed copy of
 * the SDK. Prints the library file it loaded and the library's version, and
 * exits with 0 when the API starts, reports the expected version and stops. */
#define _GNU_SOURCE
#include <LuLibSDK.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    const char* expectedVersion = argc > 1 ? argv[1] : "";
    Dl_info info;
    if (dladdr((void*)&lulib_InitLuLibAPI, &info) == 0 || !info.dli_fname) {
        fprintf(stderr, "cannot tell which library was loaded\n");
        return 1;
    }
    printf("library: %s\n", info.dli_fname);

    if (lulib_GetLuLibAPI() != NULL) {
        fprintf(stderr, "API object before Init\n");
        return 1;
    }
    lulib_InitLuLibAPI();
    ILuLibAPI* api = lulib_GetLuLibAPI();
    if (!api) {
        fprintf(stderr, "no API object after Init\n");
        return 1;
    }
    const char* version = lulib_ILuLibAPI_GetAPIVersion(api);
    printf("version: %s\n", version);
    printf("models: %s\n", lulib_ILuLibAPI_GetSupportedControllers(api));
    const int versionMatches = strcmp(version, expectedVersion) == 0;
    lulib_ExitLuLibAPI();
    if (lulib_GetLuLibAPI() != NULL) {
        fprintf(stderr, "API object after Exit\n");
        return 1;
    }
    if (!versionMatches) {
        fprintf(stderr, "expected version %s\n", expectedVersion);
        return 1;
    }
    return 0;
}
