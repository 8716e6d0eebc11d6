/*
 * Runs discovery searches against simulated network controllers and checks what the library builds
 * from their answers. The checks cover identity, connection parameters, status entries, counts,
 * ranges, running modes and transaction types for each known device class. Further tests feed
 * broken answer texts, repeated answers, model filters and timeouts, and measure the search's
 * fixed waits. The last two tests show that a repeated search keeps a connected controller and an
 * open transaction untouched.
 */
#include "LibraryFixture.h"
#include "TimeBound.h"

#include "PrivateNetwork.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSet>
#include <QStringList>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceIdentity;

// Connection parameter by index as a QString; the tests compare index 0 with the address, 1 with
// the netmask and 2 with the address mode.
QString Param(ILuController* c, int index)
{
    return Text(lulib_ILuController_GetConnectionParam(c, index));
}

// Lists the status entries as "name=value" in the library's order, so they compare directly with
// AnswerCase::status.
QStringList StatusEntries(ILuController* c)
{
    QStringList entries;
    for (int i = 0; i < lulib_ILuController_GetStatusInfoCount(c); ++i) {
        entries << Text(lulib_ILuController_GetStatusInfoName(c, i)) + QLatin1Char('=')
                       + Text(lulib_ILuController_GetStatusInfoValue(c, i));
    }
    return entries;
}

// The identity is what the simulator reports; every later field is what the library is expected to
// show for it.
struct AnswerCase
{
    const char* name;
    NetworkDeviceIdentity identity;
    // What the controller must show.
    const char* model;
    int currents, voltages, triggers;
    double maxCurrent, minVoltage, maxVoltage;
    unsigned runningModes, transactions;
    const char* descriptionFile;
    const char* addressMode;
    QStringList status;
    bool lightheadAutoDetectable;
};

std::vector<AnswerCase> AnswerCases()
{
    std::vector<AnswerCase> cases;

    // This device reports model ENLU2 with firmware 1.3, and the controller is expected to show
    // ENLU2. Its limits come out as 8000 mA → 8.0 A and 12.5 to 48 V. The padded user name is
    // expected trimmed, and the ID check mode appears as a status entry.
    NetworkDeviceIdentity enlux = MakeNetworkDevice(0, QStringLiteral("ENLUX"));
    enlux.model = QStringLiteral("ENLU2");
    enlux.maxContinuousCurrentmA = 5000;
    enlux.maxCurrentmA = 8000;
    enlux.minVoltage = 12.5;
    enlux.maxVoltage = 48;
    enlux.userDefinedName = QStringLiteral("  Line 3 \t");
    enlux.idCheckMode = QStringLiteral("Strict");
    cases.push_back({"ENLUX firmware 1.3", enlux, "ENLU2", 2, 1, 2, 8.0, 12.5, 48.0, 0x5F, 0xFF,
                     "brivona/ENLU2.htm", "PERSISTENT", {QStringLiteral("ID Check Mode=Strict")}, true});

    // Older firmware is expected to give ENLU1 with the 0x1F modes and 0x3F transactions, and DHCP
    // as the address mode.
    NetworkDeviceIdentity old = MakeNetworkDevice(1, QStringLiteral("ENLUX"));
    old.firmwareVersion = QStringLiteral("1.2.9");
    old.dhcp = true;
    cases.push_back({"ENLUX firmware 1.2.9", old, "ENLU1", 2, 1, 2, 5.0, 12.0, 48.0, 0x1F, 0x3F,
                     "brivona/ENLU1.htm", "DHCP", {}, true});

    // A missing firmware version is expected to be handled like the old firmware.
    NetworkDeviceIdentity noVersion = MakeNetworkDevice(2, QStringLiteral("ENLUX"));
    noVersion.firmwareVersion = QString();
    cases.push_back({"ENLUX without firmware version", noVersion, "ENLU1", 2, 1, 2, 5.0, 12.0, 48.0, 0x1F, 0x3F,
                     "brivona/ENLU1.htm", "PERSISTENT", {}, true});

    // A leading space and a letter suffix still give the 0x5F and 0xFF sets, while the model,
    // limits and description file stay those of ENLU1.
    NetworkDeviceIdentity trailingZero = MakeNetworkDevice(3, QStringLiteral("ENLUX"));
    trailingZero.firmwareVersion = QStringLiteral(" 1.30b");
    cases.push_back({"ENLUX firmware 1.30b", trailingZero, "ENLU1", 2, 1, 2, 5.0, 12.0, 48.0, 0x5F, 0xFF,
                     "brivona/ENLU1.htm", "PERSISTENT", {}, true});

    // HVLUX is expected to show HVLU1 with one output of each kind, 100 A, 24 to 300 V, and no
    // lighthead auto-detection.
    NetworkDeviceIdentity hvlux = MakeNetworkDevice(4, QStringLiteral("HVLUX"));
    hvlux.firmwareVersion = QStringLiteral("0.1");
    cases.push_back({"HVLUX any firmware", hvlux, "HVLU1", 1, 1, 1, 100.0, 24.0, 300.0, 0x5F, 0xFF,
                     "brivona/HVLU1.htm", "PERSISTENT", {}, false});

    // An ENLU4 keeps its own model, counts and limits whatever it reports.
    NetworkDeviceIdentity enlu4 = MakeNetworkDevice(5, QStringLiteral("ENLU4"));
    enlu4.model = QStringLiteral("ENLU9");
    enlu4.currentOutputs = 7;
    enlu4.triggerInputs = 2;
    enlu4.maxCurrentmA = 1000;
    enlu4.minVoltage = 5;
    enlu4.firmwareVersion = QStringLiteral("3.0");
    cases.push_back({"ENLU4 fixed values", enlu4, "ENLU4", 4, 1, 4, 8.0, 24.0, 200.0, 0x1F, 0x3F,
                     "brivona/ENLU4.htm", "PERSISTENT", {}, true});
    return cases;
}

} // namespace

