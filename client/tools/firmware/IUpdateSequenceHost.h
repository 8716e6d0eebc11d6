#pragma once

namespace lulib::firmware {

// What the update sequence asks of the program around it: the main window
// follows a controller it disconnected, and lists the controllers anew
// once the device runs its new firmware.
class IUpdateSequenceHost
{
public:
    virtual ~IUpdateSequenceHost() = default;
    virtual void UpdateControllerActions() = 0;
    // A search without the find dialog when silent.
    virtual void FindAllControllers(bool silent) = 0;
};

} // namespace lulib::firmware
