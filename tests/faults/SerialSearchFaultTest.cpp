// The serial search against a device that misbehaves while it is probed,
// identified or closed: the search ends within its fixed waits, creates only
// what a complete identification allows, and leaves the port free, so that
// the next search finds the device once it behaves.
#include "CFaultySerialLuxSim.h"
#include "NetworkFaultFixture.h"

namespace lulib::faults {

namespace {

// The fixed waits of the serial search: probe rounds of ten 20 ms polls,
// five of them for a port whose device never answers, the pause after the
// probe, identification rounds of 1 s, three for a device that never
// completes its identification, and the closing handshake of ten 0.1 s
// attempts.
const int kProbeRoundMs = 10 * 20;
const int kUnansweredProbeMs = 5 * kProbeRoundMs;
const int kPauseMs = 50;
const int kIdentificationRoundMs = 1000;
const int kClosingMs = 10 * 100;
// Answered at once: one probe round, one identification round, closed.
const int kAnsweredSearchMs = kProbeRoundMs + kPauseMs + kIdentificationRoundMs + kClosingMs;
const int kUnansweredSearchMs = kUnansweredProbeMs + kPauseMs;
const int kUnidentifiedSearchMs = kProbeRoundMs + kPauseMs + 3 * kIdentificationRoundMs;

struct SerialSearchCase
{
    const char* name;
    const char* request;   // "*" probe, "T" identification, "PC" closing
    DeviceFault fault;
    int controllers;       // what the faulty search creates
    int waitsMs;           // the fixed waits of the faulty search
};

class SerialSearchFaultTest : public NetworkFaultFixture, public ::testing::WithParamInterface<SerialSearchCase>
{
protected:
    std::vector<ILuController*> SerialSearch(int waitsMs)
    {
        EXPECT_TRUE(TIMED([&] { return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_SERIAL, "*"); },
                          waitsMs));
        return Controllers();
    }
};

TEST_P(SerialSearchFaultTest, EndsInTimeAndLeavesThePortFree)
{
    const SerialSearchCase& c = GetParam();
    CFaultySerialLuxSim device("LU6");
    ASSERT_TRUE(device.Start());
    sim::CScopedSerialPortList ports({&device});
    device.SetFault(c.request, c.fault);

    EXPECT_EQ(int(SerialSearch(c.waitsMs).size()), c.controllers);
    if (c.fault == DeviceFault::Drop || c.fault == DeviceFault::HalfThenDrop) {
        // The line has gone with its device; a search finds nothing there.
        EXPECT_TRUE(SerialSearch(kUnansweredSearchMs).empty());
        return;
    }
    device.ClearFaults();
    // What the device still had to answer (megabytes) is not its answer to
    // the next search: the search's fixed waits are not meant to outlast it.
    ASSERT_TRUE(device.WaitUntilIdle(10000));
    const std::vector<ILuController*> found = SerialSearch(kAnsweredSearchMs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(TIMED([&] { return lulib_ILuController_Connect(found.front()); }));
    EXPECT_TRUE(RunTransaction(found.front(), LULIB_TRANSACTION_READ_ALL));
}

INSTANTIATE_TEST_SUITE_P(Faults, SerialSearchFaultTest, ::testing::Values(
    SerialSearchCase{"ProbeNoise", "*", DeviceFault::Garbage, 0, kUnansweredSearchMs},
    SerialSearchCase{"ProbeMegabytes", "*", DeviceFault::Megabytes, 0, kUnansweredSearchMs},
    SerialSearchCase{"ProbeHangUp", "*", DeviceFault::Drop, 0, kUnansweredSearchMs},
    SerialSearchCase{"IdentificationSilent", "T", DeviceFault::Silent, 0, kUnidentifiedSearchMs},
    SerialSearchCase{"IdentificationNoise", "T", DeviceFault::Garbage, 0, kUnidentifiedSearchMs},
    SerialSearchCase{"IdentificationMegabytes", "T", DeviceFault::Megabytes, 0, kUnidentifiedSearchMs},
    SerialSearchCase{"IdentificationHangUp", "T", DeviceFault::Drop, 0, kUnidentifiedSearchMs},
    // Answered within the second identification round.
    SerialSearchCase{"IdentificationLate", "T", DeviceFault::Late, 1, kAnsweredSearchMs + kIdentificationRoundMs},
    // The closing answer is not needed: the controller is kept.
    SerialSearchCase{"ClosingSilent", "PC", DeviceFault::Silent, 1, kAnsweredSearchMs},
    SerialSearchCase{"ClosingHangUp", "PC", DeviceFault::Drop, 1, kAnsweredSearchMs}),
    [](const ::testing::TestParamInfo<SerialSearchCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::faults