class NetworkDiscoveryTest : public LibraryFixture
{
};

TEST_F(NetworkDiscoveryTest, AnswersBecomeControllers)
{
    const std::vector<AnswerCase> cases = AnswerCases();
    // All simulators run before one search, so a single Find must turn every answer into its own
    // controller.
    for (const AnswerCase& c : cases)
        AddSim(c.identity);
    ASSERT_TRUE(Find());
    EXPECT_EQ(Controllers().size(), cases.size());

    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkDeviceIdentity& id = c.identity;
        ILuController* ctrl = BySerial(id.serialNumber);
        ASSERT_NE(ctrl, nullptr);

        QString mac = id.serialNumber;
        // Inserting from the end keeps the earlier positions valid: "0012AB0000A1" becomes
        // "00:12:AB:00:00:A1".
        for (int i = 10; i > 0; i -= 2)
            mac.insert(i, QLatin1Char(':'));
        EXPECT_EQ(Text(lulib_ILuController_GetUniqueAddress(ctrl)), mac);
        EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(ctrl)), QString::fromLatin1(c.model));
        EXPECT_EQ(Text(lulib_ILuController_GetControllerVendor(ctrl)), QStringLiteral("Brivona"));
        EXPECT_EQ(Text(lulib_ILuController_GetFirmwareVersion(ctrl)), id.firmwareVersion);
        EXPECT_EQ(Text(lulib_ILuController_GetHardwareVersion(ctrl)), id.hardwareVersion);
        // Surrounding whitespace of the reported name is expected to be trimmed.
        EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(ctrl)), id.userDefinedName.trimmed());

        EXPECT_EQ(lulib_ILuController_GetConnectionType(ctrl), LULIB_CONNECTION_TYPE_ETHERNET);
        EXPECT_EQ(Param(ctrl, 0), id.address.toString());
        EXPECT_EQ(Param(ctrl, 1), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(Param(ctrl, 2), QString::fromLatin1(c.addressMode));
        EXPECT_TRUE(lulib_ILuController_IsConnectable(ctrl));
        EXPECT_FALSE(lulib_ILuController_IsDummy(ctrl));
        EXPECT_EQ(StatusEntries(ctrl), c.status);

        EXPECT_EQ(lulib_ILuController_GetAvailableRunningModes(ctrl), c.runningModes);
        EXPECT_EQ(lulib_ILuController_GetAvailableTransactionTypes(ctrl), c.transactions);
        EXPECT_EQ(Text(lulib_ILuController_GetDescriptionFileName(ctrl)), QString::fromLatin1(c.descriptionFile));
        EXPECT_EQ(lulib_ILuController_IsLightheadAutoDetectable(ctrl), c.lightheadAutoDetectable);
        // A freshly found controller is expected to be off, with no transaction.
        EXPECT_EQ(lulib_ILuController_GetRunningMode(ctrl), LULIB_RUNNING_MODE_OFF);
        EXPECT_EQ(lulib_ILuController_GetTransaction(ctrl), LULIB_TRANSACTION_NONE);

        ILuPhysOutput* out = lulib_ILuController_GetPhysOutput(ctrl);
        ILuTiming* timing = lulib_ILuController_GetTiming(ctrl);
        ASSERT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(out), c.currents);
        ASSERT_EQ(lulib_ILuPhysOutput_GetVoltageOutputsCount(out), c.voltages);
        ASSERT_EQ(lulib_ILuTiming_GetTriggerInputCount(timing), c.triggers);
        EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(timing), LULIB_TRIGGER_EDGE_POSITIVE);
        // Trigger-active is available exactly when bit 64 of the running modes is set: 0x5F & 64 =
        // 64, but 0x1F & 64 = 0.
        EXPECT_EQ(lulib_ILuTiming_IsTriggerActiveAvailable(timing), (c.runningModes & 64u) != 0);

        // Each current starts at 0 in [0, maxCurrent], while each voltage starts at the lower
        // bound of its range.
        for (int i = 0; i < c.currents; ++i) {
            IRangeValue* current = lulib_ILuPhysOutput_GetCurrentOutputParams(out, i);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMin(current), 0.0);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(current), c.maxCurrent);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(current), 0.0);
        }
        for (int i = 0; i < c.voltages; ++i) {
            IRangeValue* voltage = lulib_ILuPhysOutput_GetVoltageOutputParams(out, i);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMin(voltage), c.minVoltage);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(voltage), c.maxVoltage);
            EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(voltage), c.minVoltage);
        }
        for (int i = 0; i < c.triggers; ++i) {
            EXPECT_EQ(lulib_ILuTiming_GetTriggerMode(timing, i), LULIB_TRIGGER_MODE_ENABLED);
            EXPECT_EQ(lulib_ILuTiming_GetTriggerActive(timing, i), 1u);
            // Each trigger time has its own lower bound (2 µs, 1 µs, 200 µs), shares the 1 s upper
            // bound, and starts at its lower bound.
            const struct { IRangeValue* range; double min; } times[] = {
                {lulib_ILuTiming_GetTriggerDelayTime(timing, i), 2e-6},
                {lulib_ILuTiming_GetTriggerOnTime(timing, i), 1e-6},
                {lulib_ILuTiming_GetTriggerOffTime(timing, i), 200e-6},
            };
            for (const auto& t : times) {
                EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMin(t.range), t.min);
                EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(t.range), 1.0);
                EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetValue(t.range), t.min);
            }
        }
    }
}

