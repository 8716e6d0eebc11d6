// The serial search against a device that misbehaves while it is probed,
// identified or closed: the search ends within its fixed waits, creates only
// what a complete identification allows, and leaves the port free, so that
// the next search finds the device once it behaves.
#include "CFaultySerialLuxSim.h"
#include "NetworkFaultFixture.h"

namespace lulib::faults {

namespace {

// Five probe rounds, the pause, three identification rounds of 1 s and the
// closing handshake of up to 1 s, with room for a slow build.
const int kSerialSearchLimitMs = 1050 + 3000 + 1000 + 2500;

struct SerialSearchCase
{
    const char* name;
    const char* request;   // "*" probe, "T" identification, "PC" closing
    DeviceFault fault;
    int controllers;       // what the faulty search creates
};

class SerialSearchFaultTest : public NetworkFaultFixture, public ::testing::WithParamInterface<SerialSearchCase>
{
protected:
    std::vector<ILuController*> SerialSearch()
    {
        EXPECT_TRUE(Timed([&] { return lulib_ILuLibAPI_FindControllers(m_api, LULIB_CONNECTION_TYPE_SERIAL, "*"); },
                          kSerialSearchLimitMs));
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

    EXPECT_EQ(int(SerialSearch().size()), c.controllers);
    if (c.fault == DeviceFault::Drop || c.fault == DeviceFault::HalfThenDrop) {
        // The line has gone with its device; a search finds nothing there.
        EXPECT_TRUE(SerialSearch().empty());
        return;
    }
    device.ClearFaults();
    const std::vector<ILuController*> found = SerialSearch();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(Timed([&] { return lulib_ILuController_Connect(found.front()); }));
    EXPECT_TRUE(RunTransaction(found.front(), LULIB_TRANSACTION_READ_ALL));
}

INSTANTIATE_TEST_SUITE_P(Faults, SerialSearchFaultTest, ::testing::Values(
    SerialSearchCase{"ProbeNoise", "*", DeviceFault::Garbage, 0},
    SerialSearchCase{"ProbeMegabytes", "*", DeviceFault::Megabytes, 0},
    SerialSearchCase{"ProbeHangUp", "*", DeviceFault::Drop, 0},
    SerialSearchCase{"IdentificationSilent", "T", DeviceFault::Silent, 0},
    SerialSearchCase{"IdentificationNoise", "T", DeviceFault::Garbage, 0},
    SerialSearchCase{"IdentificationMegabytes", "T", DeviceFault::Megabytes, 0},
    SerialSearchCase{"IdentificationHangUp", "T", DeviceFault::Drop, 0},
    // Answered within the second identification round.
    SerialSearchCase{"IdentificationLate", "T", DeviceFault::Late, 1},
    // The closing answer is not needed: the controller is kept.
    SerialSearchCase{"ClosingSilent", "PC", DeviceFault::Silent, 1},
    SerialSearchCase{"ClosingHangUp", "PC", DeviceFault::Drop, 1}),
    [](const ::testing::TestParamInfo<SerialSearchCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::faults
