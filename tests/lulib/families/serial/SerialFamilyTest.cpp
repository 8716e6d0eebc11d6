/*
 * Tests the serial LU1 and LU6 controllers end to end against simulated devices on a serial line.
 * Each test adds a device with AddLux, finds it and usually connects, clears what the device has
 * received, runs one transaction and compares the exact bytes sent, the device's stored state and
 * the library's model. A read or write first enters programming mode with "*" and ends with "PC".
 * The tests check that a failure in either step leaves no transaction open.
 */
#include "SerialLibraryFixture.h"
#include "RequestSequence.h"
#include "TimeBound.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <ostream>

namespace lulib::test {

namespace {

using sim::CSerialLuxDeviceSim;

class SerialFamilyTest : public SerialLibraryFixture {};

TEST_F(SerialFamilyTest, ModelsAfterSetUp)
{
    struct Case
    {
        QByteArray model;
        int channels;
        double maxCurrent;
    };
    for (const Case& c : {Case{"LU1", 1, 16.0}, Case{"LU6", 6, 8.0}}) {
        SCOPED_TRACE(c.model.constData());
        // TearDown and SetUp give each model a fresh fixture, so only that model's device is
        // found.
        TearDown();
        SetUp();
        AddLux(c.model);
        ILuController* ctrl = FindOne(c.model.constData());
        ASSERT_NE(ctrl, nullptr);
        EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), QString::fromLatin1(c.model));
        EXPECT_EQ(Text(lulib_ILuController_GetControllerVendor(ctrl)), "Brivona");
        EXPECT_EQ(Text(lulib_ILuController_GetDescriptionFileName(ctrl)), "brivona/" + QString::fromLatin1(c.model) + ".htm");
        EXPECT_EQ(lulib_ILuController_GetAvailableRunningModes(ctrl), 15u);
        EXPECT_EQ(lulib_ILuController_GetAvailableTransactionTypes(ctrl), 0x13u);
        EXPECT_FALSE(lulib_ILuController_IsLightheadAutoDetectable(ctrl));
        EXPECT_EQ(lulib_ILuController_GetConnectionType(ctrl), LULIB_CONNECTION_TYPE_SERIAL);
        ILuPhysOutput* outputs = lulib_ILuController_GetPhysOutput(ctrl);
        ASSERT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(outputs), c.channels);
        EXPECT_EQ(lulib_ILuPhysOutput_GetVoltageOutputsCount(outputs), 1);
        EXPECT_EQ(lulib_ILuTiming_GetTriggerInputCount(lulib_ILuController_GetTiming(ctrl)), 1);
        for (int i = 0; i < c.channels; ++i) {
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(Current(ctrl, i)), c.maxCurrent);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Current(ctrl, i)), 0.0);
        }
        EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Delay(ctrl)), 2e-6);
        EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(OnTime(ctrl)), 1e-6);
        EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(OffTime(ctrl)), 1e-5);
        for (IRangeValue* time : {Delay(ctrl), OnTime(ctrl), OffTime(ctrl)})
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(time), 0.065);
        EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Voltage(ctrl)), 24.0);
        EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(lulib_ILuController_GetTiming(ctrl)), LULIB_TRIGGER_EDGE_POSITIVE);
    }
}