// Answers that are not answers, or whose lines are broken, each from a
// device of its own; serial numbers 0012AB0000Ax tell them apart.
TEST_F(NetworkDiscoveryTest, MalformedAnswers)
{
    // The %1 in the template is replaced by the case number, so each answer carries its own serial
    // 0012AB0000A1 to A9.
    const QByteArray vi = "VI#0012AB0000A%1#P#0A4D0040#FFFFFF00";
    auto answer = [&](int n, const QByteArray& body) {
        // Each answer is the VV line, then the VI line, then the case's own body, with CR between
        // the lines.
        return QByteArray("VV#Brivona#ENLUX#1.0#1.3\r") + QByteArray(vi).replace("%1", QByteArray::number(n)) + "\r" + body;
    };
    struct Case
    {
        const char* name;
        QByteArray answer;
        bool created;
    };
    // Only the trailing CR after VN#x separates the first two cases, and only the terminated one
    // is expected to create a controller. A VV line that is not first, or an unknown class token,
    // rejects the whole answer. The other cases create a controller and are checked in detail
    // below.
    const Case cases[] = {
        {"three parts", answer(1, "VN#x"), false},
        {"three parts and a trailing CR", answer(2, "VN#x\r"), true},
        {"mark in the second line only", "VN#x\rVV#Brivona#ENLUX#1.0#1.3\rVI#0012AB0000A3#P#0A4D0040#FFFFFF00\r\r", false},
        {"unknown class token", "VV#Brivona#ENLUY#1.0#1.3\rVI#0012AB0000A4#P#0A4D0040#FFFFFF00\r\r\r", false},
        {"count above 255", answer(5, "VT#ENLU7#256#1#2\rVL#100#200#1#2\r"), true},
        {"negative count", answer(6, "VT#ENLU7#2#-1#2\rVL#100#200#1#2\r"), true},
        {"limits not finite", answer(7, "VT#ENLU7#2#1#2\rVL#nan#inf#-inf#NaN\r"), true},
        {"later line of a tag counts", answer(8, "VT#ENLU7#2#1#2\rVT#ENLU8#3#1#1\rVN#a\rVN#b\r"), true},
        {"short lines ignored", answer(9, "VT#ENLU7#2#1\rVL#100#200#1\rVN\r"), true},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        sim::CNetworkControllerSim::Options options;
        options.discoveryAnswer = cases[i].answer;
        // The simulator's own identity does not matter here; the library takes the serial from the
        // answer's VI line, which is why the lookups below use A1 to A9.
        AddSim(MakeNetworkDevice(40 + i), options);
    }
    ASSERT_TRUE(Find());

    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(BySerial(QStringLiteral("0012AB0000A%1").arg(i + 1)) != nullptr, cases[i].created);
    }
    // Six of the nine cases are marked created.
    EXPECT_EQ(Controllers().size(), 6u);

    // A line with a count outside 0 to 255 is dropped as a whole.
    for (const char* serial : {"0012AB0000A5", "0012AB0000A6"}) {
        ILuController* c = BySerial(QString::fromLatin1(serial));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(c)), QString());
        EXPECT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(lulib_ILuController_GetPhysOutput(c)), 0);
        EXPECT_EQ(lulib_ILuTiming_GetTriggerInputCount(lulib_ILuController_GetTiming(c)), 0);
        // The VI line still counts, so the address is read although the VT line was dropped.
        EXPECT_EQ(Param(c, 0), QStringLiteral("10.77.0.64"));
    }
    // Limits that are not numbers count as 0.
    ILuController* nan = BySerial(QStringLiteral("0012AB0000A7"));
    ASSERT_NE(nan, nullptr);
    ILuPhysOutput* out = lulib_ILuController_GetPhysOutput(nan);
    ASSERT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(out), 2);
    // With NaN and infinite limits, the current maximum and both voltage bounds are expected to be
    // 0.
    EXPECT_EQ(lulib_IRangeValue_GetMax(lulib_ILuPhysOutput_GetCurrentOutputParams(out, 0)), 0.0);
    EXPECT_EQ(lulib_IRangeValue_GetMin(lulib_ILuPhysOutput_GetVoltageOutputParams(out, 0)), 0.0);
    EXPECT_EQ(lulib_IRangeValue_GetMax(lulib_ILuPhysOutput_GetVoltageOutputParams(out, 0)), 0.0);

    ILuController* later = BySerial(QStringLiteral("0012AB0000A8"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(later)), QStringLiteral("ENLU8"));
    EXPECT_EQ(lulib_ILuPhysOutput_GetCurrentOutputsCount(lulib_ILuController_GetPhysOutput(later)), 3);
    // Where a tag repeats, the last line wins: the model comes from the second VT line and the
    // name "b" from the second VN.
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(later)), QStringLiteral("b"));

    ILuController* shortLines = BySerial(QStringLiteral("0012AB0000A9"));
    ASSERT_NE(shortLines, nullptr);
    // Lines with too few fields leave the model and the name empty.
    EXPECT_EQ(Text(lulib_ILuController_GetControllerModel(shortLines)), QString());
    EXPECT_EQ(Text(lulib_ILuController_GetUserDefinedName(shortLines)), QString());
}

