/*
 * Exercises the network family's write, raw and software-trigger exchanges against a simulated
 * device. Each test adds a device, connects to it, drains the lines it has already received with
 * TakeLines so only the next exchange is compared, then runs one transaction with Run. The checks
 * cover three things: the lines the device received, in order and framed by "+" and "-"; the state
 * the device stored; and the model or the events the library raised from the replies. InjectLines
 * makes the device answer a given request with extra lines, which is how device messages are fed
 * in.
 */
#include "NetworkFamilyFixture.h"

#include <cstring>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceState;

} // namespace

class NetworkWriteTest : public NetworkFamilyFixture
{
};

TEST_F(NetworkWriteTest, SendWritesTheParameterSetInOrderWithItsScaling)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    ILuTiming* t = lulib_ILuController_GetTiming(c);
    ILuPhysOutput* o = lulib_ILuController_GetPhysOutput(c);
    lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_INTERNAL_TRIGGER);
    lulib_ILuTiming_SetTriggerEdge(t, LULIB_TRIGGER_EDGE_NEGATIVE);
    lulib_IRangeValue_SetValue(lulib_ILuTiming_GetTriggerDelayTime(t, 0), 2e-6);
    lulib_IRangeValue_SetValue(lulib_ILuTiming_GetTriggerOnTime(t, 0), 0.0001234);
    lulib_IRangeValue_SetValue(lulib_ILuTiming_GetTriggerOffTime(t, 0), 0.0015);
    lulib_ILuTiming_SetTriggerMode(t, 1, LULIB_TRIGGER_MODE_DISABLED);
    lulib_IRangeValue_SetValue(lulib_ILuTiming_GetTriggerDelayTime(t, 1), 0.5);
    lulib_IRangeValue_SetValue(lulib_ILuPhysOutput_GetVoltageOutputParams(o, 0), 24.9);
    lulib_ILuPhysOutput_SetVoltageOutputAutosense(o, 0, true);
    lulib_IRangeValue_SetValue(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0), 1.2345);
    lulib_IRangeValue_SetValue(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 1), 0.0004);
    lulib_ILuPhysOutput_SetTriggerIndex(o, 0, 1);
    lulib_ILuPhysOutput_SetTriggerIndex(o, 1, 7);
    // Drains what connecting and the setters sent, so the list below holds only the write's lines.
    TakeLines(device);

    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_WRITE_PARAMS));
    // Times go out in whole microseconds: 2e-6 s as 2, 0.0001234 s as 123, 0.5 s as 500000. The
    // voltage is cut to whole volts, so 24.9 goes out as 24. Currents go out in milliamperes:
    // 1.2345 A as 1235, 0.0004 A as 0. Trigger index 7, which the controller lacks, goes out as
    // 255. The negative edge is PE#1, and trigger 1's disabled mode is PN#1#0.
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{
                                     "+",
                                     "PE#1",
                                     "PT#0#2#123#1500", "PN#0#1",
                                     "PT#1#500000#1#200", "PN#1#0",
                                     "PO#0#24#1",
                                     "PC#0#1235", "PI#0#1",
                                     "PC#1#0", "PI#1#255",
                                     "PM#0#5",
                                     "SP",
                                     "-",
                                 }));
    // The device keeps what it was sent: mode code 5 for the internal trigger, and 255 in place of
    // the missing trigger index.
    const NetworkDeviceState stored = device.State();
    EXPECT_EQ(stored.modeCode, 5);
    EXPECT_EQ(stored.currents.at(0).counts, 1235u);
    EXPECT_EQ(stored.currents.at(1).triggerIndex, 255);
    // Nothing of the device's own values is applied by a write.
    EXPECT_EQ(lulib_ILuPhysOutput_GetTriggerIndex(o, 1), 7);
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);

    // Read back, the device's set is the model's.
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_PARAMS));
    // Reading back turns 1235 counts into 1.235 A and the stored 255 into -1, so the model now
    // holds the device's values rather than the ones that were set.
    EXPECT_NEAR(Value(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0)), 1.235, 1e-12);
    EXPECT_EQ(lulib_ILuPhysOutput_GetTriggerIndex(o, 1), -1);
    EXPECT_EQ(lulib_ILuController_GetRunningMode(c), LULIB_RUNNING_MODE_INTERNAL_TRIGGER);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(t), LULIB_TRIGGER_EDGE_NEGATIVE);
}