TEST_F(SerialFamilyTest, ReadAllFillsTheModel)
{
    CSerialLuxDeviceSim& device = AddLux("LU6");
    CSerialLuxDeviceSim::State state = device.GetState();
    state.currentCodes = {12, 40, 60, 80, 100, 200};
    // Mask 3 puts channels 0 and 1 in the high range; the other four stay low.
    state.highRangeMask = 3;
    state.voltageCode = 74;
    state.delay = 100;
    state.onTime = 50;
    state.offTime = 1000;
    // Mode code 2 is continuous and edge code 1 is the negative edge, the same codes the write
    // cases send.
    state.modeCode = 2;
    state.edgeCode = 1;
    state.faultCode = 7;
    state.temperature = "31.5";
    state.inputVoltageReading = "490";
    state.outputVoltageReading = "300";
    state.firmwareVersion = "  1.2   b ";
    device.SetState(state);

    ILuController* ctrl = FindAndConnect("LU6");
    ASSERT_NE(ctrl, nullptr);
    device.ClearReceived();
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_READ_ALL));
    // Programming mode, the report, and back.
    EXPECT_EQ(sim::RequestSequenceMismatch(device.ReceivedBytes(), {"*GA\r", "PC\r"}), "");

    EXPECT_EQ(lulib_ILuController_GetRunningMode(ctrl), LULIB_RUNNING_MODE_CONTINUOUS);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(lulib_ILuController_GetTiming(ctrl)), LULIB_TRIGGER_EDGE_NEGATIVE);
    // Times are ticks of one microsecond: 100 reads as 1e-4 s.
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Delay(ctrl)), 1e-4);
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(OnTime(ctrl)), 5e-5);
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(OffTime(ctrl)), 1e-3);
    // Channels 0 and 1 in the high range: 17.204 x (code x 1.95 - 3) mA.
    const double expected[6] = {0.351, 1.290, 0.114, 0.153, 0.192, 0.387};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(lulib_IRangeValue_GetValue(Current(ctrl, i)), expected[i], 1e-9) << "channel " << i;
    // Voltage code 74 is 24 V, the same pair a write sends.
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Voltage(ctrl)), 24.0);
    EXPECT_NEAR(lulib_ILuPhysOutput_GetVoltageOutputMeasure(lulib_ILuController_GetPhysOutput(ctrl), 0),
                0.2289 * 300 - 44.716, 1e-9);
    EXPECT_NEAR(lulib_ILuController_GetInputVoltage(ctrl), 0.0489 * 490, 1e-9);
    EXPECT_DOUBLE_EQ(lulib_ILuController_GetTemperature(ctrl), 31.5);
    EXPECT_EQ(lulib_ILuController_GetFaultCode(ctrl), 7u);
    // The padded version comes back trimmed, with its inner run of spaces cut to one.
    EXPECT_EQ(Text(lulib_ILuController_GetFirmwareVersion(ctrl)), "1.2 b");
    // The serial family reports no status entries of its own.
    EXPECT_EQ(lulib_ILuController_GetStatusInfoCount(ctrl), 0);
    EXPECT_EQ(lulib_ILuController_GetTransaction(ctrl), LULIB_TRANSACTION_NONE);
}

TEST_F(SerialFamilyTest, ReadWithoutTheModelsEndLineTimesOutAndKeepsTheModel)
{
    CSerialLuxDeviceSim& device = AddLux("LU1");
    ILuController* ctrl = FindAndConnect("LU1");
    ASSERT_NE(ctrl, nullptr);

    CSerialLuxDeviceSim::Behaviour behaviour;
    // The report never brings this model's end line, so the read runs into the timeout.
    behaviour.reportLines = {"C#0#100", "U#100", "M#1", "Y#LU9"};
    device.SetBehaviour(behaviour);
    device.ClearReceived();
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.5);
    QElapsedTimer clock;
    clock.start();
    // Begin succeeds because programming mode is entered; the failure shows only while waiting for
    // the report.
    EXPECT_TRUE(lulib_ILuController_BeginTransaction(ctrl, LULIB_TRANSACTION_READ_ALL));
    EXPECT_FALSE(lulib_ILuController_WaitForTransaction(ctrl));
    // Begin and Wait, each within the operation timeout.
    EXPECT_WITHIN_BUDGET("BeginTransaction and WaitForTransaction", clock.elapsed(), 2 * 500);
    EXPECT_EQ(lulib_ILuController_GetTransaction(ctrl), LULIB_TRANSACTION_NONE);
    // Values from the partial report, such as C#0#100 and M#1, are not applied, and the leave
    // command PC is never sent.
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Current(ctrl, 0)), 0.0);
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Voltage(ctrl)), 24.0);
    EXPECT_EQ(lulib_ILuController_GetRunningMode(ctrl), LULIB_RUNNING_MODE_OFF);
    EXPECT_FALSE(device.ReceivedBytes().contains("PC\r"));
}

TEST_F(SerialFamilyTest, NoProgrammingModeNoTransaction)
{
    CSerialLuxDeviceSim& device = AddLux("LU1");
    ILuController* ctrl = FindAndConnect("LU1");
    ASSERT_NE(ctrl, nullptr);
    CSerialLuxDeviceSim::Behaviour behaviour;
    // With no answer to the probe, the device never confirms programming mode.
    behaviour.probeAnswer.clear();
    device.SetBehaviour(behaviour);
    device.ClearReceived();
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.3);
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(ctrl, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(lulib_ILuController_GetTransaction(ctrl), LULIB_TRANSACTION_NONE);
    // Only the attempts to enter programming mode went out.
    const QByteArray sent = device.ReceivedBytes();
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent, QByteArray(sent.size(), '*'));
}

TEST_F(SerialFamilyTest, TransactionTypesTheFamilyLacksAreRefused)
{
    AddLux("LU6");
    ILuController* ctrl = FindAndConnect("LU6");
    ASSERT_NE(ctrl, nullptr);
    for (unsigned int type : {LULIB_TRANSACTION_READ_STATUS, LULIB_TRANSACTION_READ_LIGHTHEAD, LULIB_TRANSACTION_RAW,
                              LULIB_TRANSACTION_READ_TRIGGER_ACTIVE, LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE})
        EXPECT_FALSE(lulib_ILuController_BeginTransaction(ctrl, type)) << type;
}

