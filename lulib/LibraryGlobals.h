#pragma once

namespace lulib {

class CCallbackEventHandler;
class CThreadReturnStore;

// Library-wide objects, built when the library is loaded and destroyed when
// it is unloaded (see LibraryEntry.cpp).
extern CThreadReturnStore* g_threadReturnStore;
// The adapter behind the C callback registration.
extern CCallbackEventHandler* g_callbackEventHandler;

} // namespace lulib
