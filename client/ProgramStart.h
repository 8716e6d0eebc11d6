#pragma once

#include "StepTimes.h"

#include <functional>

namespace lulib {

class CLuLibClient;

// What a caller learns of the program's start while it runs (the benchmark
// times each moment); a hook left empty is skipped.
struct ProgramStartHooks
{
    std::function<void()> applicationMade;
    // Before the window is shown.
    std::function<void(CLuLibClient& window)> windowMade;
    std::function<void()> windowShown;
    // When set, the steps up to the window's show are timed in it, each
    // under its name.
    CStepTimes* steps = nullptr;
};

// The desktop program's run as its main runs it, in this order: the images,
// the style, the application object, the program's desktop identity, the
// termination signals, the removal of what killed runs left, the main
// window made and shown, and the event loop. Returns the event loop's exit
// code.
int RunClientProgram(int argc, char** argv, const ProgramStartHooks& hooks = {});

} // namespace lulib
