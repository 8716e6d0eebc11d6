#pragma once

#include "ILuControllerInterface.h"

namespace lulib {

// A view that follows the selected controller. No virtual destructor: an
// observer is always destroyed through its own class.
class ILuObserver
{
public:
    virtual void Attach(ILuController controller) = 0;
    virtual void Detach(ILuController controller) = 0;
    // Show the controller's cached values; never talks to the device.
    virtual void Refresh(ILuController controller) = 0;
    // Write what the user set in the view into the controller's cached values.
    virtual void Apply(ILuController controller) = 0;

protected:
    ~ILuObserver() = default;
};

} // namespace lulib
