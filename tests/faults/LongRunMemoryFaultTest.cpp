// A host that runs for months repeats the same few calls: sends, reads,
// searches and connects, often from threads that come and go. After a
// warm-up each of those loops keeps the process's memory flat; what a cycle
// leaves behind adds up to megabytes over a week on a production line.
#include "NetworkFaultFixture.h"

#include "LightheadImage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace lulib::faults {

namespace {

#ifdef LULIB_SANITIZED_BUILD
extern "C" size_t __sanitizer_get_current_allocated_bytes();

// The sanitizer keeps freed blocks in quarantine and pads every block, so
// the resident figure says little: its own count of the bytes in use does.
const char* const kMemoryFigure = "heap in use";
double MemoryKilobytes()
{
    return double(__sanitizer_get_current_allocated_bytes()) / 1024.0;
}
#else
// Resident memory of this process in kB, as the kernel counts it, once the
// heap has handed back the pages of what was freed: what is left is held.
qint64 ResidentKilobytes()
{
    ::malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

const char* const kMemoryFigure = "resident memory";
double MemoryKilobytes()
{
    return double(ResidentKilobytes());
}
#endif

// What one cycle may leave behind, on average, after the warm-up.
const double kMaxGrowthPerCycleKb = 0.5;

// A figure taken at one instant may catch what is only passing through: a
// reply taken in and not yet dropped, a socket buffer between two uses,
// the sanitizer's sum of its threads' counts read while they change. What
// the cycles keep is the floor under that: the lowest figure over the last
// few cycles of the warm-up, and over the last few of the run.
const int kFloorWindowCycles = 5;

// The host callback of a long run keeps nothing, so that the figure is the
// library's.
void IgnoreEvent(ILuLibAPI*, ILuController*, int, const void*) {}

class LongRunMemoryFaultTest;
using Cycle = std::function<bool(LongRunMemoryFaultTest&)>;

struct LoopCase
{
    const char* name;
    int warmUpCycles;
    int cycles;           // in the normal build
    int sanitizedCycles;  // under the sanitizers, whose code runs several times slower
    Cycle cycle;
};

void PrintTo(const LoopCase& loop, std::ostream* out)
{
    *out << loop.name;
}

class LongRunMemoryFaultTest : public NetworkFaultFixture, public ::testing::WithParamInterface<LoopCase>
{
protected:
    void SetUp() override
    {
        NetworkFaultFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ReplaceCallback(&IgnoreEvent));
        // Two connected controllers: a search re-checks both.
        for (int index : {0, 1}) {
            CFaultyNetworkSim& device = AddDevice(index);
            // A controller on a line drives a lighthead it knows by its EEPROM.
            sim::NetworkDeviceState state = device.State();
            QByteArray id = QByteArray::fromHex("2353494D00000000");
            id[7] = char(index);
            test::MakeLightheadImage(id, QList<int>(state.currents.size(), 1)).ApplyTo(state);
            device.SetState(state);
            ILuController* controller = FindAndConnect(device);
            ASSERT_NE(controller, nullptr) << "device " << index;
            m_connected.push_back(controller);
        }
        m_controller = m_connected.front();
    }

    // Each cycle's record on the devices goes, so that the figure is the
    // library's and not the simulators'.
    void ForgetWhatTheDevicesSaw()
    {
        for (const std::unique_ptr<CFaultyNetworkSim>& device : m_devices)
            device->ClearReceived();
    }

public:
    bool Send()
    {
        const unsigned int mode = lulib_ILuController_GetRunningMode(m_controller) == LULIB_RUNNING_MODE_CONTINUOUS
                                      ? LULIB_RUNNING_MODE_OFF
                                      : LULIB_RUNNING_MODE_CONTINUOUS;
        lulib_ILuController_SetRunningMode(m_controller, mode);
        return RunTransaction(m_controller, LULIB_TRANSACTION_WRITE_PARAMS);
    }
    bool ReadAll() { return RunTransaction(m_controller, LULIB_TRANSACTION_READ_ALL); }
    bool Search()
    {
        return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_ETHERNET, "*")
               && Controllers().size() == m_devices.size();
    }
    bool ConnectReadDisconnect()
    {
        const bool done = lulib_ILuController_Connect(m_controller) && ReadAll();
        lulib_ILuController_Disconnect(m_controller);
        return done;
    }

