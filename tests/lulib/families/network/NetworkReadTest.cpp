/*
 * Tests read transactions between the controller and a simulated network device. Each test sets a
 * device state, connects through the fixture and runs a read. It then checks the lines the device
 * received, via TakeLines, and what the controller's C API returns. Covered here: read-all filling
 * every field, one request per group read, the analog id status entry depending on the family, and
 * lighthead pages read only when the signature is new. Also covered: a lighthead removed when its
 * signature is incomplete or missing, an early group end, and zero bytes or overlong lines in a
 * reply.
 */
#include "LightheadImage.h"
#include "NetworkFamilyFixture.h"

#include <functional>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceState;

// The id used for the lighthead images in these tests.
const QByteArray LIGHTHEAD_ID = QByteArray::fromHex("2301020304050607");

// A device state with a distinct value in every field a read carries.
NetworkDeviceState FilledState(const sim::CNetworkProtocolSim& device)
{
    // Starting from the identity's default state keeps every field that is not overridden valid
    // for this device.
    NetworkDeviceState s = sim::CNetworkProtocolSim::DefaultState(device.Identity());
    s.edge = 1;
    // The API reports these with its own codes: edge 1 reads back as 2, and mode code 2 reads back
    // as 4.
    s.modeCode = 2;
    s.triggers[0] = { 15, 250, 1500, 1, 2, 7 };
    s.triggers[1] = { 3, 4, 5000, 0, 0, 9 };
    // Current counts are in mA: 1235 becomes 1.235 A and 40 becomes 0.04 A. Trigger index 255
    // reads back as -1.
    s.currents[0].counts = 1235;
    s.currents[0].triggerIndex = 1;
    s.currents[1].counts = 40;
    s.currents[1].triggerIndex = 255;
    // Load current counts go through the same 0.001 scale, so 1500.5 becomes 1.5005 A.
    s.currents[1].loadCurrentCounts = 1500.5f;
    s.currents[1].loadVoltage = 11.25f;
    // Voltage 36 V with autosense on, optimal 35.5 V and measured 34.25 V.
    s.voltages[0] = { 36, 1, 35.5f, 34.25f };
    s.faultCode = 4;
    s.temperature = 41.5f;
    s.inputVoltage = 23.75f;
    s.maxInputPower = 99.5f;
    s.hasAnalogId = true;
    s.analogId = 17;
    return s;
}

// Status entries are found by name through a linear search. "(none)" marks an entry that is
// missing, as opposed to one whose value is empty.
QString StatusValue(ILuController* c, const char* name)
{
    for (int i = 0; i < lulib_ILuController_GetStatusInfoCount(c); ++i) {
        if (Text(lulib_ILuController_GetStatusInfoName(c, i)) == QLatin1String(name))
            return Text(lulib_ILuController_GetStatusInfoValue(c, i));
    }
    return QStringLiteral("(none)");
}

// One named API getter and the value the filled state should produce through it.
struct Getter
{
    const char* name;
    std::function<double(ILuController*)> get;
    double expected;
};

} // namespace

class NetworkReadTest : public NetworkFamilyFixture
{
};

