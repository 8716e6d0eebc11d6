#pragma once

#include <string>

namespace lulib::bench {

struct ClientBenchOptions
{
    // Fewer runs and shorter windows: CI runs this form so the program keeps
    // working; the figures are only indicative then.
    bool shortForm = false;
};

// The network search's fixed waits: three probe rounds of 10 polls of 20 ms,
// then 50 ms. No serial port is listed, so the serial part adds none.
inline constexpr double kNetworkSearchMs = 650.0;

// How near an update run is to keep to the waits its sequence prescribes.
inline constexpr double kUpdateWithinPercent = 5.0;

// An update run timed beside the waits its sequence prescribes: whether it
// passed, its time, the time above them, the deviation, and whether it kept
// within withinPercent of them. The figures are named after name.
void ReportUpdateAgainstPrescribed(const std::string& name, bool passed, double ms, double prescribedMs,
                                   double withinPercent);

// Process start to the main window's first paint, beside a bare dialog of
// the same size started the same way.
void BenchStartup(const ClientBenchOptions& options);
// Find into the tree with 1, 10 and 100 controllers answering, then the idle
// CPU time with 100 listed and one connected.
void BenchSearchAndIdle(const ClientBenchOptions& options);
// 10,000 device messages during one read while the log shows: the longest
// stall of the event loop and the resident memory.
void BenchEventBurst(const ClientBenchOptions& options);
// A whole firmware update over UDP against the simulated bootloader, through
// the window's dialog, beside the sequence's prescribed waits (measured in
// the full form only: it takes about 29 s).
void BenchFirmwareUpdate(const ClientBenchOptions& options);
// A whole update over a serial line through the updater's serial link at
// the bootloader's own times, beside the pauses the link prescribes (the
// full form only: it takes about 14 s).
void BenchSerialBootloaderUpdate(const ClientBenchOptions& options);

// The child's side of BenchStartup: shows the window ("client") or a bare
// dialog ("bare", of size "WxH") and prints "painted: <monotonic ms>" at its
// first paint. The process exit code.
int RunStartupChild(const char* kind, const char* size);

} // namespace lulib::bench