TEST_F(NetworkDiscoveryTest, AnswerWithoutAddressLineIsNotConnectable)
{
    sim::CNetworkControllerSim::Options options;
    options.discoveryAnswer = "VV#Brivona#HVLUX#1.0#1.0\rVN#nameless\rVT#HVLU2#1#1#1\r";
    AddSim(MakeNetworkDevice(0), options);
    ASSERT_TRUE(Find());
    ASSERT_EQ(Controllers().size(), 1u);
    ILuController* c = Controllers().front();
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(c)), QString());
    EXPECT_EQ(Text(lulib_ILuController_GetUniqueAddress(c)), QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(Param(c, 0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(Param(c, 2), QStringLiteral("PERSISTENT"));
    EXPECT_FALSE(lulib_ILuController_IsConnectable(c));
    EXPECT_FALSE(lulib_ILuController_Connect(c));
}

// Three broadcasts per search (each leaves once per local address), each
// answered three times: one controller.
TEST_F(NetworkDiscoveryTest, RepeatedAnswersCreateOneController)
{
    int localAddresses = 0;
    // Counts the local non-loopback IPv4 addresses, since each broadcast leaves once from each of
    // them.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            ++localAddresses;
    }
    sim::CNetworkControllerSim::Options options;
    options.answersPerRequest = 3;
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0), options);
    ASSERT_TRUE(Find());
    // Three answers to each of the 3 × localAddresses requests still give one controller, and each
    // request datagram is the bare "Brivona#D".
    EXPECT_EQ(device.DiscoveryRequestCount(), 3 * localAddresses);
    EXPECT_EQ(Controllers().size(), 1u);
    for (const QByteArray& datagram : device.ReceivedDatagrams().Entries())
        EXPECT_EQ(datagram, QByteArray("Brivona#D"));
}