TEST_F(NetworkWriteTest, SendChecksTheDeviceLimitsFirst)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    ILuPhysOutput* o = lulib_ILuController_GetPhysOutput(c);
    lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_CONTINUOUS);
    // In continuous mode 4 A is over the device's limit. The line carries 1000 counts and the
    // model is lowered to 1 A, so the limit is applied before the lines are built.
    lulib_IRangeValue_SetValue(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0), 4.0);
    TakeLines(device);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_WRITE_PARAMS));
    EXPECT_TRUE(TakeLines(device).contains("PC#0#1000"));
    EXPECT_DOUBLE_EQ(Value(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0)), 1.0);
}

TEST_F(NetworkWriteTest, DeviceMessagesDuringASendBecomeEvents)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    const unsigned faultBefore = lulib_ILuController_GetFaultCode(c);
    // The device answers SP with these lines. Each XL line carries a priority, a code and two
    // arguments that fill the message text. The last one lacks its arguments and raises no event,
    // and the PC line belongs to another group.
    device.InjectLines("SP", { "XL#1#1016#2#3", "PC#0#77", "XL#5#1017#0#0", "XL#2#7#0#0", "XL#1#1008" });
    // Drops the events from finding and connecting, so only the write's events are counted.
    ClearEvents();
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_WRITE_PARAMS));

    const QList<RecordedEvent> messages = DeviceMessages(c);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].priority, 1u);
    EXPECT_EQ(messages[0].code, 1016u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Minimum offtime on trigger 2 limited because of MOSFET dissipation on channel 3."));
    EXPECT_EQ(messages[1].priority, 5u);
    EXPECT_EQ(messages[1].code, 1017u);
    EXPECT_EQ(messages[1].text, QStringLiteral("Empty message."));
    EXPECT_EQ(messages[2].code, 7u);
    EXPECT_EQ(messages[2].text, QStringLiteral("Error: Input voltage to low."));
    // The lines of other groups in a write's reply are ignored.
    EXPECT_DOUBLE_EQ(Value(lulib_ILuPhysOutput_GetCurrentOutputParams(lulib_ILuController_GetPhysOutput(c), 0)), 0.0);
    // Message lines, even one whose text is an error, leave the fault code as it was.
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), faultBefore);
}

TEST_F(NetworkWriteTest, DeviceMessagesInAReadKeepTheFaultCode)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    NetworkDeviceState s = device.State();
    s.faultCode = 2;
    device.SetState(s);
    // Fault code 2 comes from the device's state; the two messages come as extra answers to the
    // status read's RT request.
    device.InjectLines("RT", { "XL#3#1#0#0", "XL#0#1012#4#0" });
    ClearEvents();
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_STATUS));
    const QList<RecordedEvent> messages = DeviceMessages(c);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error: Internal SPI bus communication failed."));
    EXPECT_EQ(messages[0].priority, 3u);
    EXPECT_EQ(messages[1].text,
              QStringLiteral("Current on channel 4 limited because currents sum exceeds maximum total current allowed."));
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 2u);
    // The message texts are raised only as events; none of them becomes the fault text.
    EXPECT_TRUE(Text(lulib_ILuController_GetFaultText(c)).isEmpty());
}

