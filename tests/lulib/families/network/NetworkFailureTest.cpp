/*
 * Tests how a network controller's transactions end when the simulated device fails them. A reply
 * cut off half way must time out, and a dropped connection must end the transaction and allow a
 * reconnect. An unanswered handshake must refuse the begin, and an unfinished read-all must not
 * wipe what earlier reads put in the model. Each device is prepared so that the model holds fault
 * code 1 while the device reports 2, which shows whether a failed read reached the model. Each
 * loop runs Interrupt, the failing transaction, Resume, a successful rerun and Settle, so every
 * kind starts from the same state.
 */
#include "LightheadImage.h"
#include "NetworkFamilyFixture.h"

#include <functional>
#include <string>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceState;

// The raw command that SetRawExchange arms the device to answer; RAW_LINE is the same text with
// its carriage return.
const QByteArray RAW_REQUEST = "UF#01";

// One transaction type, the line that marks it in the device's log, and the reply the device is
// told to cut.
struct Kind
{
    const char* name;
    unsigned int type;
    QByteArray request;  // the line that starts the device's reply
    QByteArray reply;    // the reply that stops half way
};

// For send trigger-active, the logged request "N#1#1" differs from the cut reply "N". The raw kind
// has no reply to cut because it is interrupted through SetRawExchange, not CutNextReply.
const Kind KINDS[] = {
    { "read all", LULIB_TRANSACTION_READ_ALL, "RA", "RA" },
    { "read parameters", LULIB_TRANSACTION_READ_PARAMS, "RP", "RP" },
    { "read status", LULIB_TRANSACTION_READ_STATUS, "RT", "RT" },
    { "read lighthead", LULIB_TRANSACTION_READ_LIGHTHEAD, "RL", "RL" },
    { "read trigger-active", LULIB_TRANSACTION_READ_TRIGGER_ACTIVE, "RN", "RN" },
    { "send", LULIB_TRANSACTION_WRITE_PARAMS, "SP", "SP" },
    { "send trigger-active", LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE, "N#1#1", "N" },
    { "raw send", LULIB_TRANSACTION_RAW, RAW_REQUEST, QByteArray() },
};

// Six bytes with the carriage return, the length passed to SetBuffersForRawSend; RAW_TERMINATOR is
// passed as two bytes.
const char RAW_LINE[] = "UF#01\r";
const char RAW_TERMINATOR[] = "OK";

} // namespace

class NetworkFailureTest : public NetworkFamilyFixture
{
protected:
    // A connected device whose fault code the last read-all brought: 1; the
    // device's own is 2 from now on.
    ILuController* Prepared(sim::CNetworkProtocolSim& device)
    {
        ILuController* c = Connected(device);
        if (c)
            Settle(device, c);
        return c;
    }

    void Settle(sim::CNetworkProtocolSim& device, ILuController* c)
    {
        // The fault code is 1 for the read-all and 2 after it. A model that still holds 1 after a
        // failed read therefore shows that nothing of that read was applied.
        NetworkDeviceState s = device.State();
        s.faultCode = 1;
        device.SetState(s);
        EXPECT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
        s.faultCode = 2;
        device.SetState(s);
    }

    // The device stops in the middle of its reply to the kind's request.
    void Interrupt(sim::CNetworkProtocolSim& device, ILuController* c, const Kind& kind)
    {
        // The raw answer lacks the "OK" terminator, so the host keeps waiting for it. Read-all
        // passes 5 as CutNextReply's second argument, and every other kind passes 0.
        if (kind.type == LULIB_TRANSACTION_RAW)
            SetRawExchange(device, c, "UF#1\r");
        else
            device.CutNextReply(kind.reply, kind.type == LULIB_TRANSACTION_READ_ALL ? 5 : 0);
    }

    void Resume(sim::CNetworkProtocolSim& device, ILuController* c, const Kind& kind)
    {
        // Only the raw kind is re-armed here: its answer now ends with the terminator, and the
        // buffers must be set again because a transaction forgets them.
        if (kind.type == LULIB_TRANSACTION_RAW)
            SetRawExchange(device, c, "UF#1\rOK\r");
    }

    // Every transaction forgets the raw buffers at its end.
    void SetRawExchange(sim::CNetworkProtocolSim& device, ILuController* c, const QByteArray& answer)
    {
        device.SetRawAnswer(RAW_REQUEST, answer);
        // m_reply receives the device's answer, at most its 32 bytes.
        lulib_ILuController_SetBuffersForRawSend(c, RAW_LINE, 6, m_reply, sizeof(m_reply), RAW_TERMINATOR, 2);
    }

