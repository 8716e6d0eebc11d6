// The library loaded and unloaded at run time by a host that defines its own
// DllMain: the library's load code keeps to its own entry point, and a
// library that was initialised, ended and unloaded leaves nothing running.

#include "LuLibSDK.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The host's own entry point of the same name as the library's.
std::atomic<int> g_hostDllMainCalls{0};

extern "C" __attribute__((visibility("default"))) int DllMain(void*, unsigned int, void*)
{
    ++g_hostDllMainCalls;
    return 1;
}

#ifdef LULIB_SANITIZED_BUILD
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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

    // Opens the library and starts the API object: its handle, or null
    // (with the loader's message in openError when the open failed).
    ILuLibAPI* Start()
    {
        if (!Open()) {
            const char* error = dlerror();
            openError = error ? error : "symbols missing";
            return nullptr;
        }
        init();
        return getApi();
    }
    std::string openError;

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
        ILuLibAPI* api = library.Start();
        ASSERT_NE(api, nullptr) << "cycle " << cycle << ": " << library.openError;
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

namespace {

#ifdef LULIB_SANITIZED_BUILD
// The sanitizer keeps freed blocks in quarantine and pads every block, so
// the resident figure says little: its own count of the bytes in use does.
const char* const kMemoryFigure = "heap in use";
long MemoryKilobytes()
{
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
// Resident memory of this process, once the heap has handed back the pages
// of what was freed: what is left is held.
const char* const kMemoryFigure = "resident memory";
long MemoryKilobytes()
{
    ::malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}
#endif

// Threads that each read the version once, then wait until Release() lets
// them end, and are joined by Join().
class TextReaders
{
public:
    TextReaders(const LoadedLibrary& library, ILuLibAPI* api, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, &library, api] {
                const char* version = library.getVersion(api);
                std::unique_lock<std::mutex> lock(m_lock);
                if (!version || std::strcmp(version, "1.3.3.0") != 0)
                    ++m_wrongTexts;
                ++m_read;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            });
        }
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this, count] { return m_read == count; });
    }

    int WrongTexts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_wrongTexts;
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

    void Join()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_read = 0;
    int m_wrongTexts = 0;
    bool m_released = false;
    std::vector<std::thread> m_threads;
};

} // namespace

// What a cycle of a long-running host may leave behind, on average, after
// the warm-up: one thread's return slot alone holds several kilobytes.
const double kMaxGrowthPerCycleKb = 0.5;

// Each cycle's threads end while the library is unloaded; the memory of the
// process stays flat over the cycles.
TEST(LibraryLoadTest, ThreadsEndWhileTheLibraryIsUnloadedCycleAfterCycle)
{
    const int kCycles = 250;
    const int kWarmUpCycles = 50;
    const int kThreads = 8;
    long afterWarmUp = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        LoadedLibrary library;
        ILuLibAPI* api = library.Start();
        ASSERT_NE(api, nullptr) << "cycle " << cycle << ": " << library.openError;
        TextReaders readers(library, api, kThreads);
        EXPECT_EQ(readers.WrongTexts(), 0) << "cycle " << cycle;
        library.exit();
        readers.Release();
        ASSERT_TRUE(library.Close()) << "cycle " << cycle;
        readers.Join();
        if (cycle + 1 == kWarmUpCycles)
            afterWarmUp = MemoryKilobytes();
    }
    const double perCycle = double(MemoryKilobytes() - afterWarmUp) / (kCycles - kWarmUpCycles);
    std::printf("%s: %ld kB after %d cycles, then %+.3f kB a cycle\n", kMemoryFigure, afterWarmUp, kWarmUpCycles,
                perCycle);
    EXPECT_LT(perCycle, kMaxGrowthPerCycleKb) << kMemoryFigure << " per load, use and unload";
}

// A host that runs every job in a thread of its own: the memory stays flat
// however many threads have come and gone.
TEST(LibraryLoadTest, AThreadPerJobHostKeepsItsMemoryFlat)
{
    const int kJobs = 2300;
    const int kWarmUpJobs = 300;
    LoadedLibrary library;
    ILuLibAPI* api = library.Start();
    ASSERT_NE(api, nullptr) << library.openError;
    long afterWarmUp = 0;
    for (int job = 0; job < kJobs; ++job) {
        std::thread worker([&] { EXPECT_STREQ(library.getVersion(api), "1.3.3.0") << "job " << job; });
        worker.join();
        if (job + 1 == kWarmUpJobs)
            afterWarmUp = MemoryKilobytes();
    }
    const double perJob = double(MemoryKilobytes() - afterWarmUp) / (kJobs - kWarmUpJobs);
    std::printf("%s: %ld kB after %d jobs, then %+.3f kB a job\n", kMemoryFigure, afterWarmUp, kWarmUpJobs, perJob);
    EXPECT_LT(perJob, kMaxGrowthPerCycleKb) << kMemoryFigure << " per job in a new thread";
    library.exit();
    EXPECT_TRUE(library.Close());
}
