#pragma once

#include "EventMessage.h"

namespace lulib {

class ILuController;

// The library's event receiver. No base and no destructor: the library never
// owns or destroys a receiver.
class ICallbackEvent
{
public:
    virtual void Connect(ILuController* controller) = 0;
    virtual void Disconnect(ILuController* controller) = 0;
    virtual void LogEventMessage(ILuController* controller, EventMessage message) = 0;

protected:
    ~ICallbackEvent() {}
};

} // namespace lulib
