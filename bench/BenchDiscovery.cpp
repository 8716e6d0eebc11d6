/*
 * Times controller searches against the fixed waits each search is expected to spend, and measures
 * idle CPU and memory with many controllers connected. For each row of kFindCases, RunFindCase
 * starts the serial and network simulators the row asks for, runs TimedFind in a fresh library
 * session per repetition, and hands the median to ReportFind, which sets it against the row's
 * nominal duration. The re-check cases first connect a controller and then search with mask 0.
 * BenchManyControllers starts simulators through CSimProcess, searches for them, connects every
 * one found and samples process CPU time over an idle window.
 */
#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"
#include "CPromptNetworkSim.h"
#include "CSimProcess.h"
#include "ProcessUsage.h"

#include "CSerialLuxDeviceSim.h"
#include "CSerialNetworkDeviceSim.h"

#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace lulib::bench {

namespace {

// Both connection types at once.
const int kAllModels = LULIB_CONNECTION_TYPE_SERIAL | LULIB_CONNECTION_TYPE_ETHERNET;
// Every search ends its probe phase with a pause of 50 ms, even one that
// probes nothing.
const double kSettleMs = 50.0;
// The network search: three probe rounds of 10 polls of 20 ms, then 50 ms.
const double kNetworkSearchMs = 650.0;
// Five probe rounds while a serial port stays silent, then 50 ms.
const double kSilentPortSearchMs = 1050.0;
const double kIdleCpuTargetPercent = 1.0;

// One search setup: the mask and model text given to TimedFind, the simulators to start, and the
// nominal duration with the reason printed beside the result.
struct FindCase
{
    const char* name;
    int mask;
    const char* models;
    const char* serialDevice;   // null: no serial port; "silent", "LU6" or "ENLUX"
    bool networkDevice;         // one simulated network controller answers
    // Duration of the fixed waits alone; whatever is measured beyond it is the overhead.
    double nominalMs;
    const char* nominalReason;
};

// The serial nominals add up the listed waits: find_serial_lu6 is 20 + 50 + 20 + 20 = 110 ms, and
// find_serial_model_not_asked is 20 + 50 + 3 × 50 × 20 = 3070 ms.
const FindCase kFindCases[] = {
    {"find_mask0", 0, "*", nullptr, false, kSettleMs, "re-check of an empty list, then 50 ms"},
    {"find_no_models", kAllModels, "", "silent", false, 50.0, "no probe or broadcast, then 50 ms"},
    {"find_network", LULIB_CONNECTION_TYPE_ETHERNET, "*", nullptr, false, kNetworkSearchMs,
     "3 rounds of 10 x 20 ms, then 50 ms"},
    {"find_network_one_device", LULIB_CONNECTION_TYPE_ETHERNET, "*", nullptr, true, kNetworkSearchMs,
     "3 rounds of 10 x 20 ms, then 50 ms"},
    {"find_serial_silent_port", LULIB_CONNECTION_TYPE_SERIAL, "*", "silent", false, kSilentPortSearchMs,
     "5 rounds of 10 x 20 ms, then 50 ms"},
    {"find_serial_and_network_silent_port", kAllModels, "*", "silent", false, kSilentPortSearchMs,
     "5 rounds of 10 x 20 ms, then 50 ms"},
    {"find_serial_lu6", LULIB_CONNECTION_TYPE_SERIAL, "LU6", "LU6", false, 110.0,
     "one 20 ms probe poll, 50 ms, one 20 ms identification poll, one 20 ms port wait of the closing handshake"},
    {"find_serial_model_not_asked", LULIB_CONNECTION_TYPE_SERIAL, "LU1", "LU6", false, 3070.0,
     "one 20 ms probe poll, 50 ms, 3 identification rounds of 50 x 20 ms"},
    {"find_serial_ethernet_controller", LULIB_CONNECTION_TYPE_SERIAL, "ENLUX", "ENLUX", false, 110.0,
     "one 20 ms probe poll, 50 ms, one 20 ms identification poll, one 20 ms port wait of the closing handshake"},
};

// Null gives no serial device and "silent" gives the base simulator. "ENLUX" gives a network
// controller served over the serial line, and any other text is passed as the model to
// CSerialLuxDeviceSim.
std::unique_ptr<sim::CSerialDeviceSim> MakeSerialDevice(const char* kind)
{
    if (!kind)
        return nullptr;
    const QByteArray name(kind);
    if (name == "silent")
        return std::make_unique<sim::CSerialDeviceSim>();
    if (name == "ENLUX")
        return std::make_unique<sim::CSerialNetworkDeviceSim>(sim::MakeNetworkDevice(1, QStringLiteral("ENLUX")));
    return std::make_unique<sim::CSerialLuxDeviceSim>(name);
}

void ReportFind(const std::string& name, const std::vector<double>& durations, double nominalMs,
                const std::string& reason)
{
    const double median = Median(durations);
    // Positive when the search took longer than nominal; the target passes while it stays within
    // AllowedOverheadMs(nominalMs).
    const double overhead = median - nominalMs;
    PrintFigure(name + "_ms", median);
    PrintFigure(name + "_nominal_ms", nominalMs);
    PrintFigure(name + "_overhead_ms", overhead);
    NoteTarget(name, overhead <= AllowedOverheadMs(nominalMs),
               std::to_string(median) + " ms for " + std::to_string(nominalMs) + " ms nominal (" + reason + ")");
}

void RunFindCase(const FindCase& c, int repetitions)
{
    std::unique_ptr<sim::CSerialDeviceSim> serial = MakeSerialDevice(c.serialDevice);
    // A pseudo-terminal that cannot be set up yields a text figure and no timings.
    if (serial && !serial->Start()) {
        PrintFigure(c.name, std::string("not measurable (pseudo-terminal not available)"));
        return;
    }
    std::unique_ptr<CPromptNetworkSim> network;
    if (c.networkDevice) {
        network = std::make_unique<CPromptNetworkSim>(sim::MakeNetworkDevice(0));
        if (!network->Start()) {
            PrintFigure(c.name, std::string("not measurable (simulator did not start)"));
            return;
        }
    }
    // Limits the searched serial ports to this case's pseudo-terminal, or to none, for all
    // repetitions.
    sim::CScopedSerialPortList ports(serial ? QStringList{serial->PortName()} : QStringList{});
    std::vector<double> durations;
    size_t found = 0;
    for (int i = 0; i < repetitions; ++i) {
        // A fresh session each repetition; found keeps only the last repetition's count.
        CLibrarySession library;
        durations.push_back(library.TimedFind(c.mask, c.models));
        found = library.Controllers().size();
    }
    PrintFigure(std::string(c.name) + "_found", double(found));
    // When a case asks for models and has a serial port but the device never received '*', the
    // search did not probe the port: only the raw median is printed, with no target. Rows with an
    // empty model text skip this check.
    if (serial && *c.models && !serial->ReceivedBytes().contains('*')) {
        PrintFigure(std::string(c.name) + "_ms", Median(durations));
        PrintFigure(std::string(c.name) + "_nominal_ms", std::string("not measurable yet (the search probes no serial port)"));
        return;
    }
    ReportFind(c.name, durations, c.nominalMs, c.nominalReason);
}

// The re-check of a connected controller, answering or silent: the search
// with mask 0 runs nothing else.
void RunRecheckCase(bool answering, int repetitions)
{
    const std::string name = answering ? "find_recheck_connected" : "find_recheck_connected_silent";
    sim::CNetworkControllerSim::Options options;
    // False makes the simulator leave handshakes unanswered, which is what the silent case times.
    options.answerHandshakes = answering;
    sim::CNetworkControllerSim device(sim::MakeNetworkDevice(0), options);
    if (!device.Start()) {
        PrintFigure(name, std::string("not measurable (simulator did not start)"));
        return;
    }
    std::vector<double> durations;
    bool handshakeSent = false;
    size_t kept = 0;
    for (int i = 0; i < repetitions; ++i) {
        CLibrarySession library;
        // Every repetition must connect; one failure ends the case with no figures.
        if (!library.FindAndConnectOne(LULIB_CONNECTION_TYPE_ETHERNET, "ENLUX")) {
            PrintFigure(name, std::string("not measurable (controller not found or not connected)"));
            return;
        }
        // Counting "+" lines before and after the timed search shows whether the re-check sent a
        // handshake.
        const qsizetype handshakesBefore = device.ReceivedLines().Entries().count("+");
        durations.push_back(library.TimedFind(0, "*"));
        // Once a handshake is seen in any repetition, the flag stays set.
        handshakeSent = handshakeSent || device.ReceivedLines().Entries().count("+") > handshakesBefore;
        kept = library.Controllers().size();
    }
    PrintFigure(name + "_kept", double(kept));
    // A silent controller holds the re-check for its whole second, but only
    // where the re-check's begin of a read talks to the device.
    if (!answering && !handshakeSent) {
        PrintFigure(name + "_ms", Median(durations));
        PrintFigure(name + "_nominal_ms", std::string("not measurable yet (the re-check sends no handshake)"));
        return;
    }
    // The nominal is 50 ms when the controller answers and 1000 + 50 = 1050 ms when it is silent.
    ReportFind(name, durations, answering ? kSettleMs : 1000.0 + kSettleMs,
               answering ? "handshake answered at once, then 50 ms" : "1 s for the vendor's controllers, then 50 ms");
}

} // namespace