// One write: the model settings to apply and the exact commands the device must receive for them.
struct WriteCase
{
    const char* name;
    QByteArray model;
    unsigned int mode;
    unsigned int edge;
    double delay, onTime, offTime;
    std::vector<double> currents;
    double voltage;
    QByteArray commands;   // what the device receives between "*" and "*"
};

// Names each case in test output by its name field.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialWriteTest : public SerialLibraryFixture, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SerialWriteTest, SendsTheSetCommandsInOrder)
{
    const WriteCase& c = GetParam();
    CSerialLuxDeviceSim& device = AddLux(c.model);
    ILuController* ctrl = FindAndConnect(c.model.constData());
    ASSERT_NE(ctrl, nullptr);

    lulib_ILuController_SetRunningMode(ctrl, c.mode);
    lulib_ILuTiming_SetTriggerEdge(lulib_ILuController_GetTiming(ctrl), c.edge);
    lulib_IRangeValue_SetValue(Delay(ctrl), c.delay);
    lulib_IRangeValue_SetValue(OnTime(ctrl), c.onTime);
    lulib_IRangeValue_SetValue(OffTime(ctrl), c.offTime);
    for (size_t i = 0; i < c.currents.size(); ++i)
        lulib_IRangeValue_SetValue(Current(ctrl, int(i)), c.currents[i]);
    lulib_IRangeValue_SetValue(Voltage(ctrl), c.voltage);

    device.ClearReceived();
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_WRITE_PARAMS));
    // The set commands are framed by "*" before them and "*PC" after them.
    EXPECT_EQ(device.ReceivedBytes(), "*" + c.commands + "*PC\r");
}

// S carries the high-range channels as a mask: in the LU6 case 1.0, 8.0 and 0.193 A need the high
// range, so channels 1, 2 and 5 give 2 + 4 + 32 = 38. Voltages of 24, 100 and 200 V go out as 74,
// 150 and 250. M is 0 off, 1 external, 2 continuous and 3 software trigger, and R#1 is the
// negative edge. 246.9 us is cut to 246, and continuous mode limits 2.0 A to code 13.
INSTANTIATE_TEST_SUITE_P(Commands, SerialWriteTest, ::testing::Values(
    WriteCase{"Lu1SoftwareTriggerNegativeEdge", "LU1", LULIB_RUNNING_MODE_SOFTWARE_TRIGGER, LULIB_TRIGGER_EDGE_NEGATIVE,
              123e-6, 50e-6, 1000e-6, {0.379}, 24.0,
              "D#123\rN#50\rF#1000\rS#1\rC#0#8\rU#74\rR#1\rM#3\r"},
    WriteCase{"Lu1OffFractionalTicksCut", "LU1", LULIB_RUNNING_MODE_OFF, LULIB_TRIGGER_EDGE_POSITIVE,
              246.9e-6, 253e-6, 0.065, {0.1}, 200.0,
              "D#246\rN#253\rF#65000\rS#0\rC#0#28\rU#250\rR#0\rM#0\r"},
    WriteCase{"Lu6ExternalTrigger", "LU6", LULIB_RUNNING_MODE_EXTERNAL_TRIGGER, LULIB_TRIGGER_EDGE_POSITIVE,
              2e-6, 1e-6, 10e-6, {0.1, 1.0, 8.0, 0.0, 0.15, 0.193}, 100.0,
              "D#2\rN#1\rF#10\rS#38\rC#0#53\rC#1#31\rC#2#240\rC#3#0\rC#4#78\rC#5#7\rU#150\rR#0\rM#1\r"},
    WriteCase{"Lu1ContinuousLimited", "LU1", LULIB_RUNNING_MODE_CONTINUOUS, LULIB_TRIGGER_EDGE_POSITIVE,
              2e-6, 1e-6, 10e-6, {2.0}, 24.0,
              "D#2\rN#1\rF#10\rS#1\rC#0#13\rU#74\rR#0\rM#2\r"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(SerialFamilyTest, EveryTickCountReadComesBackUnchanged)
{
    CSerialLuxDeviceSim& device = AddLux("LU1");
    CSerialLuxDeviceSim::State state = device.GetState();
    // Writes cut fractional ticks (246.9 us goes out as 246). A count that came back from the read
    // a hair below its tick would therefore lose one, so these counts must survive a read and a
    // write unchanged.
    state.delay = 123;
    state.onTime = 246;
    state.offTime = 1007;
    device.SetState(state);
    ILuController* ctrl = FindAndConnect("LU1");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_READ_PARAMS));
    device.ClearReceived();
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_WRITE_PARAMS));
    const QByteArray sent = device.ReceivedBytes();
    EXPECT_TRUE(sent.contains("D#123\rN#246\rF#1007\r")) << sent.constData();
    const CSerialLuxDeviceSim::State after = device.GetState();
    EXPECT_EQ(after.delay, 123u);
    EXPECT_EQ(after.onTime, 246u);
    EXPECT_EQ(after.offTime, 1007u);
}