    // Runs the cycles; false (and a failure naming the cycle) when one fails.
    // The lowest memory figure after each of the last kFloorWindowCycles
    // cycles goes to floorKb.
    bool RunCycles(const Cycle& cycle, int count, double* floorKb)
    {
        *floorKb = 0.0;
        for (int i = 0; i < count; ++i) {
            // Each cycle comes from a host thread of its own, as a host's
            // jobs do that run on short-lived threads, and reads back what it
            // shows its user.
            bool done = false;
            std::thread host([&] {
                done = cycle(*this) && lulib_ILuController_GetSerialNumber(m_controller)[0] != '\0';
            });
            host.join();
            ForgetWhatTheDevicesSaw();
            if (!done) {
                ADD_FAILURE() << GetParam().name << ": cycle " << i + 1 << " of " << count << " failed";
                return false;
            }
            if (i >= count - kFloorWindowCycles) {
                const double figure = MemoryKilobytes();
                *floorKb = i == count - kFloorWindowCycles ? figure : std::min(*floorKb, figure);
            }
        }
        return true;
    }

    ILuController* m_controller = nullptr;
    std::vector<ILuController*> m_connected;
};

TEST_P(LongRunMemoryFaultTest, StaysFlatAfterWarmUp)
{
    const LoopCase& loop = GetParam();
    double before = 0.0;
    ASSERT_TRUE(RunCycles(loop.cycle, loop.warmUpCycles, &before));
    ASSERT_GT(before, 0.0);
#ifdef LULIB_SANITIZED_BUILD
    const int cycles = loop.sanitizedCycles;
#else
    const int cycles = loop.cycles;
#endif
    QElapsedTimer clock;
    clock.start();
    // Both floors stand over windows that lie the run's cycles apart.
    double after = 0.0;
    ASSERT_TRUE(RunCycles(loop.cycle, cycles, &after));
    const qint64 elapsedMs = clock.elapsed();
    const double perCycleKb = (after - before) / cycles;
    RecordProperty("kb_per_cycle", std::to_string(perCycleKb));
    std::printf("%s: %s %.3f kB a cycle over %d cycles in %lld ms (floor %.3f kB, then %.3f kB)\n", loop.name,
                kMemoryFigure, perCycleKb, cycles, (long long)elapsedMs, before, after);
    EXPECT_LT(perCycleKb, kMaxGrowthPerCycleKb)
        << loop.name << ": " << cycles << " cycles in " << elapsedMs << " ms grew the " << kMemoryFigure << " from "
        << before << " kB to " << after << " kB, " << perCycleKb << " kB a cycle, bound " << kMaxGrowthPerCycleKb
        << " kB";
}

// A network search waits out its fixed probe rounds (650 ms): its loop is
// shorter, long enough for the bound to show a few hundred bytes a cycle;
// its longer warm-up lets the lists that grow with the first searches settle.
INSTANTIATE_TEST_SUITE_P(
    Loops, LongRunMemoryFaultTest,
    ::testing::Values(LoopCase{"Send", 50, 1000, 300, &LongRunMemoryFaultTest::Send},
                      LoopCase{"ReadAll", 50, 1000, 1000, &LongRunMemoryFaultTest::ReadAll},
                      LoopCase{"ConnectReadDisconnect", 50, 1000, 1000, &LongRunMemoryFaultTest::ConnectReadDisconnect},
                      LoopCase{"SearchWithTwoConnected", 20, 60, 20, &LongRunMemoryFaultTest::Search}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::faults
