/*
 * Tests the controller's parameter API against a simulated network device. It checks how
 * CheckParams limits currents and voltage for each running mode, and how a parameter write holds a
 * current to the attached lighthead circuit's limit. It also checks that parameter files survive a
 * save, reset and load. Broken, missing, unwritable, deeply nested, oversized, pipe and directory
 * paths are all refused and leave the model unchanged. Each test adds a device through the
 * fixture, reaches it by discovery or by connecting, then drives the C API and reads values back
 * through Value().
 */
#include "LightheadImage.h"
#include "NetworkFamilyFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;
using sim::NetworkDeviceState;

} // namespace

// Adds two helpers to the network fixture so tests can reach a discovered controller and its
// per-channel current ranges.
class NetworkParamsApiTest : public NetworkFamilyFixture
{
protected:
    // Find is only EXPECTed, so a failed discovery still falls through to BySerial; callers must
    // ASSERT that the result is not null before using it.
    ILuController* FoundController(const sim::CNetworkProtocolSim& device)
    {
        EXPECT_TRUE(Find());
        return BySerial(device.Identity().serialNumber);
    }

    // Returns the current range of one channel on the controller's physical output. The caller
    // must pass a channel the device has.
    static IRangeValue* Current(ILuController* c, int channel)
    {
        return lulib_ILuPhysOutput_GetCurrentOutputParams(lulib_ILuController_GetPhysOutput(c), channel);
    }
};

TEST_F(NetworkParamsApiTest, CheckHoldsEveryCurrentToTheLimitOfTheRunningMode)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("ENLU4")));
    ILuController* c = FoundController(device);
    ASSERT_NE(c, nullptr);
    // On an "ENLU4" device, a request of 1.0 A on every channel comes back as 0.57 after
    // CheckParams in continuous, external switch and trigger modes, and stays 1.0 in the other
    // four modes.
    const struct { unsigned mode; double expected; } cases[] = {
        { LULIB_RUNNING_MODE_OFF, 1.0 },
        { LULIB_RUNNING_MODE_EXTERNAL_TRIGGER, 1.0 },
        { LULIB_RUNNING_MODE_CONTINUOUS, 0.57 },
        { LULIB_RUNNING_MODE_SOFTWARE_TRIGGER, 1.0 },
        { LULIB_RUNNING_MODE_EXTERNAL_SWITCH, 0.57 },
        { LULIB_RUNNING_MODE_TRIGGER, 0.57 },
        { LULIB_RUNNING_MODE_INTERNAL_TRIGGER, 1.0 },
    };
    // The mode is set first, then every channel is set back to 1.0, so each round starts from the
    // same request. The check then shows only that mode's limit, not a clamp left over from the
    // previous mode.
    for (const auto& k : cases) {
        lulib_ILuController_SetRunningMode(c, k.mode);
        for (int channel = 0; channel < 4; ++channel)
            lulib_IRangeValue_SetValue(Current(c, channel), 1.0);
        lulib_ILuController_CheckParams(c);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_DOUBLE_EQ(Value(Current(c, channel)), k.expected) << k.mode << " channel " << channel;
    }
    // The voltage output is limited independently of the currents: 230 V is held to 200 V by the
    // same CheckParams call.
    IRangeValue* voltage = lulib_ILuPhysOutput_GetVoltageOutputParams(lulib_ILuController_GetPhysOutput(c), 0);
    lulib_IRangeValue_SetValue(voltage, 230.0);
    lulib_ILuController_CheckParams(c);
    EXPECT_DOUBLE_EQ(Value(voltage), 200.0);
}

TEST_F(NetworkParamsApiTest, SendHoldsTheCurrentToTheLightheadsCircuit)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    NetworkDeviceState s = device.State();
    // The lighthead image, with one circuit, is applied to the device state before connecting, so
    // the initial read finds the lighthead.
    const LightheadImage image = MakeLightheadImage(QByteArray::fromHex("2301020304050607"), { 1 });
    image.ApplyTo(s);
    device.SetState(s);
    ILuController* c = ConnectedAndRead(device);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lulib_ILuController_GetLightheadCount(c), 1);

    lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_CONTINUOUS);
    lulib_IRangeValue_SetValue(Current(c, 0), 5.0);
    // Drains earlier traffic so that the lines taken after Run belong only to the parameter write.
    TakeLines(device);
    ASSERT_TRUE(Run(c, LULIB_TRANSACTION_WRITE_PARAMS));
    // The device allows 20 A continuously, the circuit's LEDs 0.3 A.
    EXPECT_TRUE(TakeLines(device).contains("PC#0#300"));
    // The model keeps the clamped value too, not only the line sent to the device: 300 counts at
    // 0.001 A each is 0.3 A.
    EXPECT_DOUBLE_EQ(Value(Current(c, 0)), 0.3);
}

