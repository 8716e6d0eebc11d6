#pragma once

#include <QtGlobal>

#include <functional>

namespace lulib::firmware {

// The waits of the update poll their link with this pause in between, so
// that a wait of seconds does not spin a core.
inline constexpr unsigned int kPollPauseMs = 5;

// Asks 'done' until it holds or timeoutMs have passed, pausing kPollPauseMs
// between the asks; true when it held in time. Every tool that polls a
// controller's transaction waits through here.
bool PollUntil(const std::function<bool()>& done, qint64 timeoutMs);

} // namespace lulib::firmware