TEST_F(NetworkWriteTest, TriggerActiveFlagsAreReadAndWritten)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    ILuTiming* t = lulib_ILuController_GetTiming(c);
    ASSERT_TRUE(lulib_ILuTiming_IsTriggerActiveAvailable(t));
    NetworkDeviceState s = device.State();
    s.triggers[0].activeFlags = 3;
    s.triggers[1].activeFlags = 1;
    device.SetState(s);
    TakeLines(device);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_TRIGGER_ACTIVE));
    // Reading asks for RN alone. Only the bit of value 2 counts as active: flags 3 read as 1 and
    // flags 1 read as 0.
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "RN", "-" }));
    EXPECT_EQ(lulib_ILuTiming_GetTriggerActive(t, 0), 1u);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerActive(t, 1), 0u);

    lulib_ILuTiming_SetTriggerActive(t, 0, 0);
    lulib_ILuTiming_SetTriggerActive(t, 1, 1);
    device.InjectLines("N", { "XL#1#1005#1#0" });
    ClearEvents();
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "N#0#0", "N#1#1", "-" }));
    // Written back, 1 ends up in the device as flags 2 and 0 as flags 0, the same bit the read
    // looks at.
    EXPECT_EQ(device.State().triggers.at(0).activeFlags, 0);
    EXPECT_EQ(device.State().triggers.at(1).activeFlags, 2);
    ASSERT_EQ(DeviceMessages(c).size(), 1);
    EXPECT_EQ(DeviceMessages(c)[0].code, 1005u);
}

TEST_F(NetworkWriteTest, RawSendCollectsTheReplyUpToItsTerminator)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    // The device answers the raw request with three lines, the last of them the terminator.
    device.SetRawAnswer("UL#00#AB", "UL#1\rdata#7\rEND\r");
    TakeLines(device);

    const char request[] = "UL#00#AB\r";
    const char terminator[] = "END";
    char reply[64];
    std::memset(reply, '*', sizeof(reply));
    // The lengths leave out each literal's closing null; the request keeps its own carriage
    // return.
    lulib_ILuController_SetBuffersForRawSend(c, request, sizeof(request) - 1, reply, sizeof(reply), terminator,
                                             sizeof(terminator) - 1);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_RAW));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "UL#00#AB", "-" }));
    const QByteArray expected = "UL#1\rdata#7\rEND\r";
    // The reply is copied through the terminator and the carriage return after it. The next byte
    // is still '*', so nothing, not even a null, is written past the reply.
    EXPECT_EQ(QByteArray(reply, expected.size()), expected);
    EXPECT_EQ(reply[expected.size()], '*');

    // A reply longer than the buffer is cut to it.
    char shortReply[6];
    std::memset(shortReply, '*', sizeof(shortReply));
    lulib_ILuController_SetBuffersForRawSend(c, request, sizeof(request) - 1, shortReply, 4, terminator,
                                             sizeof(terminator) - 1);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_RAW));
    // Only 4 of the 6 bytes are offered: "UL#1" fills them and the last two keep '*'.
    EXPECT_EQ(QByteArray(shortReply, 6), QByteArray("UL#1**"));

    // Without a reply buffer the exchange still completes.
    lulib_ILuController_SetBuffersForRawSend(c, request, sizeof(request) - 1, nullptr, 0, terminator,
                                             sizeof(terminator) - 1);
    EXPECT_TRUE(Run(c, LULIB_TRANSACTION_RAW));

    // An empty terminator completes at the first look after the request.
    lulib_ILuController_SetBuffersForRawSend(c, request, sizeof(request) - 1, reply, sizeof(reply), terminator, 0);
    EXPECT_TRUE(Run(c, LULIB_TRANSACTION_RAW));
    // After all four raw exchanges, including those without a reply buffer or a terminator, no
    // transaction is left open.
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
}

TEST_F(NetworkWriteTest, SoftwareTriggerIsOneLineWithoutHandshake)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    TakeLines(device);
    EXPECT_TRUE(lulib_ILuController_SendSoftwareTrigger(c, 1));
    // An index the controller does not have goes out as it is.
    EXPECT_TRUE(lulib_ILuController_SendSoftwareTrigger(c, 7));
    // Software triggers are single lines without "+" and "-". Waiting for the last one lets both
    // reach the device before they are taken.
    ASSERT_TRUE(device.WaitForLine("XT#7", 2000));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "XT#1", "XT#7" }));
    EXPECT_EQ(device.SoftwareTriggerCount(), 2);

    // Refused while a transaction is open.
    ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_STATUS));
    // Refused while the read opened above is still running; waiting then closes that read.
    EXPECT_FALSE(lulib_ILuController_SendSoftwareTrigger(c, 0));
    EXPECT_TRUE(lulib_ILuController_WaitForTransaction(c));
}

} // namespace lulib::test
