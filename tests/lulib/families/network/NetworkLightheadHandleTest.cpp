// Lighthead, circuit, range and signature handles stay valid until Exit,
// whatever replaces them: a second definition file or a read that reports
// another lighthead or none. Run under AddressSanitizer, a handle freed too
// early shows as a use after free.
#include "LightheadImage.h"
#include "NetworkFamilyFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceState;

// Serial and parallel LED counts as the raw text written into the file, so zero and negative
// values go in unchanged.
struct LedCounts
{
    const char* serial;
    const char* parallel;
};

// A definition file with one described LED circuit per entry of counts.
QByteArray DefinitionFile(const char* model, const QList<LedCounts>& counts)
{
    // Circuit i is described as the model, then -c, then i. All circuits share one joined channel
    // and the same LED values; only their counts differ.
    QByteArray body = QByteArray("<vendor>Brivona</vendor><model>") + model + "</model>";
    for (int i = 0; i < counts.size(); ++i) {
        body += "<circuit><circuit_index>" + QByteArray::number(i) + "</circuit_index>"
                "<description>" + model + "-c" + QByteArray::number(i) + "</description>"
                "<joined_channel_count>1</joined_channel_count>"
                "<serial_count>" + counts.at(i).serial + "</serial_count>"
                "<parallel_count>" + counts.at(i).parallel + "</parallel_count>"
                "<led_uf>3.2</led_uf><led_rf>0.5</led_rf><led_max_dc_current>0.35</led_max_dc_current>"
                "<led_max_pulse_current>1.5</led_max_pulse_current><led_max_dc_power>1.2</led_max_dc_power>"
                "<led_rc_thermal>0.001</led_rc_thermal><led_max_on_time>0.01</led_max_on_time></circuit>";
    }
    // The circuits are wrapped in an XML declaration and a lulib_did root element; the first test
    // expects a file with another root to be refused.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lulib_did version=\"1.0\">" + body + "</lulib_did>\n";
}

// circuits entries of one LED in series and one in parallel.
QList<LedCounts> OneLedEach(int circuits)
{
    return QList<LedCounts>(circuits, LedCounts{ "1", "1" });
}

struct Range
{
    double min;
    double max;
};

Range RangeOf(IRangeValue* range)
{
    return { lulib_IRangeValue_GetMin(range), lulib_IRangeValue_GetMax(range) };
}

// The five ranges in a fixed order (pulse current, DC current, voltage, on time, off time), so two
// lists compare entry by entry.
QList<Range> CircuitRanges(ILuLightheadCircuit* circuit)
{
    return { RangeOf(lulib_ILuLightheadCircuit_GetPulseCurrentRange(circuit)),
             RangeOf(lulib_ILuLightheadCircuit_GetDCCurrentRange(circuit)),
             RangeOf(lulib_ILuLightheadCircuit_GetVoltageRange(circuit)),
             RangeOf(lulib_ILuLightheadCircuit_GetOnTimeRange(circuit)),
             RangeOf(lulib_ILuLightheadCircuit_GetOffTimeRange(circuit)) };
}

} // namespace

