/*
 * Checks that the loops a long-running host repeats do not grow resident memory. Each row of
 * kLoops gives a cycle that runs against a session in which every simulated controller was found
 * and the first two connected. RunLoop runs a tenth of the cycles as warm-up, then reads resident
 * memory before and after the counted cycles and divides the growth by the cycle count, to be
 * compared with 0.5 kB. A cycle returning false ends the run and fails that loop's target.
 */
#include "BenchReport.h"
#include "BenchSections.h"
#include "CLibrarySession.h"
#include "CSimProcess.h"
#include "ProcessUsage.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lulib::bench {

namespace {

// What one cycle of a loop a host repeats for months may leave behind.
const double kBoundKbPerCycle = 0.5;

// A loop to measure: shortForm picks shortCycles in place of fullCycles, and cycle returns false
// on failure.
struct MemoryLoop
{
    const char* name;
    int devices;           // simulated controllers; the first two are connected
    int fullCycles;
    int shortCycles;
    bool threadPerCycle;   // each cycle from a host thread of its own
    std::function<bool(CLibrarySession&, const std::vector<ILuController*>&)> cycle;
};

bool Send(CLibrarySession&, const std::vector<ILuController*>& connected)
{
    // Each call switches the running mode between CONTINUOUS and OFF, so every write carries a
    // changed value.
    ILuController* controller = connected.front();
    const unsigned int mode = lulib_ILuController_GetRunningMode(controller) == LULIB_RUNNING_MODE_CONTINUOUS
                                  ? LULIB_RUNNING_MODE_OFF
                                  : LULIB_RUNNING_MODE_CONTINUOUS;
    lulib_ILuController_SetRunningMode(controller, mode);
    return lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_WRITE_PARAMS)
           && lulib_ILuController_WaitForTransaction(controller);
}

bool ReadAll(ILuController* controller)
{
    return lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_READ_ALL)
           && lulib_ILuController_WaitForTransaction(controller);
}

bool Search(CLibrarySession& library, const std::vector<ILuController*>& connected)
{
    bool found = false;
    library.TimedFind(LULIB_CONNECTION_TYPE_ETHERNET, "*", &found);
    // True only when the search reports a find and lists at least as many controllers as are
    // connected.
    return found && library.Controllers().size() >= connected.size();
}

bool ConnectReadDisconnect(CLibrarySession&, const std::vector<ILuController*>& connected)
{
    ILuController* controller = connected.front();
    const bool done = lulib_ILuController_Connect(controller) && ReadAll(controller);
    // Runs even after a failed connect or read, so the controller is left disconnected for the
    // next cycle's Connect.
    lulib_ILuController_Disconnect(controller);
    return done;
}

// A network search waits out its fixed probe rounds (650 ms): its loop is shorter.
const MemoryLoop kLoops[] = {
    {"send", 2, 1000, 100, false, &Send},
    {"send_thread_per_cycle", 2, 1000, 100, true, &Send},
    {"read_all", 2, 1000, 100, false, [](CLibrarySession&, const auto& c) { return ReadAll(c.front()); }},
    {"search_two_connected", 2, 60, 10, false, &Search},
    {"search_50_devices", 50, 60, 10, false, &Search},
    {"connect_read_disconnect", 2, 1000, 100, false, &ConnectReadDisconnect},
};

bool RunCycles(const MemoryLoop& loop, CLibrarySession& library, const std::vector<ILuController*>& connected,
               int count)
{
    for (int i = 0; i < count; ++i) {
        bool done = false;
        if (loop.threadPerCycle) {
            // The thread writes done by reference, and join() comes before done is read. The
            // serial number is then read from the same thread and must not be empty.
            std::thread host([&] {
                done = loop.cycle(library, connected) && *lulib_ILuController_GetSerialNumber(connected.front());
            });
            host.join();
        } else {
            done = loop.cycle(library, connected);
        }
        // Stops at the first failed cycle, so the later cycles are not run.
        if (!done)
            return false;
    }
    return true;
}

void RunLoop(const MemoryLoop& loop, const BenchOptions& options)
{
    const std::string name = std::string("memory_") + loop.name;
    // The simulators run in a child process: their record of what they
    // received is not in this process's figure.
    CSimProcess sims;
    if (!sims.Start(loop.devices, 30000, CSimProcess::Protocol)) {
        PrintFigure(name, std::string("not measurable (simulators did not start)"));
        return;
    }
    CLibrarySession library;
    library.TimedFind(LULIB_CONNECTION_TYPE_ETHERNET, "*");
    std::vector<ILuController*> found = library.Controllers();
    if (found.size() != size_t(loop.devices)) {
        PrintFigure(name, std::string("not measurable (not every simulated controller was found)"));
        return;
    }
    // Taking two is in range because the size check above requires every device to be found, and
    // every row has at least two.
    const std::vector<ILuController*> connected(found.begin(), found.begin() + 2);
    for (ILuController* controller : connected) {
        if (!lulib_ILuController_Connect(controller)) {
            PrintFigure(name, std::string("not measurable (a controller did not connect)"));
            return;
        }
    }
    const int cycles = options.shortForm ? loop.shortCycles : loop.fullCycles;
    // A tenth of the cycles, untimed for memory: 1000 gives 100, and 10 gives 1.
    const int warmUp = cycles / 10;
    const double start = NowMs();
    if (!RunCycles(loop, library, connected, warmUp)) {
        PrintFigure(name, std::string("not measurable (a warm-up cycle failed)"));
        return;
    }
    const double before = ResidentMegabytes();
    const double measuredStart = NowMs();
    const bool done = RunCycles(loop, library, connected, cycles);
    const double ms = NowMs() - measuredStart;
    // Growth of 0.2 MB over 1000 cycles gives 0.2 × 1024 / 1000 ≈ 0.205 kB a cycle, under the 0.5
    // kB bound.
    const double perCycleKb = (ResidentMegabytes() - before) * 1024.0 / cycles;
    PrintFigure(name + "_cycles", double(cycles));
    PrintFigure(name + "_cycle_ms", ms / cycles);
    PrintFigure(name + "_kb_per_cycle", perCycleKb);
    PrintFigure(name + "_bound_kb_per_cycle", kBoundKbPerCycle);
    // Measured from before the warm-up, so this time includes it.
    PrintFigure(name + "_s", (NowMs() - start) / 1000.0);
    // Passes only when every counted cycle succeeded and the growth per cycle stayed below the
    // bound.
    NoteTarget(name + "_flat", done && perCycleKb < kBoundKbPerCycle,
               std::to_string(perCycleKb) + " kB a cycle over " + std::to_string(cycles) + " cycles"
                   + (done ? "" : " (a cycle failed)") + ", bound " + std::to_string(kBoundKbPerCycle));
}

} // namespace

void BenchLongRunMemory(const BenchOptions& options)
{
    PrintSection("memory per cycle of the loops a long-running host repeats (two controllers connected)");
    for (const MemoryLoop& loop : kLoops)
        RunLoop(loop, options);
}

} // namespace lulib::bench
