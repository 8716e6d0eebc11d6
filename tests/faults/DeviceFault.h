#pragma once

namespace lulib::faults {

// What a simulated device does when a given request arrives.
enum class DeviceFault
{
    None,           // the normal answer
    Silent,         // no answer at all
    Drop,           // the connection goes (TCP closed, serial line hung up) instead of an answer
    HalfThenDrop,   // the first half of the answer, then the connection goes
    HalfThenSilent, // the first half of the answer, then nothing
    Garbage,        // lines of noise that no reply table knows, no end of the reply
    Megabytes,      // megabytes of noise lines, no end of the reply
    Late,           // the normal answer, but only after kLateAnswerMs (once)
};

// Longer than any operation timeout the fault tests use.
constexpr int kLateAnswerMs = 1500;

} // namespace lulib::faults