class NetworkLightheadHandleTest : public NetworkFamilyFixture
{
protected:
    QString Write(const QString& name, const QByteArray& content)
    {
        // The file goes in the test's temporary directory. WriteOnly replaces an earlier file of
        // the same name, and QFile closes it at the end of scope, before the path is loaded.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    bool Load(ILuController* c, const QString& path)
    {
        // The UTF-8 temporary lives until the call returns.
        return lulib_ILuController_LoadLightheadDefFromFile(c, path.toUtf8().constData());
    }

    // A high-power controller, which takes its lighthead from files.
    ILuController* FileController()
    {
        // The controller is found but never connected; the tests load files into it as it is.
        const sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
        EXPECT_TRUE(Find());
        return BySerial(device.Identity().serialNumber);
    }

    QTemporaryDir m_dir;
};

TEST_F(NetworkLightheadHandleTest, CircuitsOfAnEarlierFileStayReadable)
{
    ILuController* c = FileController();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, Write("three.did", DefinitionFile("RL-120", OneLedEach(3)))));
    ILuLighthead* lighthead = lulib_ILuController_GetLighthead(c, 0);
    // Handles to the third circuit and its pulse range, plus the range's maximum, are kept to
    // compare after a smaller file replaces them.
    ILuLightheadCircuit* last = lulib_ILuLighthead_GetCircuit(lighthead, 2);
    IRangeValue* pulse = lulib_ILuLightheadCircuit_GetPulseCurrentRange(last);
    ASSERT_NE(pulse, nullptr);
    const double pulseMax = lulib_IRangeValue_GetMax(pulse);

    // Fewer circuits: the third one is no longer listed, but its handles work.
    ASSERT_TRUE(Load(c, Write("one.did", DefinitionFile("RL-60", OneLedEach(1)))));
    // The lighthead handle is the same object and lists one circuit. The third circuit's handle
    // still reports the first file's description and limits.
    EXPECT_EQ(lulib_ILuController_GetLighthead(c, 0), lighthead);
    EXPECT_EQ(lulib_ILuLighthead_GetCircuitCount(lighthead), 1);
    EXPECT_EQ(Text(lulib_ILuLightheadCircuit_GetDescription(last)), QStringLiteral("RL-120-c2"));
    EXPECT_DOUBLE_EQ(lulib_IRangeValue_GetMax(pulse), pulseMax);
    int* channels = nullptr;
    unsigned int channelCount = 0;
    // With one joined channel per circuit, the third circuit joins channel 2, and that list also
    // outlives the reload.
    lulib_ILuLightheadCircuit_GetJoinedChannels(last, &channels, &channelCount);
    ASSERT_EQ(channelCount, 1u);
    EXPECT_EQ(channels[0], 2);

    // A refused file changes nothing.
    ASSERT_FALSE(Load(c, Write("bad.did", "<lulib_params/>")));
    EXPECT_EQ(Text(lulib_ILuLighthead_GetModel(lighthead)), QStringLiteral("RL-60"));

    // Files that come and go reuse what earlier ones left, so loading many does not grow.
    for (int i = 0; i <= 20; ++i)
        ASSERT_TRUE(Load(c, Write("again.did", DefinitionFile("RL-30", OneLedEach(1 + i % 3)))));
    // The 21 loads cycle through 1, 2 and 3 circuits (i % 3 plus one), and the last, i = 20, has
    // 3. Both the lighthead and the third circuit's handle are still the ones taken at the start,
    // so circuits are reused, not added.
    EXPECT_EQ(lulib_ILuController_GetLighthead(c, 0), lighthead);
    EXPECT_EQ(lulib_ILuLighthead_GetCircuit(lighthead, 2), last);
}

TEST_F(NetworkLightheadHandleTest, HandlesOfALightheadThatAReadRemovedStayReadable)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    NetworkDeviceState s = sim::CNetworkProtocolSim::DefaultState(device.Identity());
    // The id's first byte, 0x23, goes to the signature, and GetFamily returns it below.
    MakeLightheadImage(QByteArray::fromHex("2301020304050607"), { 1, 2 }).ApplyTo(s);
    device.SetState(s);
    ILuController* c = ConnectedAndRead(device);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);
    ILuLighthead* lighthead = lulib_ILuController_GetLighthead(c, 0);
    ILuLightheadCircuit* circuit = lulib_ILuLighthead_GetCircuit(lighthead, 1);
    IRangeValue* onTime = lulib_ILuLightheadCircuit_GetOnTimeRange(circuit);
    ::ILuSignatureBase* signature = lulib_ILuController_GetSignature(c, 0);
    ASSERT_NE(onTime, nullptr);
    ASSERT_NE(signature, nullptr);

    // The device reports no lighthead any more.
    s.signatureId.clear();
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    // Both counts drop to zero, yet every handle taken above still answers with the removed
    // lighthead's data.
    EXPECT_EQ(lulib_ILuController_GetLightheadCount(c), 0);
    EXPECT_EQ(lulib_ILuController_GetSignatureCount(c), 0);
    EXPECT_EQ(Text(lulib_ILuLighthead_GetModel(lighthead)), QStringLiteral("LH-2"));
    EXPECT_EQ(Text(lulib_ILuLightheadCircuit_GetDescription(circuit)), QStringLiteral("c1"));
    EXPECT_GE(lulib_IRangeValue_GetMax(onTime), lulib_IRangeValue_GetMin(onTime));
    EXPECT_EQ(lulib_ILuSignature_GetFamily(signature), 0x23);

    // Another lighthead: it is described in the objects the first one left.
    MakeLightheadImage(QByteArray::fromHex("2311121314151617"), { 1 }).ApplyTo(s);
    device.SetState(s);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_READ_ALL));
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);
    // The new lighthead and signature come back in the old handles and show the new id. Circuit 1,
    // which the one-circuit image no longer lists, keeps its description c1.
    EXPECT_EQ(lulib_ILuController_GetLighthead(c, 0), lighthead);
    EXPECT_EQ(lulib_ILuController_GetSignature(c, 0), signature);
    EXPECT_EQ(Text(lulib_ILuLighthead_GetSignatureIdString(lighthead)), QStringLiteral("2311121314151617"));
    EXPECT_EQ(Text(lulib_ILuLightheadCircuit_GetDescription(circuit)), QStringLiteral("c1"));
}

