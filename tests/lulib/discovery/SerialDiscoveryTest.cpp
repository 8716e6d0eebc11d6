/*
 * Tests the search for controllers on serial lines, each port backed by a simulated device. A
 * parameterised table gives one device, the models asked for, the exact bytes the device must
 * receive and the controller expected, if any. Fixture tests time the search, parse identification
 * answers from network-family devices, and check the order of the results. They also cover how a
 * controller that is dropped and found again comes back, and how a connected controller survives a
 * later search. Several tests call TearDown and SetUp in a loop so that each case starts with
 * fresh simulators.
 */
#include "lulib/families/serial/SerialLibraryFixture.h"
#include "TimeBound.h"
#include "RequestSequence.h"

#include <QElapsedTimer>

#include <ostream>

namespace lulib::test {

namespace {

using sim::CSerialLuxDeviceSim;
using sim::CSerialNetworkDeviceSim;
using sim::NetworkDeviceIdentity;

// One device on a serial line, the models asked for, and what the search
// makes of it.
struct ProbeCase
{
    const char* name;
    // Passed to AddDevice; "silent" gives a port that never answers.
    const char* device;        // "LU1", "LU6", a class token, or "silent"
    const char* models;
    // Null means the search must leave the list empty, and the description is then null as well.
    const char* model;         // the controller's model; null: no controller
    const char* description;
    // Compared byte for byte, so any change in the order or number of requests the search sends
    // fails the case.
    QByteArray received;       // everything the device saw during the search
};

// Lets gtest name a failing case by its name instead of dumping the struct's fields.
void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialProbeTest : public SerialLibraryFixture, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(SerialProbeTest, ProbeAndIdentification)
{
    const ProbeCase& c = GetParam();
    // The pointer is needed after the search to read the received bytes and the port name.
    sim::CSerialDeviceSim* sim = &AddDevice(c.device);

    EXPECT_TRUE(Find(c.models));
    // Checked before the controller list, so the request sequence is verified even when no
    // controller is expected.
    EXPECT_EQ(sim->ReceivedBytes(), c.received);
    const std::vector<ILuController*> found = Controllers();
    if (!c.model) {
        EXPECT_TRUE(found.empty());
        return;
    }
    ASSERT_EQ(found.size(), 1u);
    ILuController* ctrl = found.front();
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), c.model);
    EXPECT_EQ(Text(lulib_ILuController_GetDescriptionFileName(ctrl)), c.description);
    EXPECT_EQ(lulib_ILuController_GetConnectionType(ctrl), LULIB_CONNECTION_TYPE_SERIAL);
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(ctrl, 0)), sim->PortName());
    // A serial controller has a second connection parameter, and it is empty.
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(ctrl, 1)), "");
    EXPECT_TRUE(lulib_ILuController_IsConnectable(ctrl));
    // The search closed the port: the controller opens it again.
    EXPECT_TRUE(lulib_ILuController_Connect(ctrl));
    EXPECT_TRUE(lulib_ILuController_IsConnected(ctrl));
}

// Sent first on every port. FIVE_PROBES is what a port receives when no probe round gets an answer
// the search accepts.
const QByteArray PROBE = "*\r";
const QByteArray FIVE_PROBES = PROBE + PROBE + PROBE + PROBE + PROBE;

