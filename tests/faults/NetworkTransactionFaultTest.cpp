// A network controller whose device misbehaves at each step of each
// transaction kind: at the opening handshake, at the request, in the middle
// of the reply, at the closing handshake. Each case ends as the protocol
// says (begin refused, the wait failed or timed out, or, for a closing
// handshake that fails, the read still applied), within its budget, with
// nothing of a failed read in the model and the controller usable again.
#include "NetworkFaultFixture.h"

namespace lulib::faults {

namespace {

enum class Outcome
{
    Fails,
    Completes,
    // The reply is complete and the connection goes at the closing
    // handshake: when the service tick has already completed the poll, the
    // wait finds the controller not connected and fails; else it completes.
    EitherByTick,
};

struct TransactionFaultCase
{
    const char* name;
    unsigned int transaction;
    const char* request;   // a request line without CR; ending in '#': every line it begins
    DeviceFault fault;
    bool begins;           // BeginTransaction succeeds
    Outcome wait;          // what WaitForTransaction gives after a begin
};

const bool NO_BEGIN = false;
const bool BEGINS = true;
const Outcome FAILS = Outcome::Fails;
const Outcome COMPLETES = Outcome::Completes;

const unsigned int READ_ALL = LULIB_TRANSACTION_READ_ALL;
const unsigned int READ_PARAMS = LULIB_TRANSACTION_READ_PARAMS;
const unsigned int READ_STATUS = LULIB_TRANSACTION_READ_STATUS;
const unsigned int READ_LIGHTHEAD = LULIB_TRANSACTION_READ_LIGHTHEAD;
const unsigned int WRITE = LULIB_TRANSACTION_WRITE_PARAMS;
const unsigned int RAW = LULIB_TRANSACTION_RAW;
const unsigned int WRITE_ACTIVE = LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE;
// A temperature the device reports only once the case has begun.
const float kNewTemperature = 55.25f;

// One connected controller whose transactions the library frames with the
// handshakes of the line protocol.
class NetworkProtocolFaultTest : public ConnectedDeviceFixture
{
protected:
    void SetUp() override
    {
        ConnectedDeviceFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // One read-all that works, so that the model holds the device's values.
        ASSERT_TRUE(RunTransaction(m_controller, READ_ALL));
        if (!m_device->ReceivedLines().Entries().contains("+"))
            GTEST_SKIP() << "the library frames no transaction with handshakes yet";
    }
};

class NetworkTransactionFaultTest : public NetworkProtocolFaultTest,
                                    public ::testing::WithParamInterface<TransactionFaultCase>
{
protected:
    QByteArray m_rawReply = QByteArray(256, '\0');
};

TEST_P(NetworkTransactionFaultTest, EndsAsTheProtocolSaysAndRecovers)
{
    const TransactionFaultCase& c = GetParam();
    if (!(lulib_ILuController_GetAvailableTransactionTypes(m_controller) & c.transaction))
        GTEST_SKIP() << "the controller does not offer this transaction";
    sim::NetworkDeviceState state = m_device->State();
    state.temperature = kNewTemperature;
    m_device->SetState(state);
    const double temperatureBefore = lulib_ILuController_GetTemperature(m_controller);
    ASSERT_NE(temperatureBefore, double(kNewTemperature));

    const QByteArray rawRequest = QByteArray(CFaultyNetworkSim::RawRequest) + '\r';
    if (c.transaction == RAW)
        lulib_ILuController_SetBuffersForRawSend(m_controller, rawRequest.constData(), unsigned(rawRequest.size()),
                                                 m_rawReply.data(), unsigned(m_rawReply.size()), ";", 1);
    m_device->SetFault(c.request, c.fault);
    // A handshake that fails may use the whole budget of each of its steps.
    const int budgetMs = 2 * kBudgetMs;
    EXPECT_EQ(TIMED([&] { return lulib_ILuController_BeginTransaction(m_controller, c.transaction); }, budgetMs),
              c.begins);
    bool completed = false;
    if (c.begins) {
        completed = TIMED([&] { return lulib_ILuController_WaitForTransaction(m_controller); }, budgetMs);
        if (c.wait != Outcome::EitherByTick) {
            EXPECT_EQ(completed, c.wait == Outcome::Completes);
        }
    }
    // A read that failed left the model as it was; one that completed
    // applied what it received.
    const bool applied = completed && c.transaction == READ_ALL;
    EXPECT_EQ(lulib_ILuController_GetTemperature(m_controller), applied ? double(kNewTemperature) : temperatureBefore);
    ExpectUsable(m_controller, *m_device);
}

INSTANTIATE_TEST_SUITE_P(Faults, NetworkTransactionFaultTest, ::testing::Values(
    TransactionFaultCase{"OpeningSilent", READ_ALL, "+", DeviceFault::Silent, NO_BEGIN, FAILS},
    TransactionFaultCase{"OpeningDropped", READ_ALL, "+", DeviceFault::Drop, NO_BEGIN, FAILS},
    TransactionFaultCase{"OpeningNoise", READ_ALL, "+", DeviceFault::Garbage, NO_BEGIN, FAILS},
    TransactionFaultCase{"OpeningLate", READ_ALL, "+", DeviceFault::Late, NO_BEGIN, FAILS},
    TransactionFaultCase{"ReadAllSilent", READ_ALL, "RA", DeviceFault::Silent, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllDropped", READ_ALL, "RA", DeviceFault::Drop, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllHalfThenSilent", READ_ALL, "RA", DeviceFault::HalfThenSilent, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllHalfThenDropped", READ_ALL, "RA", DeviceFault::HalfThenDrop, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllNoise", READ_ALL, "RA", DeviceFault::Garbage, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllMegabytes", READ_ALL, "RA", DeviceFault::Megabytes, BEGINS, FAILS},
    TransactionFaultCase{"ReadAllLate", READ_ALL, "RA", DeviceFault::Late, BEGINS, FAILS},
    // The closing handshake failing does not undo a complete read.
    TransactionFaultCase{"ReadAllClosingSilent", READ_ALL, "-", DeviceFault::Silent, BEGINS, COMPLETES},
    TransactionFaultCase{"ReadAllClosingDropped", READ_ALL, "-", DeviceFault::Drop, BEGINS, Outcome::EitherByTick},
    TransactionFaultCase{"ReadParamsSilent", READ_PARAMS, "RP", DeviceFault::Silent, BEGINS, FAILS},
    TransactionFaultCase{"ReadStatusHalfThenDropped", READ_STATUS, "RT", DeviceFault::HalfThenDrop, BEGINS, FAILS},
    TransactionFaultCase{"ReadLightheadNoise", READ_LIGHTHEAD, "RL", DeviceFault::Garbage, BEGINS, FAILS},
    TransactionFaultCase{"ReadTriggerActiveMegabytes", LULIB_TRANSACTION_READ_TRIGGER_ACTIVE, "RN",
                         DeviceFault::Megabytes, BEGINS, FAILS},
    TransactionFaultCase{"WriteOpeningSilent", WRITE, "+", DeviceFault::Silent, NO_BEGIN, FAILS},
    TransactionFaultCase{"WriteDroppedAtFirstCommand", WRITE, "PE#", DeviceFault::Drop, BEGINS, FAILS},
    TransactionFaultCase{"WriteEndSilent", WRITE, "SP", DeviceFault::Silent, BEGINS, FAILS},
    TransactionFaultCase{"WriteEndDropped", WRITE, "SP", DeviceFault::Drop, BEGINS, FAILS},
    TransactionFaultCase{"WriteEndNoise", WRITE, "SP", DeviceFault::Garbage, BEGINS, FAILS},
    TransactionFaultCase{"WriteClosingSilent", WRITE, "-", DeviceFault::Silent, BEGINS, COMPLETES},
    TransactionFaultCase{"WriteTriggerActiveSilent", WRITE_ACTIVE, "N#", DeviceFault::Silent, BEGINS, FAILS},
    TransactionFaultCase{"WriteTriggerActiveDropped", WRITE_ACTIVE, "N#", DeviceFault::Drop, BEGINS, FAILS},
    TransactionFaultCase{"RawSilent", RAW, CFaultyNetworkSim::RawRequest, DeviceFault::Silent, BEGINS, FAILS},
    TransactionFaultCase{"RawDropped", RAW, CFaultyNetworkSim::RawRequest, DeviceFault::Drop, BEGINS, FAILS},
    TransactionFaultCase{"RawMegabytes", RAW, CFaultyNetworkSim::RawRequest, DeviceFault::Megabytes, BEGINS, FAILS}),
    [](const ::testing::TestParamInfo<TransactionFaultCase>& info) { return std::string(info.param.name); });

// The software trigger waits for no answer: it succeeds while the connection
// lasts, fails once the drop is known, and works again after a reconnect.
TEST_F(NetworkProtocolFaultTest, SoftwareTriggerOnADroppingDevice)
{
    ILuController* c = m_controller;
    m_device->SetFault("XT#", DeviceFault::Drop);
    EXPECT_TRUE(TIMED([&] { return lulib_ILuController_SendSoftwareTrigger(c, 0); }));
    EXPECT_TRUE(m_device->WaitForOpenConnections(0, 3000));
    ASSERT_TRUE(WaitForEvent([c](const HostEvent& e) { return e.controller == c && e.event == LULIB_EVENT_DISCONNECT; },
                             3000));
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_SendSoftwareTrigger(c, 0); }));
    ExpectUsable(c, *m_device);
    EXPECT_TRUE(TIMED([&] { return lulib_ILuController_SendSoftwareTrigger(c, 0); }));
}