    // Used after both failed and completed waits: no transaction is current and none is reported
    // done.
    static void ExpectIdle(ILuController* c)
    {
        EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
        EXPECT_FALSE(lulib_ILuController_IsTransactionDone(c));
    }

    char m_reply[32] = {};
};

TEST_F(NetworkFailureTest, ADeviceThatGoesSilentTimesTheTransactionOut)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Prepared(device);
    ASSERT_NE(c, nullptr);
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        Interrupt(device, c, kind);
        // The begin is accepted; the failure shows only when the wait runs out, bounded by the
        // operation timeout that the fixture sets.
        ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, kind.type));
        EXPECT_FALSE(lulib_ILuController_WaitForTransaction(c));
        ExpectIdle(c);
        // Nothing half read reaches the model.
        EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 1u);

        // The rerun must succeed, and Settle restores the 1-versus-2 split so the next kind can
        // again tell whether its failed read reached the model.
        Resume(device, c, kind);
        EXPECT_TRUE(Run(c, kind.type));
        ExpectIdle(c);
        Settle(device, c);
    }
}

TEST_F(NetworkFailureTest, ADroppedConnectionEndsTheTransactionAndAReconnectWorks)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Prepared(device);
    ASSERT_NE(c, nullptr);
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        Interrupt(device, c, kind);
        // Earlier events and lines are dropped, so the disconnect wait and WaitForNewLine see only
        // what this round produces.
        ClearEvents();
        TakeLines(device);
        ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, kind.type));
        // The request of this transaction, not one of an earlier read-all:
        // dropped before the device has answered it, the cut would stay
        // armed for the read-all after the reconnect.
        ASSERT_TRUE(WaitForNewLine(device, kind.request, 2000));
        // The drop comes only after the device has logged, and so answered, the request, so the
        // cut is used now and not on the read-all after the reconnect.
        device.DropConnections();
        EXPECT_FALSE(lulib_ILuController_WaitForTransaction(c));
        // The abort follows the failed wait, and the controller must still end up idle.
        lulib_ILuController_AbortTransaction(c);
        ExpectIdle(c);
        // Waits up to 3000 ms for one disconnect event from this controller.
        EXPECT_TRUE(WaitForEvents([c](const RecordedEvent& e) {
            return e.controller == c && e.event == LULIB_EVENT_DISCONNECT;
        }, 1, 3000));
        EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 1u);

        // The same controller handle reconnects, with no new search.
        ASSERT_TRUE(lulib_ILuController_Connect(c));
        Resume(device, c, kind);
        EXPECT_TRUE(Run(c, kind.type));
        ExpectIdle(c);
        Settle(device, c);
    }
}

TEST_F(NetworkFailureTest, AnUnansweredOpeningHandshakeRefusesTheBegin)
{
    sim::CNetworkControllerSim::Options options;
    options.answerHandshakes = false;
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0), options);
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    // Drops the lines the connect produced, so the loop below sees only what the refused begin
    // sent.
    TakeLines(device);
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_WRITE_PARAMS));
    ExpectIdle(c);
    // Only the handshake went out, nothing of the parameter set.
    for (const QByteArray& line : TakeLines(device))
        EXPECT_EQ(line, QByteArray("+"));
}

namespace {

// What the host sees of a model that a read filled.
struct ModelView
{
    unsigned int runningMode = 0;
    unsigned int edge = 0;
    double delay = 0.0;
    double onTime = 0.0;
    double current = 0.0;
    int triggerIndex = 0;
    double voltage = 0.0;
    int signatures = 0;
    ILuLighthead* lighthead = nullptr;

    // Reads every value through the C API. lighthead stays null unless exactly one lighthead is
    // listed, and comparing it as a pointer checks that the same handle survives.
    static ModelView Of(ILuController* c)
    {
        ILuTiming* t = lulib_ILuController_GetTiming(c);
        ILuPhysOutput* o = lulib_ILuController_GetPhysOutput(c);
        ModelView v;
        v.runningMode = lulib_ILuController_GetRunningMode(c);
        v.edge = lulib_ILuTiming_GetTriggerEdge(t);
        v.delay = lulib_IRangeValue_GetValue(lulib_ILuTiming_GetTriggerDelayTime(t, 0));
        v.onTime = lulib_IRangeValue_GetValue(lulib_ILuTiming_GetTriggerOnTime(t, 0));
        v.current = lulib_IRangeValue_GetValue(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0));
        v.triggerIndex = lulib_ILuPhysOutput_GetTriggerIndex(o, 0);
        v.voltage = lulib_IRangeValue_GetValue(lulib_ILuPhysOutput_GetVoltageOutputParams(o, 0));
        v.signatures = lulib_ILuController_GetSignatureCount(c);
        v.lighthead = lulib_ILuController_GetLightheadCount(c) == 1 ? lulib_ILuController_GetLighthead(c, 0) : nullptr;
        return v;
    }
};