TEST_F(NetworkReadTest, ReadAllFillsTheModel)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    device.SetState(FilledState(device));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    // Drains the connect traffic so that only the read-all's lines are compared.
    TakeLines(device);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    // The device sees "+", the request and "-", in that order. With no signature in the state
    // there is no "RL".
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "RA", "-" }));
    // After Run returns, the controller has no transaction in progress.
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);

    ILuTiming* t = lulib_ILuController_GetTiming(c);
    ILuPhysOutput* o = lulib_ILuController_GetPhysOutput(c);
    const Getter getters[] = {
        { "PM running mode", [](ILuController* c) { return lulib_ILuController_GetRunningMode(c); }, 4 },
        { "PE edge", [t](ILuController*) { return lulib_ILuTiming_GetTriggerEdge(t); }, 2 },
        { "PT delay", [t](ILuController*) { return Value(lulib_ILuTiming_GetTriggerDelayTime(t, 0)); }, 15e-6 },
        { "PT on", [t](ILuController*) { return Value(lulib_ILuTiming_GetTriggerOnTime(t, 0)); }, 250e-6 },
        { "PT off", [t](ILuController*) { return Value(lulib_ILuTiming_GetTriggerOffTime(t, 0)); }, 1500e-6 },
        { "PT off 1", [t](ILuController*) { return Value(lulib_ILuTiming_GetTriggerOffTime(t, 1)); }, 5000e-6 },
        // Limited by the ranges: delay from 2 ticks, off time from 200.
        { "PT delay 1", [t](ILuController*) { return Value(lulib_ILuTiming_GetTriggerDelayTime(t, 1)); }, 3e-6 },
        { "PN mode 0", [t](ILuController*) { return lulib_ILuTiming_GetTriggerMode(t, 0); }, 1 },
        { "PN mode 1", [t](ILuController*) { return lulib_ILuTiming_GetTriggerMode(t, 1); }, 0 },
        // "NN#" comes after "PN#" in a read-all and decides the flag.
        { "NN active 0", [t](ILuController*) { return lulib_ILuTiming_GetTriggerActive(t, 0); }, 1 },
        { "NN active 1", [t](ILuController*) { return lulib_ILuTiming_GetTriggerActive(t, 1); }, 0 },
        { "TR events 0", [t](ILuController*) { return lulib_ILuTiming_GetTriggerEventCount(t, 0); }, 7 },
        { "TR events 1", [t](ILuController*) { return lulib_ILuTiming_GetTriggerEventCount(t, 1); }, 9 },
        { "PC current 0", [o](ILuController*) { return Value(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 0)); }, 1.235 },
        { "PC current 1", [o](ILuController*) { return Value(lulib_ILuPhysOutput_GetCurrentOutputParams(o, 1)); }, 0.04 },
        { "PI trigger 0", [o](ILuController*) { return lulib_ILuPhysOutput_GetTriggerIndex(o, 0); }, 1 },
        { "PI none", [o](ILuController*) { return lulib_ILuPhysOutput_GetTriggerIndex(o, 1); }, -1 },
        { "TC load current", [o](ILuController*) { return lulib_ILuPhysOutput_GetLoadCurrentMeasure(o, 1); }, 1500.5 * 0.001 },
        { "TV load voltage", [o](ILuController*) { return lulib_ILuPhysOutput_GetLoadVoltageMeasure(o, 1); }, 11.25 },
        { "PO voltage", [o](ILuController*) { return Value(lulib_ILuPhysOutput_GetVoltageOutputParams(o, 0)); }, 36 },
        { "PO autosense", [o](ILuController*) { return lulib_ILuPhysOutput_GetVoltageOutputAutosense(o, 0); }, 1 },
        { "TO optimal", [o](ILuController*) { return lulib_ILuPhysOutput_GetVoltageOutputOptimal(o, 0); }, 35.5 },
        { "TO measured", [o](ILuController*) { return lulib_ILuPhysOutput_GetVoltageOutputMeasure(o, 0); }, 34.25 },
        { "TE fault", [](ILuController* c) { return lulib_ILuController_GetFaultCode(c); }, 4 },
        { "TH temperature", [](ILuController* c) { return lulib_ILuController_GetTemperature(c); }, 41.5 },
        { "TI input voltage", [](ILuController* c) { return lulib_ILuController_GetInputVoltage(c); }, 23.75 },
        { "TL input power", [](ILuController* c) { return lulib_ILuController_GetMaxInputPower(c); }, 99.5 },
    };
    // The 1e-9 tolerance absorbs binary rounding in scaled values such as 1235 × 0.001.
    for (const Getter& g : getters)
        EXPECT_NEAR(g.get(c), g.expected, 1e-9) << g.name;
    EXPECT_EQ(StatusValue(c, "Analog ID"), QStringLiteral("17"));
    // No lighthead image was applied, so there is neither a signature nor a lighthead.
    EXPECT_EQ(lulib_ILuController_GetLightheadCount(c), 0);
    EXPECT_EQ(lulib_ILuController_GetSignatureCount(c), 0);

    // A later read-all without "LA#" updates the entry that exists.
    NetworkDeviceState s = device.State();
    s.hasAnalogId = false;
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(StatusValue(c, "Analog ID"), QStringLiteral("0"));
}