TEST_F(NetworkDiscoveryTest, ModelFilter)
{
    AddSim(MakeNetworkDevice(0, QStringLiteral("ENLUX")));
    AddSim(MakeNetworkDevice(1, QStringLiteral("HVLUX")));
    AddSim(MakeNetworkDevice(2, QStringLiteral("ENLU4")));
    struct Case
    {
        const char* models;
        QSet<QString> found;
    };
    const Case cases[] = {
        {" ENLUX ,\tHVLUX\r\n", {"ENLU1", "HVLU1"}},
        {"\n * \t", {"ENLU1", "HVLU1", "ENLU4"}},
        {"ENLU4,,LU1", {"ENLU4"}},
        {"enlux,Hvlux", {}},
        {"", {}},
        {"ENLUX*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.models);
        ASSERT_TRUE(Find(LULIB_CONNECTION_TYPE_ETHERNET, c.models));
        QSet<QString> found;
        for (ILuController* ctrl : Controllers())
            found.insert(Text(lulib_ILuController_GetControllerModel(ctrl)));
        EXPECT_EQ(found, c.found);
        // Each search replaces the list, so the count equals the expected model set; no model
        // repeats across the three devices.
        EXPECT_EQ(Controllers().size(), size_t(c.found.size()));
    }
}

// The search keeps its fixed waits: three rounds of 10 x 20 ms and 50 ms,
// whatever the operation timeout; without a model nothing is broadcast.
TEST_F(NetworkDiscoveryTest, SearchDuration)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0));
    // The 0.1 s timeout is below the search's fixed waits, yet it is not expected to shorten them.
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.1);
    struct Case
    {
        int mask;
        const char* models;
        int waitsMs;   // its fixed waits
        size_t found;
        bool broadcast;
    };
    const Case cases[] = {
        {LULIB_CONNECTION_TYPE_ETHERNET, "*", 3 * 200 + 50, 1, true},
        {LULIB_CONNECTION_TYPE_NETWORK_MASK, "ENLUX", 3 * 200 + 50, 1, true},
        {LULIB_CONNECTION_TYPE_ETHERNET, "", 50, 0, false},
        {0, "*", 50, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + " " + c.models);
        // The simulator's request count grows across cases, so each case compares against its own
        // starting count.
        const int requestsBefore = device.DiscoveryRequestCount();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(Find(c.mask, c.models));
        const qint64 elapsed = clock.elapsed();
        EXPECT_AT_LEAST_WAIT("FindControllers", elapsed, c.waitsMs - 50);
        EXPECT_WITHIN_BUDGET("FindControllers", elapsed, c.waitsMs);
        EXPECT_EQ(Controllers().size(), c.found);
        EXPECT_EQ(device.DiscoveryRequestCount() > requestsBefore, c.broadcast);
    }
}