// Doubles are compared with EXPECT_DOUBLE_EQ, and the lighthead by identity.
void ExpectSame(const ModelView& actual, const ModelView& expected)
{
    EXPECT_EQ(actual.runningMode, expected.runningMode);
    EXPECT_EQ(actual.edge, expected.edge);
    EXPECT_DOUBLE_EQ(actual.delay, expected.delay);
    EXPECT_DOUBLE_EQ(actual.onTime, expected.onTime);
    EXPECT_DOUBLE_EQ(actual.current, expected.current);
    EXPECT_EQ(actual.triggerIndex, expected.triggerIndex);
    EXPECT_DOUBLE_EQ(actual.voltage, expected.voltage);
    EXPECT_EQ(actual.signatures, expected.signatures);
    EXPECT_EQ(actual.lighthead, expected.lighthead);
}

} // namespace

// A read-all resets the line record at its begin; when it does not complete,
// the partial reads that follow must still apply what the last completed
// read brought, not that reset record.
TEST_F(NetworkFailureTest, AnUnfinishedReadAllLeavesTheModelToLaterPartialReads)
{
    // Edge, mode, trigger 0 timing, output 0's current, trigger index and voltage, and a
    // two-circuit lighthead all get non-default values, so a reset of any of them would show
    // against read.
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    NetworkDeviceState s = sim::CNetworkProtocolSim::DefaultState(device.Identity());
    s.edge = 1;
    s.modeCode = 2;
    s.triggers[0].delay = 15;
    s.triggers[0].on = 250;
    s.currents[0].counts = 1235;
    s.currents[0].triggerIndex = 1;
    s.voltages[0].volts = 36;
    MakeLightheadImage(QByteArray::fromHex("2301020304050607"), { 1, 1 }).ApplyTo(s);
    device.SetState(s);
    ILuController* c = ConnectedAndRead(device);
    ASSERT_NE(c, nullptr);
    // The model after one complete read-all; the asserts make sure lighthead, running mode and
    // current are not null, off or zero, so each comparison below can fail.
    const ModelView read = ModelView::Of(c);
    ASSERT_NE(read.lighthead, nullptr);
    ASSERT_NE(read.runningMode, unsigned(LULIB_RUNNING_MODE_OFF));
    ASSERT_NE(read.current, 0.0);

    struct Interruption
    {
        const char* name;
        std::function<void()> run;
    };
    // Three ways a read-all starts and does not complete: an immediate abort, a cut reply that
    // runs out the wait, and the re-check a search performs.
    const Interruption interruptions[] = {
        { "aborted by the host", [&] {
              ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL));
              lulib_ILuController_AbortTransaction(c);
          } },
        { "out of time", [&] {
              device.CutNextReply("RA", 5);
              ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL));
              EXPECT_FALSE(lulib_ILuController_WaitForTransaction(c));
          } },
        // The search's re-check of a connected controller begins a read-all and aborts it.
        { "re-checked by a search", [&] {
              EXPECT_TRUE(Find());
              EXPECT_TRUE(lulib_ILuController_IsConnected(c));
          } },
    };
    const unsigned int partialReads[] = { LULIB_TRANSACTION_READ_STATUS, LULIB_TRANSACTION_READ_PARAMS,
                                          LULIB_TRANSACTION_READ_LIGHTHEAD };
    // Each interruption is followed by each partial read in turn, nine rounds with no full read
    // between them, so after every round the model must still equal read.
    for (const Interruption& interruption : interruptions) {
        for (unsigned int partial : partialReads) {
            SCOPED_TRACE(std::string(interruption.name) + ", then read " + std::to_string(partial));
            interruption.run();
            ASSERT_TRUE(Run(c, partial));
            ExpectSame(ModelView::Of(c), read);
        }
    }
}

} // namespace lulib::test