// A count of 0 or less in a file means one LED, as in an EEPROM page: the
// circuit's limits are those of a single LED, finite and in order.
TEST_F(NetworkLightheadHandleTest, LedCountsOfZeroOrLessInAFileCountAsOne)
{
    ILuController* c = FileController();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, Write("single.did", DefinitionFile("RL-1", OneLedEach(1)))));
    // The reference: the ranges of a circuit with one LED in series and one in parallel.
    const QList<Range> single = CircuitRanges(lulib_ILuLighthead_GetCircuit(lulib_ILuController_GetLighthead(c, 0), 0));

    // Each case sets serial, parallel or both to zero or a negative value, and all six overwrite
    // the same file name.
    const LedCounts cases[] = { { "0", "1" }, { "1", "0" }, { "0", "0" }, { "-3", "1" }, { "1", "-2" }, { "-1", "-1" } };
    for (const LedCounts& counts : cases) {
        SCOPED_TRACE(std::string("serial ") + counts.serial + ", parallel " + counts.parallel);
        ASSERT_TRUE(Load(c, Write("counts.did", DefinitionFile("RL-0", { counts }))));
        const QList<Range> ranges = CircuitRanges(lulib_ILuLighthead_GetCircuit(lulib_ILuController_GetLighthead(c, 0), 0));
        ASSERT_EQ(ranges.size(), single.size());
        for (int i = 0; i < ranges.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(std::isfinite(ranges[i].min) && std::isfinite(ranges[i].max));
            EXPECT_LE(ranges[i].min, ranges[i].max);
            EXPECT_DOUBLE_EQ(ranges[i].min, single[i].min);
            EXPECT_DOUBLE_EQ(ranges[i].max, single[i].max);
        }
    }
}

TEST_F(NetworkLightheadHandleTest, DeepLargeOrNonRegularDefinitionFilesChangeNothing)
{
    ILuController* c = FileController();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, Write("good.did", DefinitionFile("RL-120", OneLedEach(3)))));
    ILuLighthead* lighthead = lulib_ILuController_GetLighthead(c, 0);
    const QByteArray good = DefinitionFile("RL-60", OneLedEach(1));
    // Each part goes just before the closing root tag of an otherwise valid file: 100000 nested
    // elements, or a comment of 17 * 1024 * 1024 spaces. Each load must fail and leave the first
    // file's three circuits.
    const QList<QPair<const char*, QByteArray>> hostileParts = {
        {"nested 100000 levels", QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000)},
        {"17 MB", "<!--" + QByteArray(17 * 1024 * 1024, ' ') + "-->"},
    };
    for (const auto& [name, part] : hostileParts) {
        QByteArray hostile = good;
        hostile.insert(hostile.lastIndexOf("</lulib_did>"), part);
        EXPECT_FALSE(Load(c, Write("hostile.did", hostile))) << name;
        EXPECT_EQ(lulib_ILuLighthead_GetCircuitCount(lighthead), 3) << name;
    }
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    // A FIFO with no writer: opening it for reading blocks until a writer appears, so the load
    // must return false within one second without waiting for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Load(c, pipe));
    EXPECT_LT(clock.elapsed(), 1000) << "loading a pipe took " << clock.elapsed() << " ms";
    EXPECT_EQ(lulib_ILuLighthead_GetCircuitCount(lighthead), 3);
}

} // namespace lulib::test