// The names in the first field become the test names through the generator at the end. In
// Lu6NotAsked the second request appears three times, once for each of the three identification
// rounds that TimingEnvelopes budgets. NothingAsked and LowerCaseAsksNothing expect no byte at
// all, so a model list that is empty or written in lower case opens no exchange.
INSTANTIATE_TEST_SUITE_P(Answers, SerialProbeTest, ::testing::Values(
    ProbeCase{"Lu6", "LU6", "LU6", "LU6", "brivona/LU6.htm", "*\rT\rPC\r"},
    ProbeCase{"Lu1AmongOthers", "LU1", "LU1,LU6", "LU1", "brivona/LU1.htm", "*\rT\rPC\r"},
    ProbeCase{"Lu6NotAsked", "LU6", "LU1", nullptr, nullptr, "*\rT\rT\rT\r"},
    ProbeCase{"Enlux", "ENLUX", "ENLUX", "ENLU1", "brivona/ENLU1.htm", "*\rRV\r-"},
    ProbeCase{"Hvlux", "HVLUX", "HVLUX", "HVLU1", "brivona/HVLU1.htm", "*\rRV\r-"},
    ProbeCase{"Enlu4AsAnyEthernetModel", "ENLU4", "ENLUX", "ENLU4", "brivona/ENLU4.htm", "*\rRV\r-"},
    ProbeCase{"Enlu4AloneCreatesNothing", "ENLU4", "ENLU4", nullptr, nullptr, "*\rRV\rRV\rRV\r"},
    ProbeCase{"EthernetAnswerWithOnlyHighPowerAsked", "ENLUX", "HVLUX", nullptr, nullptr, FIVE_PROBES},
    ProbeCase{"HighPowerAnswerWithOnlyEthernetAsked", "HVLUX", "ENLUX", nullptr, nullptr, FIVE_PROBES},
    ProbeCase{"Silent", "silent", "*", nullptr, nullptr, FIVE_PROBES},
    ProbeCase{"NothingAsked", "LU6", "", nullptr, nullptr, ""},
    ProbeCase{"LowerCaseAsksNothing", "LU6", "lu6", nullptr, nullptr, ""}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

class SerialDiscoveryTest : public SerialLibraryFixture
{
protected:
    // Milliseconds the search took.
    qint64 TimedFind(const char* models)
    {
        // QElapsedTimer is monotonic, so a clock change during the search does not skew the
        // result.
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(Find(models));
        return clock.elapsed();
    }

    // Looks the entry up by name rather than by index, because the number of status entries varies
    // with the device's settings.
    QString StatusValue(ILuController* ctrl, const char* name)
    {
        for (int i = 0; i < lulib_ILuController_GetStatusInfoCount(ctrl); ++i) {
            if (Text(lulib_ILuController_GetStatusInfoName(ctrl, i)) == name)
                return Text(lulib_ILuController_GetStatusInfoValue(ctrl, i));
        }
        // A marker that no real status value matches, so a missing entry and an empty value can be
        // told apart.
        return QStringLiteral("<none>");
    }
};

TEST_F(SerialDiscoveryTest, TimingEnvelopes)
{
    struct Envelope
    {
        const char* name;
        const char* device;
        const char* models;
        // The lower bound allows 50 ms of slack. For the silent port a search faster than 950 ms
        // fails, and a search is also checked against its budget of 1050 ms.
        qint64 leastMs;    // the waits it makes in any case
        qint64 budgetMs;   // all its fixed waits
    };
    // Probe rounds of 200 ms (the first poll of 20 ms finds an answer), the
    // pause of 50 ms, identification rounds of 1 s.
    const Envelope envelopes[] = {
        // Five probe rounds.
        {"silent port", "silent", "LU1,LU6", 1000, 5 * 200 + 50},
        // Three identification rounds.
        {"model not asked for", "LU6", "LU1", 3000, 200 + 50 + 3 * 1000},
        {"found at once", "LU6", "LU6", 50, 20 + 50 + 20},
    };
    for (const Envelope& e : envelopes) {
        SCOPED_TRACE(e.name);
        // Resets the fixture gtest already set up, so each envelope starts with one device on a
        // fresh port.
        TearDown();
        SetUp();
        AddDevice(e.device);
        const qint64 ms = TimedFind(e.models);
        EXPECT_AT_LEAST_WAIT("FindControllers", ms, e.leastMs - 50);
        EXPECT_WITHIN_BUDGET("FindControllers", ms, e.budgetMs);
    }
}

TEST_F(SerialDiscoveryTest, ProbeAnswerWithBothMarksIsTheSerialFamily)
{
    CSerialLuxDeviceSim& device = AddLux("LU6");
    CSerialLuxDeviceSim::Behaviour behaviour;
    // An answer that carries both marks must be classed as the serial family. The search then
    // sends the same three requests as for a plain LU6 and does not identify the device as ENLUX.
    behaviour.probeAnswer = "*#1 P#1";
    device.SetBehaviour(behaviour);
    ILuController* ctrl = FindOne("LU6,ENLUX");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), "LU6");
    EXPECT_EQ(sim::RequestSequenceMismatch(device.ReceivedBytes(), {"*\r", "T\r", "PC\r"}), "");
}

