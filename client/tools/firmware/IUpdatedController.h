#pragma once

#include "IRawSendController.h"

namespace lulib::firmware {

// The library controller that an update replaces the firmware of: the
// sequence disconnects it before the bootloader takes over, connects it
// again to send the EEPROM chunk, and disconnects it once more before the
// closing search.
class IUpdatedController : public IRawSendController
{
public:
    // A transaction left set keeps its type through a disconnect.
    virtual bool HasOpenTransaction() = 0;
    virtual bool Connect() = 0;
    virtual bool IsConnected() = 0;
    virtual void Disconnect() = 0;
};

} // namespace lulib::firmware
