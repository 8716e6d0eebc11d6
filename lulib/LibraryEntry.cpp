// Load and unload of the library. Linux has no entry-point notifications, so
// an ELF constructor and destructor run the entry point with the process
// notifications; threads get their return slot at their first use.

#include "CCallbackEventHandler.h"
#include "CLuLibAPI.h"
#include "CThreadReturnStore.h"
#include "LibraryGlobals.h"
#include "LuLibSDK.h"

#include <new>

namespace lulib {

CThreadReturnStore* g_threadReturnStore = nullptr;
CCallbackEventHandler* g_callbackEventHandler = nullptr;

namespace {

// The return store lives in static storage and is never destroyed: a
// thread's end hands its slot back to the store, and a thread can be doing
// that while the process exits and unloads the library (QThread::wait(),
// and a host's own word that a thread is done, come before the thread's key
// destructors have run). The
// library stays mapped until the process ends (it is linked nodelete), so
// there is one store per process, and the slots in it are bounded by the
// threads that run at once.
alignas(CThreadReturnStore) unsigned char g_threadReturnStoreStorage[sizeof(CThreadReturnStore)];

void CreateLibraryGlobals()
{
    if (!g_threadReturnStore)
        g_threadReturnStore = new (g_threadReturnStoreStorage) CThreadReturnStore();
    g_callbackEventHandler = new CCallbackEventHandler();
}

void DestroyLibraryGlobals()
{
    // A host that never stopped the library leaves a worker that may still
    // use them; the process is ending, so they stay.
    if (CLuLibAPI::Instance())
        return;
    delete g_callbackEventHandler;
    g_callbackEventHandler = nullptr;
    // The return store stays (see above).
}

// The entry point's work. Load and unload call it directly, never through
// the exported name: a host that defines a DllMain of its own would get
// our notifications and we none.
int EntryPoint(unsigned int reason)
{
    switch (reason) {
    case LULIB_DLL_PROCESS_ATTACH:
        if (!g_threadReturnStore->AllocTlsIndex())
            return 0;
        g_threadReturnStore->CreateThreadReturnSlot();
        return 1;
    case LULIB_DLL_THREAD_ATTACH:
        g_threadReturnStore->CreateThreadReturnSlot();
        return 1;
    case LULIB_DLL_THREAD_DETACH:
        g_threadReturnStore->OnThreadDetach();
        return 1;
    case LULIB_DLL_PROCESS_DETACH:
        g_threadReturnStore->FreeTlsIndex();
        return 1;
    default:
        return 1;
    }
}

__attribute__((constructor)) void LibraryLoad()
{
    CreateLibraryGlobals();
    EntryPoint(LULIB_DLL_PROCESS_ATTACH);
}

__attribute__((destructor)) void LibraryUnload()
{
    EntryPoint(LULIB_DLL_PROCESS_DETACH);
    DestroyLibraryGlobals();
}

} // namespace

} // namespace lulib

extern "C" int DllMain(void* module, unsigned int reason, void* reserved)
{
    return lulib::EntryPoint(reason);
}
