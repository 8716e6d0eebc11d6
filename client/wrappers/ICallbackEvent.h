#pragma once

#include "EventMessage.h"
#include "ILuControllerInterface.h"

namespace lulib {

// Receiver of the library's events (client side). device is null for a
// message that concerns no controller.
class ICallbackEvent
{
public:
    virtual ~ICallbackEvent() {}
    virtual void Connect(ILuController device) {}
    virtual void Disconnect(ILuController device) {}
    virtual void LogEventMessage(ILuController device, EventMessage eMessage) {}
};

} // namespace lulib
