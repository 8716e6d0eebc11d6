// A serial-family controller whose device misbehaves at each step of a read
// and of a write: silent, noise, half answers, megabytes, too late, or the
// line hung up. Each case ends as the protocol says (begin refused, or the
// wait timed out), within its budget, with nothing of a failed read in the
// model, and with the controller usable again when the device behaves.
#include "SerialFaultFixture.h"

#include "controller/CLuControllerBase.h"
#include "interfaces/ILuTiming.h"
#include "interfaces/IRangeValue.h"

namespace lulib::faults {

namespace {

struct SerialFaultCase
{
    const char* name;
    unsigned int transaction;
    const char* request;   // "*" is the programming-mode request
    DeviceFault fault;
    int skip;              // occurrences of the request answered normally first
    bool begins;           // BeginTransaction succeeds
};

const unsigned int READ = TRANSACTION_READ_ALL;
const unsigned int WRITE = TRANSACTION_WRITE_PARAMS;
// A delay the device reports and the model never holds before a read.
const quint32 kDeviceDelayTicks = 777;

class SerialTransactionFaultTest : public SerialFaultFixture, public ::testing::WithParamInterface<SerialFaultCase>
{
protected:
    double ModelDelay() { return m_controller->GetTiming()->GetTriggerDelayTime(0)->GetValue(); }
};

TEST_P(SerialTransactionFaultTest, EndsAsTheProtocolSaysAndRecovers)
{
    const SerialFaultCase& c = GetParam();
    sim::CSerialLuxDeviceSim::State state = m_device->GetState();
    state.delay = kDeviceDelayTicks;
    m_device->SetState(state);
    const double delayBefore = ModelDelay();
    ASSERT_NE(delayBefore, kDeviceDelayTicks * 1e-6);

    m_device->SetFault(c.request, c.fault, c.skip);
    EXPECT_EQ(TIMED([&] { return m_controller->BeginTransaction(c.transaction); }), c.begins);
    if (c.begins) {
        EXPECT_FALSE(TIMED([&] { return m_controller->WaitForTransaction(); }));
    }
    EXPECT_EQ(m_controller->GetTransaction(), TRANSACTION_NONE);
    EXPECT_EQ(ModelDelay(), delayBefore);

    const bool hungUp = c.fault == DeviceFault::Drop || c.fault == DeviceFault::HalfThenDrop;
    if (!hungUp) {
        ExpectUsable();
        return;
    }
    // The device has gone: everything fails within its time, nothing hangs.
    EXPECT_FALSE(RunTransaction(READ));
    TIMED([&] {
        m_controller->Disconnect();
        return true;
    });
    EXPECT_FALSE(TIMED([&] { return m_controller->IsConnected(); }));
    EXPECT_FALSE(TIMED([&] { return m_controller->SendSoftwareTrigger(0); }));
    EXPECT_FALSE(TIMED([&] { return m_controller->Connect(); }));
}

INSTANTIATE_TEST_SUITE_P(Faults, SerialTransactionFaultTest, ::testing::Values(
    SerialFaultCase{"ReadProbeSilent", READ, "*", DeviceFault::Silent, 0, false},
    SerialFaultCase{"ReadProbeNoise", READ, "*", DeviceFault::Garbage, 0, false},
    SerialFaultCase{"ReadProbeHalf", READ, "*", DeviceFault::HalfThenSilent, 0, false},
    SerialFaultCase{"ReadProbeLate", READ, "*", DeviceFault::Late, 0, false},
    SerialFaultCase{"ReportSilent", READ, "GA", DeviceFault::Silent, 0, true},
    SerialFaultCase{"ReportHalf", READ, "GA", DeviceFault::HalfThenSilent, 0, true},
    SerialFaultCase{"ReportNoise", READ, "GA", DeviceFault::Garbage, 0, true},
    SerialFaultCase{"ReportMegabytes", READ, "GA", DeviceFault::Megabytes, 0, true},
    SerialFaultCase{"ReportLate", READ, "GA", DeviceFault::Late, 0, true},
    SerialFaultCase{"ReadLeaveSilent", READ, "PC", DeviceFault::Silent, 0, true},
    SerialFaultCase{"WriteProbeSilent", WRITE, "*", DeviceFault::Silent, 0, false},
    SerialFaultCase{"WriteConfirmSilent", WRITE, "*", DeviceFault::Silent, 1, true},
    SerialFaultCase{"WriteConfirmNoise", WRITE, "*", DeviceFault::Garbage, 1, true},
    SerialFaultCase{"WriteLeaveSilent", WRITE, "PC", DeviceFault::Silent, 0, true},
    SerialFaultCase{"HangUpAtReadProbe", READ, "*", DeviceFault::Drop, 0, false},
    SerialFaultCase{"HangUpAtReport", READ, "GA", DeviceFault::Drop, 0, true},
    SerialFaultCase{"HangUpMidReport", READ, "GA", DeviceFault::HalfThenDrop, 0, true},
    SerialFaultCase{"HangUpAtReadLeave", READ, "PC", DeviceFault::Drop, 0, true},
    SerialFaultCase{"HangUpAtFirstSetCommand", WRITE, "D#", DeviceFault::Drop, 0, true}),
    [](const ::testing::TestParamInfo<SerialFaultCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace lulib::faults
