// The library loaded and unloaded at run time by a host that defines its own
// DllMain: the library's load code keeps to its own entry point, and a
// library that was initialised, ended and unloaded leaves nothing running.

#include "LuLibSDK.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>

// The host's own entry point of the same name as the library's.
std::atomic<int> g_hostDllMainCalls{0};

extern "C" __attribute__((visibility("default"))) int DllMain(void*, unsigned int, void*)
{
    ++g_hostDllMainCalls;
    return 1;
}

namespace {

// The library's functions as a dlopen host reaches them.
struct LoadedLibrary
{
    void* handle = nullptr;
    decltype(&lulib_InitLuLibAPI) init = nullptr;
    decltype(&lulib_ExitLuLibAPI) exit = nullptr;
    decltype(&lulib_GetLuLibAPI) getApi = nullptr;
    decltype(&lulib_ILuLibAPI_GetAPIVersion) getVersion = nullptr;
    decltype(&lulib_ILuLibAPI_RegisterCallback) registerCallback = nullptr;
    decltype(&lulib_ILuLibAPI_UnregisterCallback) unregisterCallback = nullptr;
    decltype(&lulib_ILuLibAPI_GetAllControllers) getAllControllers = nullptr;

    bool Open()
    {
        handle = dlopen(LULIB_SDK_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        Resolve(init, "lulib_InitLuLibAPI");
        Resolve(exit, "lulib_ExitLuLibAPI");
        Resolve(getApi, "lulib_GetLuLibAPI");
        Resolve(getVersion, "lulib_ILuLibAPI_GetAPIVersion");
        Resolve(registerCallback, "lulib_ILuLibAPI_RegisterCallback");
        Resolve(unregisterCallback, "lulib_ILuLibAPI_UnregisterCallback");
        Resolve(getAllControllers, "lulib_ILuLibAPI_GetAllControllers");
        return init && exit && getApi && getVersion && registerCallback && unregisterCallback
            && getAllControllers;
    }

    bool Close()
    {
        const bool closed = dlclose(handle) == 0;
        handle = nullptr;
        return closed;
    }

    template <typename F> void Resolve(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(handle, name));
    }
};

void IgnoreEvent(ILuLibAPI*, ILuController*, int, const void*) {}

} // namespace

TEST(LibraryLoadTest, AHostsOwnDllMainGetsNoneOfTheLibrarysNotifications)
{
    g_hostDllMainCalls = 0;
    LoadedLibrary library;
    ASSERT_TRUE(library.Open()) << dlerror();
    library.init();
    ILuLibAPI* api = library.getApi();
    ASSERT_NE(api, nullptr);
    // The return store was set up by the library's own entry point.
    EXPECT_STREQ(library.getVersion(api), "1.3.3.0");
    library.exit();
    EXPECT_TRUE(library.Close());
    EXPECT_EQ(g_hostDllMainCalls.load(), 0);
}

// Every cycle runs the worker through requests of its own before the exit;
// a thread of the library still running code the unload took away would
// end the program.
TEST(LibraryLoadTest, LoadInitExitUnloadFiftyTimes)
{
    const int kCycles = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        LoadedLibrary library;
        ASSERT_TRUE(library.Open()) << "cycle " << cycle << ": " << dlerror();
        library.init();
        ILuLibAPI* api = library.getApi();
        ASSERT_NE(api, nullptr) << "cycle " << cycle;
        EXPECT_TRUE(library.registerCallback(api, IgnoreEvent)) << "cycle " << cycle;
        ILuController** controllers = nullptr;
        unsigned int count = 1;
        library.getAllControllers(api, &controllers, &count);
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(library.unregisterCallback(api, IgnoreEvent)) << "cycle " << cycle;
        library.exit();
        EXPECT_EQ(library.getApi(), nullptr);
        ASSERT_TRUE(library.Close()) << "cycle " << cycle;
    }
}
