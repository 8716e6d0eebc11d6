#pragma once

#include <memory>

namespace lulib {
class CLuControllerBase;
class CLuLibAPI;
class IConnection;
}

namespace lulib::fuzz {

// An API object whose worker never starts: it converts addresses, nothing
// more. (Events may only be fired on a running worker's thread.)
CLuLibAPI& IdleApi();

// A controller of one of the five models (kind taken modulo 5: LU1, LU6,
// ENLUX, ENLU4, HVLUX) without API object, so without events, set up the
// way discovery sets it up; ENLUX and HVLUX take the given I/O counts, as
// their identification lines (at most 255 each) tell them. The controller
// owns the connection.
std::unique_ptr<CLuControllerBase> CreateController(int kind, int currentOutputs, int voltageOutputs,
                                                    int triggerInputs, IConnection* connection = nullptr);

// Every trigger time, current and voltage of the controller is a number
// inside its range: what came from outside never leaves a value the device
// cannot take.
void CheckModelValues(CLuControllerBase& controller);

} // namespace lulib::fuzz