TEST_F(NetworkDiscoveryTest, NoTimeLeftRefusesTheSearch)
{
    AddSim(MakeNetworkDevice(0));
    // A negative timeout leaves no time, so the search fails before any request is sent and
    // creates no controllers.
    lulib_ILuLibAPI_SetOperationTimeout(m_api, -1.0);
    EXPECT_FALSE(Find());
    EXPECT_TRUE(Controllers().empty());
    EXPECT_EQ(m_sims.front()->DiscoveryRequestCount(), 0);
}

TEST_F(NetworkDiscoveryTest, SecondSearchKeepsConnectedController)
{
    const sim::CNetworkControllerSim& kept = AddSim(MakeNetworkDevice(0));
    AddSim(MakeNetworkDevice(1));
    ASSERT_TRUE(Find());
    ILuController* connected = BySerial(kept.Identity().serialNumber);
    ILuController* idle = BySerial(m_sims[1]->Identity().serialNumber);
    ASSERT_NE(connected, nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(lulib_ILuController_Connect(connected));

    ASSERT_TRUE(Find());
    const std::vector<ILuController*> after = Controllers();
    ASSERT_EQ(after.size(), 2u);
    // The connected one keeps its place and handle and is not created again;
    // the other one is dropped and comes back as the same object, set up anew.
    EXPECT_EQ(after[0], connected);
    EXPECT_EQ(BySerial(kept.Identity().serialNumber), connected);
    ILuController* renewed = BySerial(m_sims[1]->Identity().serialNumber);
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed, idle);
    EXPECT_TRUE(lulib_ILuController_IsConnected(connected));
    EXPECT_EQ(kept.AcceptedConnectionCount(), 1);
    // The second device was never connected, so its re-creation opened no connection.
    EXPECT_EQ(m_sims[1]->AcceptedConnectionCount(), 0);
    // The handle of the dropped object stays usable.
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(idle)), m_sims[1]->Identity().serialNumber);
}

// A transaction the host has open survives a search untouched.
TEST_F(NetworkDiscoveryTest, SearchKeepsOpenTransaction)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0));
    ASSERT_TRUE(Find());
    ILuController* c = BySerial(device.Identity().serialNumber);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lulib_ILuController_Connect(c));
    ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_STATUS));
    // Waiting for "RT" makes sure the transaction's request reached the device before the search
    // starts.
    ASSERT_TRUE(device.WaitForLine("RT", 2000));
    const int linesBefore = device.ReceivedLines().Count();

    ASSERT_TRUE(Find());
    EXPECT_EQ(Controllers().size(), 1u);
    EXPECT_EQ(BySerial(device.Identity().serialNumber), c);
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_READ_STATUS);
    // The search sends nothing over the open connection, and the transaction stays set until it is
    // aborted.
    EXPECT_EQ(device.ReceivedLines().Count(), linesBefore);
    lulib_ILuController_AbortTransaction(c);
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
}

} // namespace lulib::test