TEST_F(SerialFamilyTest, WriteCompletesOnlyAfterTheDeviceLeavesProgrammingMode)
{
    CSerialLuxDeviceSim& device = AddLux("LU1");
    ILuController* ctrl = FindAndConnect("LU1");
    ASSERT_NE(ctrl, nullptr);
    CSerialLuxDeviceSim::Behaviour behaviour;
    // The device does not answer the leave command, so the write cannot complete.
    behaviour.answerLeave = false;
    device.SetBehaviour(behaviour);
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.5);
    EXPECT_TRUE(lulib_ILuController_BeginTransaction(ctrl, LULIB_TRANSACTION_WRITE_PARAMS));
    EXPECT_FALSE(lulib_ILuController_WaitForTransaction(ctrl));
    EXPECT_EQ(lulib_ILuController_GetTransaction(ctrl), LULIB_TRANSACTION_NONE);
    // The set commands went out once; the confirmation was retried.
    EXPECT_EQ(device.ReceivedBytes().count("M#0\r"), 1);
    EXPECT_GE(device.ReceivedBytes().count("PC\r"), 1);
}

TEST_F(SerialFamilyTest, CheckParamsLimitsByRunningMode)
{
    AddLux("LU1");
    ILuController* ctrl = FindOne("LU1");
    ASSERT_NE(ctrl, nullptr);
    lulib_ILuController_SetRunningMode(ctrl, LULIB_RUNNING_MODE_CONTINUOUS);
    lulib_IRangeValue_SetValue(Current(ctrl, 0), 2.0);
    lulib_ILuController_CheckParams(ctrl);
    // 0.739 A is LU1's continuous-mode maximum; CheckParams applies it without a connection.
    EXPECT_NEAR(lulib_IRangeValue_GetValue(Current(ctrl, 0)), 0.739, 1e-12);

    lulib_ILuController_SetRunningMode(ctrl, LULIB_RUNNING_MODE_EXTERNAL_TRIGGER);
    lulib_IRangeValue_SetValue(Current(ctrl, 0), 2.0);
    lulib_ILuController_CheckParams(ctrl);
    // In external-trigger mode 2.0 A is within LU1's 16 A and is kept.
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Current(ctrl, 0)), 2.0);
}

TEST_F(SerialFamilyTest, SoftwareTriggerWhateverTheIndex)
{
    CSerialLuxDeviceSim& device = AddLux("LU6");
    ILuController* ctrl = FindAndConnect("LU6");
    ASSERT_NE(ctrl, nullptr);
    device.ClearReceived();
    EXPECT_TRUE(lulib_ILuController_SendSoftwareTrigger(ctrl, 0));
    EXPECT_TRUE(lulib_ILuController_SendSoftwareTrigger(ctrl, 5));
    ASSERT_TRUE(device.WaitForReceivedBytes(4, 1000));
    // Indexes 0 and 5 produce the same "B" line; the index is not sent.
    EXPECT_EQ(device.ReceivedBytes(), QByteArray("B\rB\r"));
    // The device counts a trigger after it has taken the whole line.
    QDeadlineTimer deadline(1000);
    while (device.GetState().softwareTriggers < 2 && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(device.GetState().softwareTriggers, 2);
}

TEST_F(SerialFamilyTest, ReadAndWriteAtTheLinesRealSpeed)
{
    sim::CSerialDeviceSim::Options paced;
    // The device is paced as its option's name says; the read and the write must still complete
    // within the operation timeout.
    paced.pace9600 = true;
    CSerialLuxDeviceSim& device = AddLux("LU6", paced);
    CSerialLuxDeviceSim::State state = device.GetState();
    state.currentCodes = {1, 2, 3, 4, 5, 6};
    state.delay = 500;
    device.SetState(state);
    ILuController* ctrl = FindAndConnect("LU6");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_READ_ALL));
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(Delay(ctrl)), 5e-4);
    lulib_IRangeValue_SetValue(Delay(ctrl), 7e-4);
    ASSERT_TRUE(Run(ctrl, LULIB_TRANSACTION_WRITE_PARAMS));
    // 7e-4 s goes out as 700 ticks of one microsecond.
    EXPECT_EQ(device.GetState().delay, 700u);
}

} // namespace

} // namespace lulib::test