// A reply that carries thousands of fault and limit messages, some of them
// with values out of every range: each one reaches the host as an event, and
// the read still completes within its budget.
TEST_F(NetworkProtocolFaultTest, FloodOfDeviceMessages)
{
    const QList<QByteArray> kinds = {"XL#2#4#0#0", "XL#1#1004#-2147483648#99999999999", "XL#9#77777#x#y",
                                     "XL#3#1016#" + QByteArray(300, '9') + "#-1", "XL#0#1009#1#2"};
    const int count = 2000;
    QList<QByteArray> messages;
    for (int i = 0; i < count; ++i)
        messages.append(kinds.at(i % kinds.size()));
    m_device->InjectLines("RA", messages);

    // The budget holds every line, also while each one is reported: a
    // slow build takes its time over thousands of events.
    const double budget = 4.0;
    lulib_ILuLibAPI_SetOperationTimeout(m_api, budget);
    const int eventsBefore = int(Events().size());
    EXPECT_TRUE(RunTransaction(m_controller, READ_ALL, int(budget * 1000)));
    lulib_ILuLibAPI_SetOperationTimeout(m_api, kTimeout);
    int reported = 0;
    for (const HostEvent& e : Events().mid(eventsBefore))
        reported += e.controller == m_controller && e.event == LULIB_EVENT_LOG_MESSAGE ? 1 : 0;
    EXPECT_EQ(reported, count);
    ExpectUsable(m_controller, *m_device);
}

} // namespace

} // namespace lulib::faults
