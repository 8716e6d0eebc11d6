// Network controllers whose connection goes away, or never comes, at the
// points where the host holds it: idle, with a transaction open, at exit.
#include "NetworkFaultFixture.h"

namespace lulib::faults {

namespace {

auto DisconnectEventOf(ILuController* controller)
{
    return [controller](const HostEvent& e) { return e.controller == controller && e.event == LULIB_EVENT_DISCONNECT; };
}

int CountOf(const QList<HostEvent>& events, ILuController* controller, int event)
{
    int count = 0;
    for (const HostEvent& e : events)
        count += e.controller == controller && e.event == event ? 1 : 0;
    return count;
}

} // namespace

using NetworkConnectionFaultTest = NetworkFaultFixture;

// Each drop is reported once, and the controller connects again after it.
TEST_F(NetworkConnectionFaultTest, RepeatedDropsWhileIdle)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = FindAndConnect(device);
    ASSERT_NE(c, nullptr);
    const int cycles = 5;
    for (int i = 0; i < cycles; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(device.WaitForOpenConnections(1, 2000));
        device.DropConnections();
        ASSERT_TRUE(WaitForEvent(
            [&](const HostEvent&) { return CountOf(Events(), c, LULIB_EVENT_DISCONNECT) == i + 1; }, 3000));
        EXPECT_FALSE(TIMED([&] { return lulib_ILuController_IsConnected(c); }));
        ExpectUsable(c, device);
    }
    EXPECT_EQ(CountOf(Events(), c, LULIB_EVENT_DISCONNECT), cycles);
    EXPECT_TRUE(device.WaitForOpenConnections(1, 2000));
    EXPECT_EQ(device.AcceptedConnectionCount(), cycles + 1);
}

// Wait on a transaction whose connection has gone fails and leaves the
// transaction set; the host aborts it and goes on.
TEST_F(NetworkConnectionFaultTest, DropWithTransactionOpen)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = FindAndConnect(device);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(TIMED([&] { return lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_PARAMS); }));
    device.DropConnections();
    ASSERT_TRUE(WaitForEvent(DisconnectEventOf(c), 3000));

    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_WaitForTransaction(c); }));
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_READ_PARAMS);
    // A second begin is refused while it stays set; a trigger too.
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_FALSE(lulib_ILuController_SendSoftwareTrigger(c, 0));
    ExpectUsable(c, device);
}

// A device that has gone away entirely: the calls fail within their time,
// Disconnect returns, and the controller connects once the device is back.
TEST_F(NetworkConnectionFaultTest, DeviceGoneAndBack)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = FindAndConnect(device);
    ASSERT_NE(c, nullptr);
    device.Stop();
    ASSERT_TRUE(WaitForEvent(DisconnectEventOf(c), 3000));

    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_IsConnected(c); }));
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL); }));
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_SendSoftwareTrigger(c, 0); }));
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_Connect(c); }));
    TIMED([&] {
        lulib_ILuController_Disconnect(c);
        return true;
    });

    ASSERT_TRUE(device.Start());
    ExpectUsable(c, device);
}

// Refused connects leave nothing half open: once the device listens, the
// same controller connects.
TEST_F(NetworkConnectionFaultTest, RefusedThenAccepted)
{
    sim::CNetworkControllerSim::Options refusing;
    refusing.acceptConnections = false;
    CFaultyNetworkSim& closed = AddDevice(0, QStringLiteral("ENLUX"), refusing);
    ILuController* c = Find(closed);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TIMED([&] { return lulib_ILuController_Connect(c); }));
    closed.Stop();

    CFaultyNetworkSim& open = AddDevice(0);
    ExpectUsable(c, open);
    EXPECT_TRUE(open.WaitForOpenConnections(1, 2000));
    EXPECT_EQ(open.AcceptedConnectionCount(), 1);
}

// A device that pours megabytes of noise into an idle connection: nothing
// reads it between transactions, and the next transaction starts clean.
TEST_F(NetworkConnectionFaultTest, UnsolicitedMegabytesWhileIdle)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = FindAndConnect(device);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 3; ++i)
        device.SendToClients(MegabyteNoise());
    EXPECT_TRUE(TIMED([&] { return lulib_ILuController_IsConnected(c); }));
    ExpectUsable(c, device);
    EXPECT_EQ(lulib_ILuController_GetFaultCode(c), 0u);
}

// The library ends promptly with connected controllers whose devices are
// silent, gone, or in the middle of a transaction.
TEST_F(NetworkConnectionFaultTest, ExitWithTroubledControllers)
{
    CFaultyNetworkSim& silent = AddDevice(0);
    CFaultyNetworkSim& gone = AddDevice(1);
    CFaultyNetworkSim& busy = AddDevice(2);
    ILuController* s = Find(silent);
    ILuController* g = Known(gone);
    ILuController* b = Known(busy);
    for (ILuController* c : {s, g, b}) {
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(lulib_ILuController_Connect(c));
    }
    silent.SetFault("+", DeviceFault::Silent);
    busy.SetFault("RP", DeviceFault::Silent);
    ASSERT_TRUE(lulib_ILuController_BeginTransaction(b, LULIB_TRANSACTION_READ_PARAMS));
    gone.Stop();

    // Each troubled controller may use one operation budget to close.
    const qint64 start = NowMs();
    ExitLibrary();
    EXPECT_WITHIN_BUDGET("ExitLibrary", NowMs() - start, 3 * kBudgetMs);
    EXPECT_EQ(lulib_GetLuLibAPI(), nullptr);
}

} // namespace lulib::faults