void BenchFindDurations(const BenchOptions& options)
{
    PrintSection("FindControllers durations beside the search's fixed waits");
    const int repetitions = options.shortForm ? 1 : 3;
    for (const FindCase& c : kFindCases)
        RunFindCase(c, repetitions);
    RunRecheckCase(true, repetitions);
    RunRecheckCase(false, repetitions);
}

void BenchManyControllers(const BenchOptions& options)
{
    PrintSection("many controllers: one search, idle CPU and memory");
    const double idleWindowSeconds = options.shortForm ? 1.0 : 10.0;
    PrintFigure("idle_window_s", idleWindowSeconds);
    // With 0 there is no search and only the idle baseline is taken; with 1 only the search is
    // timed and the idle part is skipped.
    for (int count : {0, 1, 10, 100}) {
        const std::string n = std::to_string(count);
        CSimProcess sims;
        if (count > 0 && !sims.Start(count, 30000)) {
            PrintFigure("search_" + n, std::string("not measurable (simulators did not start)"));
            continue;
        }
        CLibrarySession library;
        if (count > 0) {
            const double ms = library.TimedFind(LULIB_CONNECTION_TYPE_ETHERNET, "*");
            const size_t found = library.Controllers().size();
            PrintFigure("search_" + n + "_ms", ms);
            PrintFigure("search_" + n + "_found", double(found));
            // Measured against the network search's 650 ms of fixed waits; the target also needs
            // every started simulator to be found.
            const double overhead = ms - kNetworkSearchMs;
            NoteTarget("search_" + n + "_finds_all_within_fixed_waits",
                       found == size_t(count) && overhead <= AllowedOverheadMs(kNetworkSearchMs),
                       std::to_string(found) + " of " + n + " in " + std::to_string(ms) + " ms, nominal "
                           + std::to_string(kNetworkSearchMs));
        }
        if (count == 1)
            continue;

        int connected = 0;
        for (ILuController* controller : library.Controllers())
            connected += lulib_ILuController_Connect(controller) ? 1 : 0;
        // Let the connects' own traffic settle before the window.
        QThread::msleep(300);
        const double cpuBefore = ProcessCpuSeconds();
        const double wallBefore = NowMs();
        QThread::msleep(static_cast<unsigned long>(idleWindowSeconds * 1000.0));
        const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
        const double wallSeconds = (NowMs() - wallBefore) / 1000.0;
        // CPU seconds as a percent of one core over the wall time: 0.05 s of CPU in a 10 s window
        // is 0.5 %.
        const double percent = 100.0 * cpuSeconds / wallSeconds;
        PrintFigure("idle_" + n + "_connected", double(connected));
        PrintFigure("idle_" + n + "_cpu_s", cpuSeconds);
        PrintFigure("idle_" + n + "_cpu_percent_of_core", percent);
        PrintFigure("idle_" + n + "_rss_mb", ResidentMegabytes());
        // Only the 100-controller case is held to the 1 % target, and it also requires all of them
        // connected.
        if (count == 100)
            NoteTarget("idle_cpu_100_connected_under_1_percent",
                       connected == count && percent < kIdleCpuTargetPercent,
                       std::to_string(percent) + " % with " + std::to_string(connected) + " connected");
    }
}

} // namespace lulib::bench
