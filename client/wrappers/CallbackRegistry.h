#pragma once

#include <LuLibSDK.h>

namespace lulib {

// The client's one C callback: finds the receiver registered for the API
// handle and hands it a copy of the event (runs on the library's worker).
void DispatchCallbackEvent(::ILuLibAPI* api, ::ILuController* controller, int event, const void* data);

} // namespace lulib