// Even though the state offers an analog id, an "HVLUX" controller adds no entry and the status
// count stays the same. The fault code still arrives, which shows the read ran.
TEST_F(NetworkReadTest, HighPowerControllerNeverShowsAnAnalogId)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    device.SetState(FilledState(device));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    const int entries = lulib_ILuController_GetStatusInfoCount(c);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(StatusValue(c, "Analog ID"), QStringLiteral("(none)"));
    EXPECT_EQ(lulib_ILuController_GetStatusInfoCount(c), entries);
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 4u);
}

TEST_F(NetworkReadTest, EachReadAsksForItsGroupAndAppliesTheWholeRecord)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    device.SetState(FilledState(device));
    ILuController* c = ConnectedAndRead(device);
    ASSERT_NE(c, nullptr);
    TakeLines(device);

    // New values are placed in three groups, so each group read's effect can be seen afterwards.
    NetworkDeviceState s = device.State();
    s.faultCode = 6;
    s.modeCode = 3;
    s.triggers[1].activeFlags = 3;
    device.SetState(s);
    // Each read type sends exactly its own request line, framed by "+" and "-".
    const struct { unsigned type; const char* request; } reads[] = {
        { LULIB_TRANSACTION_READ_STATUS, "RT" },
        { LULIB_TRANSACTION_READ_PARAMS, "RP" },
        { LULIB_TRANSACTION_READ_TRIGGER_ACTIVE, "RN" },
        { LULIB_TRANSACTION_READ_LIGHTHEAD, "RL" },
    };
    for (const auto& read : reads) {
        ASSERT_TRUE(Run(c, read.type)) << read.request;
        EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", read.request, "-" }));
    }
    // The fault code comes from the status read, the mode from the parameter read and the active
    // flag from the trigger-active read.
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 6u);
    EXPECT_EQ(lulib_ILuController_GetRunningMode(c), LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerActive(lulib_ILuController_GetTiming(c), 1), 1u);
    // Fields no reply carried keep the values of the read-all.
    EXPECT_DOUBLE_EQ(lulib_ILuController_GetTemperature(c), 41.5);
}