TEST_F(NetworkParamsApiTest, ParameterFileRoundTripAndBadFiles)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = FoundController(device);
    ASSERT_NE(c, nullptr);
    ILuTiming* t = lulib_ILuController_GetTiming(c);
    ILuPhysOutput* o = lulib_ILuController_GetPhysOutput(c);
    // One non-default value is set in each area the file holds: running mode, timing, current,
    // trigger index and voltage.
    lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    lulib_ILuTiming_SetTriggerEdge(t, LULIB_TRIGGER_EDGE_NEGATIVE);
    lulib_IRangeValue_SetValue(lulib_ILuTiming_GetTriggerOnTime(t, 1), 0.00025);
    lulib_IRangeValue_SetValue(Current(c, 1), 0.75);
    lulib_ILuPhysOutput_SetTriggerIndex(o, 1, 0);
    lulib_IRangeValue_SetValue(lulib_ILuPhysOutput_GetVoltageOutputParams(o, 0), 30.0);

    QTemporaryDir dir;
    const QByteArray fileName = dir.filePath(QStringLiteral("set.lulib_par")).toUtf8();
    ASSERT_TRUE(lulib_ILuController_SaveParamsToFile(c, fileName.constData()));
    // The reset between save and load proves that the values checked below came from the file and
    // not from the model.
    lulib_ILuController_ResetParamsToDefault(c);
    ASSERT_TRUE(lulib_ILuController_LoadParamsFromFile(c, fileName.constData()));
    EXPECT_EQ(lulib_ILuController_GetRunningMode(c), LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(t), LULIB_TRIGGER_EDGE_NEGATIVE);
    EXPECT_DOUBLE_EQ(Value(lulib_ILuTiming_GetTriggerOnTime(t, 1)), 0.00025);
    EXPECT_DOUBLE_EQ(Value(Current(c, 1)), 0.75);
    EXPECT_EQ(lulib_ILuPhysOutput_GetTriggerIndex(o, 1), 0);
    EXPECT_DOUBLE_EQ(Value(lulib_ILuPhysOutput_GetVoltageOutputParams(o, 0)), 30.0);

    // A broken file changes nothing, neither does a missing one.
    const QByteArray broken = dir.filePath(QStringLiteral("broken.lulib_par")).toUtf8();
    {
        QFile file(QString::fromUtf8(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The XML is cut off with its elements unclosed. Had it been applied, channel 0 would read
        // 0.1 and the mode would be continuous.
        file.write("<?xml version=\"1.0\"?><lulib_params version=\"1.0\"><running_mode>continuous</running_mode>"
                   "<phys_output><current_output><current>0.1</current>");
    }
    EXPECT_FALSE(lulib_ILuController_LoadParamsFromFile(c, broken.constData()));
    EXPECT_FALSE(lulib_ILuController_LoadParamsFromFile(c, dir.filePath(QStringLiteral("none")).toUtf8().constData()));
    EXPECT_EQ(lulib_ILuController_GetRunningMode(c), LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    // Channel 0 still holds 0.0, its value after the reset, rather than the 0.1 from the broken
    // file.
    EXPECT_DOUBLE_EQ(Value(Current(c, 0)), 0.0);
    EXPECT_DOUBLE_EQ(Value(Current(c, 1)), 0.75);
    // A file that cannot be written leaves the saved one as it was.
    EXPECT_FALSE(lulib_ILuController_SaveParamsToFile(c, dir.path().toUtf8().constData()));
    // The file saved earlier must still load after the failed save.
    EXPECT_TRUE(lulib_ILuController_LoadParamsFromFile(c, fileName.constData()));
}

TEST_F(NetworkParamsApiTest, DeepLargeOrNonRegularParameterFilesChangeNothing)
{
    sim::CNetworkProtocolSim& device = AddDevice(MakeNetworkDevice(0));
    ILuController* c = FoundController(device);
    ASSERT_NE(c, nullptr);
    lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    lulib_IRangeValue_SetValue(Current(c, 1), 0.75);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.lulib_par"));
    ASSERT_TRUE(lulib_ILuController_SaveParamsToFile(c, good.toUtf8().constData()));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A file that would load: another running mode, and what makes it hostile inside the root.
    const QByteArray document = file.readAll().replace("software_trigger", "continuous");
    // Two hostile payloads: 100000 nested elements, and a single 17 MB comment.
    const QList<QPair<const char*, QByteArray>> hostileParts = {
        {"nested 100000 levels", QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000)},
        {"17 MB", "<!--" + QByteArray(17 * 1024 * 1024, ' ') + "-->"},
    };
    for (const auto& [name, part] : hostileParts) {
        QByteArray hostile = document;
        // Each payload is inserted just before the closing root tag, so the rest of the document
        // stays well formed.
        hostile.insert(hostile.lastIndexOf("</lulib_params>"), part);
        const QString path = dir.filePath(QStringLiteral("hostile.lulib_par"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write would test a different file, so the full size is asserted.
        ASSERT_EQ(out.write(hostile), hostile.size());
        out.close();
        EXPECT_FALSE(lulib_ILuController_LoadParamsFromFile(c, path.toUtf8().constData())) << name;
        // The mode staying software trigger shows that nothing from the refused file was applied,
        // not even part of it.
        EXPECT_EQ(lulib_ILuController_GetRunningMode(c), LULIB_RUNNING_MODE_SOFTWARE_TRIGGER) << name;
    }
    // A named pipe nobody writes to is refused at once, a directory too.
    const QByteArray pipe = dir.filePath(QStringLiteral("pipe")).toUtf8();
    // The FIFO has no writer, so a plain blocking open for reading would wait forever; the load
    // must refuse it instead.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lulib_ILuController_LoadParamsFromFile(c, pipe.constData()));
    // Loading must return within one second.
    EXPECT_LT(clock.elapsed(), 1000) << "loading a pipe took " << clock.elapsed() << " ms";
    EXPECT_FALSE(lulib_ILuController_LoadParamsFromFile(c, dir.path().toUtf8().constData()));
    // Neither the pipe nor the directory changed the model.
    EXPECT_DOUBLE_EQ(Value(Current(c, 1)), 0.75);
    // The good file still loads.
    EXPECT_TRUE(lulib_ILuController_LoadParamsFromFile(c, good.toUtf8().constData()));
}

} // namespace lulib::test
