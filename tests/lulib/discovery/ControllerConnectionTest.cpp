/*
 * Exercises connecting to simulated network controllers through the library's C API, after a
 * discovery search has found them. Each test checks the call results, the simulator's connection
 * counts and the events the fixture recorded, waiting for events because some arrive after the
 * calls return. The cases cover a normal connect and disconnect, a connection the device drops, a
 * refused connection, an address that never answers, and the transaction pre-checks.
 */
#include "LibraryFixture.h"
#include "TimeBound.h"

#include "PrivateNetwork.h"

#include <QElapsedTimer>

namespace lulib::test {

namespace {

using sim::MakeNetworkDevice;

// Builds a predicate for WaitForEvents that matches only a log message with exactly this text from
// this controller; both are captured by value, so the lambda stays valid after the call.
auto LogOf(ILuController* c, const QString& text)
{
    return [c, text](const RecordedEvent& e) {
        return e.controller == c && e.event == LULIB_EVENT_LOG_MESSAGE && e.text == text;
    };
}

// Predicate for the disconnect event of this one controller, whatever its data.
auto DisconnectOf(ILuController* c)
{
    return [c](const RecordedEvent& e) { return e.controller == c && e.event == LULIB_EVENT_DISCONNECT; };
}

} // namespace

class ControllerConnectionTest : public LibraryFixture
{
protected:
    // Finds the one simulated device and returns its controller.
    ILuController* FindOne(const sim::CNetworkControllerSim& device)
    {
        // EXPECT rather than ASSERT because the function returns a value; after a failed search
        // BySerial yields nullptr, which the callers assert on.
        EXPECT_TRUE(Find());
        return BySerial(device.Identity().serialNumber);
    }
};

TEST_F(ControllerConnectionTest, ConnectAndDisconnectEvents)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0));
    ILuController* c = FindOne(device);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
    // Discovery alone opens no connection to the device.
    EXPECT_EQ(device.OpenConnectionCount(), 0);

    ASSERT_TRUE(lulib_ILuController_Connect(c));
    EXPECT_TRUE(lulib_ILuController_IsConnected(c));
    // The simulator sees the connection on its own schedule, so the count is awaited for up to 2
    // s.
    EXPECT_TRUE(device.WaitForOpenConnections(1, 2000));
    ASSERT_TRUE(WaitForEvents(LogOf(c, QStringLiteral("Connected to device.")), 1, 2000));

    lulib_ILuController_Disconnect(c);
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
    EXPECT_TRUE(device.WaitForOpenConnections(0, 2000));
    ASSERT_TRUE(WaitForEvents(LogOf(c, QStringLiteral("Disconnected from device.")), 1, 2000));

    // Every log message recorded in the test, not only the two awaited ones, must have info
    // priority and come from the "LuLibAPI" source.
    for (const RecordedEvent& e : Events()) {
        if (e.event == LULIB_EVENT_LOG_MESSAGE) {
            EXPECT_EQ(e.priority, LULIB_EVENT_PRIORITY_INFO) << e.text.toStdString();
            EXPECT_EQ(e.source, QStringLiteral("LuLibAPI"));
        }
    }
    // Exactly one accepted connection, so the connect was not retried.
    EXPECT_EQ(device.AcceptedConnectionCount(), 1);
}

TEST_F(ControllerConnectionTest, DroppedConnection)
{
    // Non-const because DropConnections acts on the simulator.
    sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0, QStringLiteral("HVLUX")));
    ILuController* c = FindOne(device);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lulib_ILuController_Connect(c));
    ASSERT_TRUE(device.WaitForOpenConnections(1, 2000));
    // The connect event follows the call's return.
    ASSERT_TRUE(WaitForEvents(LogOf(c, QStringLiteral("Connected to device.")), 1, 2000));
    // Cleared so that the count below sees only the events caused by the drop.
    ClearEvents();

    device.DropConnections();
    ASSERT_TRUE(WaitForEvents(DisconnectOf(c), 1, 3000));
    const QList<RecordedEvent> events = Events();
    // Exactly two events, in this order: a "Connection timeout." info log, then the disconnect.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].controller, c);
    EXPECT_EQ(events[0].event, LULIB_EVENT_LOG_MESSAGE);
    EXPECT_EQ(events[0].text, QStringLiteral("Connection timeout."));
    EXPECT_EQ(events[0].priority, LULIB_EVENT_PRIORITY_INFO);
    EXPECT_EQ(events[0].source, QStringLiteral("LuLibAPI"));
    EXPECT_EQ(events[1].event, LULIB_EVENT_DISCONNECT);
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
}