TEST_F(NetworkReadTest, LightheadPagesAreReadOnlyForANewSignature)
{
    // An "HVLUX" device with a two-circuit lighthead. The first read-all sees a new signature and
    // adds "RL" to fetch the pages.
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    NetworkDeviceState s = sim::CNetworkProtocolSim::DefaultState(device.Identity());
    const LightheadImage image = MakeLightheadImage(LIGHTHEAD_ID, { 1, 1 });
    image.ApplyTo(s);
    device.SetState(s);
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    TakeLines(device);

    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "RA", "RL", "-" }));
    ASSERT_EQ(lulib_ILuController_GetSignatureCount(c), 1);
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);
    ILuLighthead* lighthead = lulib_ILuController_GetLighthead(c, 0);
    EXPECT_EQ(Text(lulib_ILuLighthead_GetModel(lighthead)), QStringLiteral("LH-2"));
    EXPECT_EQ(Text(lulib_ILuLighthead_GetSignatureIdString(lighthead)), QStringLiteral("2301020304050607"));
    ASSERT_EQ(lulib_ILuLighthead_GetCircuitCount(lighthead), 2);
    ILuLightheadCircuit* circuit = lulib_ILuLighthead_GetCircuit(lighthead, 1);
    EXPECT_EQ(Text(lulib_ILuLightheadCircuit_GetDescription(circuit)), QStringLiteral("c1"));
    ::ILuSignatureBase* signature = lulib_ILuController_GetSignature(c, 0);
    EXPECT_EQ(lulib_ILuSignature_GetFamily(signature), 0x23);
    EXPECT_TRUE(lulib_ILuSignature_ArePagesFull(signature));

    // The known lighthead: no "RL", and the lighthead and its circuits stay.
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "RA", "-" }));
    // Reading the same pages again keeps them too.
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_LIGHTHEAD));
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_PARAMS));
    EXPECT_EQ(lulib_ILuController_GetLighthead(c, 0), lighthead);
    EXPECT_EQ(lulib_ILuLighthead_GetCircuit(lighthead, 1), circuit);
    EXPECT_EQ(Text(lulib_ILuLightheadCircuit_GetDescription(circuit)), QStringLiteral("c1"));

    // Another lighthead: its pages are read and describe it.
    const LightheadImage other = MakeLightheadImage(QByteArray::fromHex("2311121314151617"), { 1 });
    other.ApplyTo(s);
    device.SetState(s);
    TakeLines(device);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(TakeLines(device), (QList<QByteArray>{ "+", "RA", "RL", "-" }));
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);
    EXPECT_EQ(lulib_ILuLighthead_GetCircuitCount(lulib_ILuController_GetLighthead(c, 0)), 1);
    EXPECT_EQ(Text(lulib_ILuLighthead_GetSignatureIdString(lulib_ILuController_GetLighthead(c, 0))),
              QStringLiteral("2311121314151617"));
}

TEST_F(NetworkReadTest, AnIncompleteOrMissingSignatureRemovesTheLighthead)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    NetworkDeviceState s = sim::CNetworkProtocolSim::DefaultState(device.Identity());
    const LightheadImage image = MakeLightheadImage(LIGHTHEAD_ID, { 2 });
    image.ApplyTo(s);
    device.SetState(s);
    // ConnectedAndRead leaves one lighthead built from the two-circuit image.
    ILuController* c = ConnectedAndRead(device);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);

    // A page missing from the reply: the image is cleared, so no lighthead.
    s.eepromPages.removeAt(5);
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_LIGHTHEAD));
    EXPECT_EQ(lulib_ILuController_GetLightheadCount(c), 0);
    EXPECT_EQ(lulib_ILuController_GetSignatureCount(c), 0);

    // Full pages without a header: the image stays, no lighthead.
    s.eepromPages = image.pages;
    s.eepromPages[0] = QByteArray(32, '\0');
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_LIGHTHEAD));
    EXPECT_EQ(lulib_ILuController_GetSignatureCount(c), 1);
    EXPECT_EQ(lulib_ILuController_GetLightheadCount(c), 0);

    // No signature at all.
    s.signatureId.clear();
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(lulib_ILuController_GetSignatureCount(c), 0);
}

TEST_F(NetworkReadTest, AGroupEndBeforeTheReadAllEndCompletesTheRead)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    NetworkDeviceState s = device.State();
    s.faultCode = 3;
    device.SetState(s);
    // Only "P!" is injected into the reply to "RA", a group end rather than the read-all end. The
    // read still succeeds, and the fault code set in the state is applied.
    device.InjectLines("RA", { "P!" });
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 3u);
}

TEST_F(NetworkReadTest, AZeroByteOrAnOverlongRunDoesNotHoldUpLaterLines)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = Connected(device);
    ASSERT_NE(c, nullptr);
    // The zero byte ends the TH text, so the temperature is 1.0. The 1100-byte run of 'Z' holds
    // nothing up, and "TE#9" after it is still parsed.
    device.InjectLines("RA", { QByteArray("TH#1\0rest", 9), QByteArray(1100, 'Z'), "TE#9" });
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_DOUBLE_EQ(lulib_ILuController_GetTemperature(c), 1.0);
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 9u);
}

} // namespace lulib::test
