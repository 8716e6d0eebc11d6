#pragma once

// The waits and tries of the update sequence, as the device needs them (a
// time scale shortens them in tests). The dialog's chain and the links read
// them from here, and so does the benchmark that times a whole update.
namespace lulib::firmware {

struct ExchangeTries
{
    int tries;
    int timeoutMs;
};

// The application's commands before the bootloader starts.
inline constexpr int kEraseEepromTries = 3;
inline constexpr int kResetToBootloaderTries = 4;
// Each try of an application command over UDP waits this long for its answer.
inline constexpr int kUdpApplicationTimeoutMs = 1000;

// The bootloader's exchanges over UDP; programming sends one per slice.
inline constexpr ExchangeTries kUdpConnectStep {5, 1000};
inline constexpr ExchangeTries kUdpEraseStep {3, 10000};
inline constexpr ExchangeTries kUdpSliceStep {3, 1000};
inline constexpr ExchangeTries kUdpResetStep {4, 1000};

// The same over a serial line. An application command is read after each
// pause; each try of a bootloader record pauses waitMs before it reads and
// polls the answer up to timeoutMs (polls = timeout / wait).
struct SerialRecordStep
{
    int tries;
    int waitMs;
    int timeoutMs;
};
inline constexpr int kSerialApplicationPauseMs = 1000;
inline constexpr SerialRecordStep kSerialConnectStep {3, 500, 5000};
inline constexpr SerialRecordStep kSerialEraseStep {3, 9000, 0};
inline constexpr SerialRecordStep kSerialEraseContinueStep {3, 500, 5000};
inline constexpr int kSerialPauseBeforeReconnectMs = 500;
inline constexpr SerialRecordStep kSerialSliceStep {3, 10, 10000};
inline constexpr SerialRecordStep kSerialLastSliceStep {3, 500, 10000};
inline constexpr SerialRecordStep kSerialResetStep {3, 500, 5000};

// The controller starts its new application before it is reached again.
inline constexpr int kApplicationStartMs = 20000;
inline constexpr int kReconnectMs = 10000;
// After the update, before the search that lists the new firmware.
inline constexpr int kSearchDelayMs = 8000;

} // namespace lulib::firmware
