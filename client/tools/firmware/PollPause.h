#pragma once

namespace lulib::firmware {

// The waits of the update poll their link with this pause in between, so
// that a wait of seconds does not spin a core.
inline constexpr unsigned int kPollPauseMs = 5;

} // namespace lulib::firmware