TEST_F(SerialDiscoveryTest, NetworkControllerOnASerialLine)
{
    NetworkDeviceIdentity identity = sim::MakeNetworkDevice(1, QStringLiteral("ENLUX"));
    identity.idCheckMode = QStringLiteral("strict");
    // The padding tests that the search trims the name, which reads back as "bench 2".
    identity.userDefinedName = QStringLiteral("  bench 2  ");
    identity.firmwareVersion = QStringLiteral("1.3");
    identity.hardwareVersion = QStringLiteral("2.1");
    AddNetwork(identity);
    ILuController* ctrl = FindOne("ENLUX");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(ctrl)), "0012AB000001");
    EXPECT_EQ(Text(lulib_ILuController_GetUniqueAddress(ctrl)), "00:12:AB:00:00:01");
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(ctrl)), "bench 2");
    EXPECT_EQ(Text(lulib_ILuController_GetFirmwareVersion(ctrl)), "1.3");
    EXPECT_EQ(Text(lulib_ILuController_GetHardwareVersion(ctrl)), "2.1");
    // There are exactly four entries, and their order is fixed: address, mask, DHCP, then ID check
    // mode, because the mode is set here.
    ASSERT_EQ(lulib_ILuController_GetStatusInfoCount(ctrl), 4);
    const char* names[] = {"IP Address", "IP Mask", "DHCP", "ID Check Mode"};
    const char* values[] = {"10.77.0.11", "255.255.255.0", "No", "strict"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(lulib_ILuController_GetStatusInfoName(ctrl, i)), names[i]);
        EXPECT_EQ(Text(lulib_ILuController_GetStatusInfoValue(ctrl, i)), values[i]);
    }
    ILuPhysOutput* outputs = lulib_ILuController_GetPhysOutput(ctrl);
    ASSERT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(outputs), identity.currentOutputs);
    EXPECT_EQ(lulib_ILuPhysOutput_GetVoltageOutputsCount(outputs), identity.voltageOutputs);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerInputCount(lulib_ILuController_GetTiming(ctrl)), identity.triggerInputs);
    // The device reports current in mA and the range is in A, for example 2000 mA becomes a
    // maximum of 2.0.
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(Current(ctrl, 0)), identity.maxCurrentmA / 1000.0);
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMin(Voltage(ctrl)), identity.minVoltage);
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(Voltage(ctrl)), identity.maxVoltage);
}

TEST_F(SerialDiscoveryTest, DhcpStatusOnlyForAddressModeD)
{
    NetworkDeviceIdentity identity = sim::MakeNetworkDevice(2, QStringLiteral("HVLUX"));
    identity.dhcp = true;
    AddNetwork(identity);
    ILuController* ctrl = FindOne("HVLUX");
    ASSERT_NE(ctrl, nullptr);
    // With dhcp set the entry reads "Yes"; the earlier test shows "No" otherwise.
    EXPECT_EQ(StatusValue(ctrl, "DHCP"), "Yes");
    // An empty ID check mode adds no entry.
    EXPECT_EQ(StatusValue(ctrl, "ID Check Mode"), "<none>");
}

TEST_F(SerialDiscoveryTest, IdentificationLinesBeforeTheVendorLineChangeNothing)
{
    const NetworkDeviceIdentity identity = sim::MakeNetworkDevice(3);
    CSerialNetworkDeviceSim& device = AddNetwork(identity);
    const QList<QByteArray> lines = sim::DiscoveryAnswer(identity).split('\r');
    CSerialNetworkDeviceSim::Behaviour behaviour;
    behaviour.identificationLines = {lines.at(1), lines.at(2), lines.at(0), lines.at(4), lines.at(5)};
    device.SetBehaviour(behaviour);
    ILuController* ctrl = FindOne("ENLUX");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(ctrl)), "");
    EXPECT_EQ(Text(lulib_ILuController_GetUniqueAddress(ctrl)), "");
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(ctrl)), "");
    EXPECT_EQ(lulib_ILuController_GetStatusInfoCount(ctrl), 0);
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), identity.model);
}