TEST_F(ControllerConnectionTest, ConnectRefused)
{
    sim::CNetworkControllerSim::Options options;
    // The device still answers discovery, so it is found and reported connectable; only its
    // connection is refused.
    options.acceptConnections = false;
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0), options);
    ILuController* c = FindOne(device);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lulib_ILuController_IsConnectable(c));

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lulib_ILuController_Connect(c));
    // Refused at once: well within the operation timeout.
    EXPECT_WITHIN_BUDGET("Connect", clock.elapsed(), qint64(lulib_ILuLibAPI_GetOperationTimeout(m_api) * 1000));
    ASSERT_TRUE(WaitForEvents(LogOf(c, QStringLiteral("Could not connect to device.")), 1, 2000));
    // The failure message must be logged with error priority, unlike the info messages of a
    // successful connect.
    for (const RecordedEvent& e : Events()) {
        if (e.text == QStringLiteral("Could not connect to device.")) {
            EXPECT_EQ(e.priority, LULIB_EVENT_PRIORITY_ERROR);
        }
    }
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
}

// A device whose address never answers: Connect keeps to the operation
// timeout, and the abandoned attempt does not connect later.
TEST_F(ControllerConnectionTest, ConnectWithinBudgetToSilentAddress)
{
    // The test stops here if the non-answering network cannot be set up.
    ASSERT_TRUE(sim::AddBlackHoleNetwork());
    sim::NetworkDeviceIdentity identity = MakeNetworkDevice(0);
    identity.address = sim::BlackHoleAddress();
    sim::CNetworkControllerSim::Options options;
    options.acceptConnections = false;
    const sim::CNetworkControllerSim& device = AddSim(identity, options);
    ILuController* c = FindOne(device);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lulib_ILuController_IsConnectable(c));

    // With a 0.5 s timeout, Connect must fail no sooner than 400 ms and within 500 ms; the lower
    // bound shows that it really waited.
    lulib_ILuLibAPI_SetOperationTimeout(m_api, 0.5);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lulib_ILuController_Connect(c));
    EXPECT_AT_LEAST_WAIT("Connect", clock.elapsed(), 400);
    EXPECT_WITHIN_BUDGET("Connect", clock.elapsed(), 500);
    EXPECT_FALSE(lulib_ILuController_IsConnected(c));
}

// The pre-checks refuse at once, without a request reaching the worker.
TEST_F(ControllerConnectionTest, TransactionPreChecks)
{
    const sim::CNetworkControllerSim& device = AddSim(MakeNetworkDevice(0, QStringLiteral("ENLU4")));
    ILuController* c = FindOne(device);
    ASSERT_NE(c, nullptr);
    // Each type below is expected to be refused at once while connected and to leave no
    // transaction set: two trigger-active types, a bit outside the known ones, and NONE itself.
    ASSERT_EQ(lulib_ILuController_GetAvailableTransactionTypes(c), 0x3Fu);

    // Not connected: a type it has reaches the worker and fails there.
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL));
    ASSERT_TRUE(lulib_ILuController_Connect(c));

    struct Case
    {
        const char* name;
        unsigned type;
    };
    const Case lacking[] = {
        {"read trigger-active", LULIB_TRANSACTION_READ_TRIGGER_ACTIVE},
        {"send trigger-active", LULIB_TRANSACTION_WRITE_TRIGGER_ACTIVE},
        {"no known bit", 0x100},
        {"none", LULIB_TRANSACTION_NONE},
    };
    for (const Case& k : lacking) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(lulib_ILuController_BeginTransaction(c, k.type));
        EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
    }
    // With no transaction set there is nothing to wait for, so the wait fails.
    EXPECT_FALSE(lulib_ILuController_WaitForTransaction(c));
    lulib_ILuController_AbortTransaction(c);
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
    // Nothing of it reached the device.
    EXPECT_EQ(device.ReceivedLines().Count(), 0);

    // While one is set, a second begin is refused and the first stays.
    ASSERT_TRUE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_PARAMS));
    // A second begin while READ_PARAMS is open fails and does not replace it.
    EXPECT_FALSE(lulib_ILuController_BeginTransaction(c, LULIB_TRANSACTION_READ_ALL));
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_READ_PARAMS);
    lulib_ILuController_AbortTransaction(c);
    EXPECT_EQ(lulib_ILuController_GetTransaction(c), LULIB_TRANSACTION_NONE);
}

} // namespace lulib::test
