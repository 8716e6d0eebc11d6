// A controller that a search drops (it was not connected) and whose device
// answers a later search comes back as the same object, set up as if it were
// new; until then it refuses device operations. So the objects a host sees
// are bounded by the devices it ever found, however often it searches.
#include "LibraryFixture.h"

#include <QSet>

#include <atomic>
#include <cstdio>
#include <thread>

#include <malloc.h>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;

// The bytes in use on the heap, all threads' arenas together.
double HeapInUse()
{
    return double(mallinfo2().uordblks);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHeap = true;  // the sanitizer's own heap, which mallinfo2 does not see
#else
constexpr bool kSanitizerHeap = false;
#endif

} // namespace

class RediscoveryTest : public LibraryFixture
{
};

TEST_F(RediscoveryTest, ADroppedControllerComesBackAsTheSameObjectSetUpAsNew)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    ASSERT_TRUE(Find());
    ILuController* first = BySerial(device.Identity().serialNumber);
    ASSERT_NE(first, nullptr);
    // What a host may change in the model of a controller it did not connect.
    lulib_ILuController_SetRunningMode(first, LULIB_RUNNING_MODE_CONTINUOUS);
    lulib_ILuTiming_SetTriggerEdge(lulib_ILuController_GetTiming(first), LULIB_TRIGGER_EDGE_NEGATIVE);
    IRangeValue* current = lulib_ILuPhysOutput_GetCurrentOutputParams(lulib_ILuController_GetPhysOutput(first), 0);
    lulib_IRangeValue_SetValue(current, lulib_IRangeValue_GetMax(current));

    ASSERT_TRUE(Find());
    const std::vector<ILuController*> after = Controllers();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], first);
    EXPECT_FALSE(lulib_ILuController_IsConnected(first));
    EXPECT_EQ(lulib_ILuController_GetRunningMode(first), unsigned(LULIB_RUNNING_MODE_OFF));
    EXPECT_EQ(lulib_ILuTiming_GetTriggerEdge(lulib_ILuController_GetTiming(first)), unsigned(LULIB_TRIGGER_EDGE_POSITIVE));
    EXPECT_EQ(lulib_IRangeValue_GetValue(current), 0.0);
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(first)), device.Identity().serialNumber);
    EXPECT_EQ(Text(lulib_ILuController_GetConnectionParam(first, 0)), device.Identity().address.toString());
    // Back in the list, it works as any found controller.
    ASSERT_TRUE(lulib_ILuController_Connect(first));
    EXPECT_TRUE(lulib_ILuController_IsConnected(first));
}

TEST_F(RediscoveryTest, ADroppedControllerRefusesDeviceOperations)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0));
    ASSERT_TRUE(Find());
    ILuController* dropped = BySerial(device.Identity().serialNumber);
    ASSERT_NE(dropped, nullptr);
    // A search for another model drops it and does not bring it back.
    ASSERT_TRUE(Find(LULIB_CONNECTION_TYPE_ETHERNET, "HVLUX"));
    ASSERT_TRUE(Controllers().empty());

    // No service tick would poll it: it is not connected and starts nothing.
    EXPECT_FALSE(lulib_ILuController_Connect(dropped));
    EXPECT_FALSE(lulib_ILuController_IsConnected(dropped));
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(dropped, LULIB_TRANSACTION_READ_ALL));
    EXPECT_FALSE(lulib_ILuController_SendSoftwareTrigger(dropped, 0));
    EXPECT_EQ(device.AcceptedConnectionCount(), 0);
    // Its cached values stay readable.
    EXPECT_EQ(Text(lulib_ILuController_GetSerialNumber(dropped)), device.Identity().serialNumber);

    // Found again, it serves device operations once more.
    ASSERT_TRUE(Find());
    ASSERT_EQ(BySerial(device.Identity().serialNumber), dropped);
    EXPECT_TRUE(lulib_ILuController_Connect(dropped));
}

// The texts a host thread reads from the old handle stay whole while a
// search sets the object up again for the same device.
TEST_F(RediscoveryTest, AHostThreadReadsADroppedControllerWhileASearchBringsItBack)
{
    sim::NetworkDeviceIdentity identity = MakeNetworkDevice(0);
    identity.idCheckMode = QStringLiteral("Strict");
    const sim::CNetworkControllerSim& device = AddSim(identity);
    ASSERT_TRUE(Find());
    ILuController* c = BySerial(identity.serialNumber);
    ASSERT_NE(c, nullptr);
    const QString uniqueAddress = Text(lulib_ILuController_GetUniqueAddress(c));
    const QString address = device.Identity().address.toString();

    std::atomic<bool> searching{ true };
    std::atomic<int> reads{ 0 };
    std::atomic<int> wrong{ 0 };
    std::thread reader([&] {
        while (searching.load()) {
            const bool same = Text(lulib_ILuController_GetSerialNumber(c)) == identity.serialNumber
                              && Text(lulib_ILuController_GetControllerModel(c)) == identity.model
                              && Text(lulib_ILuController_GetUniqueAddress(c)) == uniqueAddress
                              && Text(lulib_ILuController_GetUserDefinedName(c)) == identity.userDefinedName
                              && Text(lulib_ILuController_GetFirmwareVersion(c)) == identity.firmwareVersion
                              && Text(lulib_ILuController_GetConnectionParam(c, 0)) == address
                              && Text(lulib_ILuController_GetStatusInfoValue(c, 0)) == identity.idCheckMode;
            if (!same)
                ++wrong;
            ++reads;
        }
    });
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Find());
    searching = false;
    reader.join();

    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Controllers(), std::vector<ILuController*>{ c });
}

TEST_F(RediscoveryTest, MemoryStaysFlatOverManySearches)
{
    constexpr int kDevices = 20;
    for (int i = 0; i < kDevices; ++i)
        AddSim(MakeNetworkDevice(i, i % 2 ? QStringLiteral("HVLUX") : QStringLiteral("ENLUX")));
    ASSERT_TRUE(Find());
    ASSERT_EQ(Controllers().size(), size_t(kDevices));
    // One more search first, so that what the first ones cached is in the baseline.
    ASSERT_TRUE(Find());
    const double baseline = HeapInUse();

    QSet<ILuController*> seen;
    constexpr int kSearches = 8;
    for (int i = 0; i < kSearches; ++i) {
        ASSERT_TRUE(Find());
        for (ILuController* c : Controllers())
            seen.insert(c);
    }
    EXPECT_EQ(seen.size(), kDevices);
    const double grownPerSearch = (HeapInUse() - baseline) / kSearches;
    std::printf("heap growth per search with %d devices: %.0f bytes\n", kDevices, grownPerSearch);
    // A new object for every answer took about 5 kB per device and search;
    // what stays is the simulators' own log of the broadcasts they received
    // (some 400 bytes per device and search).
    if (!kSanitizerHeap) {
        EXPECT_LT(grownPerSearch, 1250.0 * kDevices);
    }
}

} // namespace lulib::test