TEST_F(SerialDiscoveryTest, IdentificationWithoutItsEndAddsNothingAndFreesThePort)
{
    CSerialNetworkDeviceSim& device = AddNetwork(sim::MakeNetworkDevice(4));
    CSerialNetworkDeviceSim::Behaviour behaviour;
    // The device never finishes identification. In the probe table '-' follows only a completed
    // identification, so its absence shows the search stopped before that step.
    behaviour.endIdentification = false;
    device.SetBehaviour(behaviour);
    EXPECT_TRUE(Find("ENLUX"));
    EXPECT_TRUE(Controllers().empty());
    EXPECT_FALSE(device.ReceivedBytes().contains('-'));

    // The port was let go: the next search opens it again.
    device.SetBehaviour(CSerialNetworkDeviceSim::Behaviour());
    // Clears the old bytes so that the sequence check below sees only the second search.
    device.ClearReceived();
    ILuController* ctrl = FindOne("ENLUX");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(sim::RequestSequenceMismatch(device.ReceivedBytes(), {"*\r", "RV\r", "-"}), "");
}

TEST_F(SerialDiscoveryTest, CountsAndLimitsOfTheSerialLineAreChecked)
{
    struct Case
    {
        const char* name;
        QByteArray typeLine;
        QByteArray limitLine;
        const char* model;
        int currentOutputs;
        double maxCurrent;
        double maxVoltage;
    };
    // Each case keeps the fixture's first identification line and replaces the type and limit
    // lines. A type line whose counts are out of range still creates a controller, but with an
    // empty model and no current outputs. In the good case the limits 2000 and 48 become a current
    // maximum of 2.0 A and a voltage maximum of 48.
    const Case cases[] = {
        {"count too large", "VT#ENLU9#300#1#1", "VL#100#2000#12#48", "", 0, 0.0, 0.0},
        {"negative count", "VT#ENLU9#1#-1#1", "VL#100#2000#12#48", "", 0, 0.0, 0.0},
        // A range whose maximum is no number collapses onto 0.
        {"limits not finite", "VT#ENLU9#1#1#1", "VL#nan#inf#12#inf", "ENLU9", 1, 0.0, 0.0},
        {"good", "VT#ENLU9#1#1#1", "VL#100#2000#12#48", "ENLU9", 1, 2.0, 48.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const NetworkDeviceIdentity identity = sim::MakeNetworkDevice(5);
        CSerialNetworkDeviceSim& device = AddNetwork(identity);
        CSerialNetworkDeviceSim::Behaviour behaviour;
        behaviour.identificationLines = {sim::DiscoveryAnswer(identity).split('\r').at(0), c.typeLine, c.limitLine};
        device.SetBehaviour(behaviour);
        ILuController* ctrl = FindOne("ENLUX");
        ASSERT_NE(ctrl, nullptr);
        EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), c.model);
        ILuPhysOutput* outputs = lulib_ILuController_GetPhysOutput(ctrl);
        ASSERT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(outputs), c.currentOutputs);
        // Without outputs, Current(ctrl, 0) has no range to read.
        if (c.currentOutputs > 0) {
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(Current(ctrl, 0)), c.maxCurrent);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(Voltage(ctrl)), c.maxVoltage);
        }
    }
}

TEST_F(SerialDiscoveryTest, ControllersInPortOrder)
{
    CSerialLuxDeviceSim& first = AddLux("LU6");
    CSerialNetworkDeviceSim& second = AddNetwork(sim::MakeNetworkDevice(6, QStringLiteral("HVLUX")));
    // The silent third port gives no controller, so three controllers come back and the list skips
    // that port.
    AddSilent();
    CSerialLuxDeviceSim& fourth = AddLux("LU1");
    EXPECT_TRUE(Find("*"));
    const std::vector<ILuController*> found = Controllers();
    ASSERT_EQ(found.size(), 3u);
    const QString ports[] = {first.PortName(), second.PortName(), fourth.PortName()};
    const char* models[] = {"LU6", "HVLU1", "LU1"};
    for (int i = 0; i < 3; ++i) {
        // The result list follows the order of the ports, not the order in which devices answered.
        EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(found[i], 0)), ports[i]);
        EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(found[i])), models[i]);
    }
}

TEST_F(SerialDiscoveryTest, DroppedNetworkControllerOnASerialLineComesBackForTheSameDevice)
{
    const NetworkDeviceIdentity identity = sim::MakeNetworkDevice(7, QStringLiteral("HVLUX"));
    CSerialNetworkDeviceSim& device = AddNetwork(identity);
    ILuController* first = FindOne("HVLUX");
    ASSERT_NE(first, nullptr);
    lulib_ILuController_SetRunningMode(first, LULIB_RUNNING_MODE_CONTINUOUS);

    // Not connected, it is dropped by the next search and comes back as the
    // same object, set up as new.
    EXPECT_EQ(FindOne("HVLUX"), first);
    EXPECT_EQ(lulib_ILuController_GetRunningMode(first), unsigned(LULIB_RUNNING_MODE_OFF));
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(first)), identity.serialNumber);
    // The default identity has an empty ID check mode, so three entries remain; setting the object
    // up again does not append them a second time.
    EXPECT_EQ(lulib_ILuController_GetStatusInfoCount(first), 3);   // address, mask, DHCP: none twice

    // Another device on the same port is another controller.
    const NetworkDeviceIdentity other = sim::MakeNetworkDevice(8, QStringLiteral("HVLUX"));
    const QList<QByteArray> lines = sim::DiscoveryAnswer(other).split('\r');
    CSerialNetworkDeviceSim::Behaviour behaviour;
    // The same simulated port now answers with another device's six lines. Because the serial
    // number differs, the search creates a new object instead of reusing the first.
    behaviour.identificationLines = {lines.at(0), lines.at(1), lines.at(2), lines.at(3), lines.at(4), lines.at(5)};
    device.SetBehaviour(behaviour);
    ILuController* second = FindOne("HVLUX");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(second)), other.serialNumber);
}

TEST_F(SerialDiscoveryTest, ConnectedControllerIsKeptByTheNextSearch)
{
    CSerialLuxDeviceSim& device = AddLux("LU6");
    // Connected, the controller owns the port. The next search must re-check it over that
    // connection instead of probing it.
    ILuController* ctrl = FindAndConnect("LU6");
    ASSERT_NE(ctrl, nullptr);

    device.ClearReceived();
    EXPECT_TRUE(Find("LU6"));
    std::vector<ILuController*> found = Controllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), ctrl);
    // The re-check asked for programming mode and a report; the port stayed
    // the controller's, so the search sent no probe to it. The device's
    // thread may still be reading the last of it when the search returns.
    EXPECT_TRUE(device.WaitForReceivedBytes(4, int(TimeBoundMs(1000)))) << device.ReceivedBytes().constData();
    EXPECT_TRUE(device.ReceivedBytes().startsWith("*GA\r")) << device.ReceivedBytes().constData();
    EXPECT_FALSE(device.ReceivedBytes().contains("T\r"));
    // The controller still works.
    EXPECT_TRUE(Run(ctrl, LULIB_TRANSACTION_READ_ALL));

    // Once disconnected it is dropped, and found again as the same object set up as new.
    lulib_ILuController_SetRunningMode(ctrl, LULIB_RUNNING_MODE_CONTINUOUS);
    // Disconnected, the controller becomes like any other that was not connected, so the next
    // search drops it.
    lulib_ILuController_Disconnect(ctrl);
    EXPECT_TRUE(Find("LU6"));
    found = Controllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), ctrl);
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), "LU6");
    // The running mode set before disconnecting is gone, which shows it was set up as new.
    EXPECT_EQ(lulib_ILuController_GetRunningMode(ctrl), unsigned(LULIB_RUNNING_MODE_OFF));
    EXPECT_FALSE(lulib_ILuController_IsConnected(ctrl));
    // It works as a newly found one.
    ASSERT_TRUE(lulib_ILuController_Connect(ctrl));
    EXPECT_TRUE(Run(ctrl, LULIB_TRANSACTION_READ_ALL));
}

} // namespace

} // namespace lulib::test
