/*
 * Tests CLuControllerBase behaviour through CTestController: parameter initialization and
 * defaults, transaction bookkeeping and raw buffer handling, and connection state with and without
 * a TCP transport. It also checks whether an address counts as connectable from the host's local
 * subnets. The connectability tests depend on the network setup, so they run only inside the
 * private network namespace and are skipped elsewhere. The last test builds a controller in the
 * API worker thread, closes its peer, and checks the order of reported events before deleting the
 * controller in that same thread.
 */
#include "TestController.h"

#include "../transport/IpCommand.h"
#include "sim/PrivateNetwork.h"
#include "CLuLibAPI.h"
#include "interfaces/ICallbackEvent.h"
#include "transport/CTcpSocket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QThread>

namespace lulib {
namespace {

using test::CTestController;

TEST(ControllerDefaultsTest, InitParamsZeroesRangesThenSetsDefaults)
{
    CTestController controller;
    // The loops below read indices 0 and 1 of the trigger and current-output getters, but only
    // index 0 of the voltage outputs.
    controller.SetIOCounts(2, 1, 2);
    controller.SetRanges(1.0, 3.0);
    // Plants values that differ from the defaults, so InitParams has something to clear.
    controller.m_triggerInputs[1].eventCount = 4;
    controller.m_triggerInputs[1].mode = 0;
    controller.m_triggerInputs[1].active = 0;
    controller.m_currentOutputs[0].triggerIndex = 1;
    controller.m_currentOutputs[0].loadVoltage = 12.0;
    controller.m_voltageOutputs[0].autosense = true;
    controller.m_voltageOutputs[0].optimalVoltage = 24.0;
    controller.InitParams();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(controller.GetTriggerMode(i), TRIGGER_MODE_ENABLED);
        EXPECT_EQ(controller.GetTriggerActive(i), 1u);
        EXPECT_EQ(controller.GetTriggerEventCount(i), 0u);
        // Reads 0 even though SetRanges gave 1 to 3: InitParams discards the ranges as well as the
        // values.
        EXPECT_EQ(controller.GetTriggerOnTime(i)->GetMax(), 0.0);
        EXPECT_EQ(controller.GetTriggerOffTime(i)->GetValue(), 0.0);
        EXPECT_EQ(controller.GetTriggerIndex(i), 0);
        EXPECT_EQ(controller.GetCurrentOutputParams(i)->GetMax(), 0.0);
        EXPECT_EQ(controller.GetLoadVoltageMeasure(i), 0.0);
    }
    EXPECT_FALSE(controller.GetVoltageOutputAutosense(0));
    EXPECT_EQ(controller.GetVoltageOutputOptimal(0), 0.0);
    EXPECT_EQ(controller.GetVoltageOutputParams(0)->GetMin(), 0.0);
}

TEST(ControllerDefaultsTest, DefaultValuesLandOnTheLowerBound)
{
    CTestController controller;
    controller.SetIOCounts(1, 1, 1);
    // With a lower bound of 2e-6, each value must read exactly 2e-6 after SetDefaultValues, not 0
    // and not the upper bound of 1.
    controller.SetRanges(2e-6, 1.0);
    controller.SetDefaultValues();
    EXPECT_EQ(controller.GetTriggerDelayTime(0)->GetValue(), 2e-6);
    EXPECT_EQ(controller.GetCurrentOutputParams(0)->GetValue(), 2e-6);
    EXPECT_EQ(controller.GetVoltageOutputParams(0)->GetValue(), 2e-6);
}

TEST(ControllerDefaultsTest, ResetParamsToDefault)
{
    CTestController controller;
    controller.SetIOCounts(2, 1, 2);
    controller.SetRanges(2e-6, 1.0);
    for (int i = 0; i < 2; ++i) {
        controller.SetTriggerMode(i, TRIGGER_MODE_ENABLED);
        // Active is set to i, giving 0 and 1. The checks after the reset expect these per-index
        // values to survive unchanged.
        controller.SetTriggerActive(i, i);
        controller.GetTriggerDelayTime(i)->SetValue(0.5);
        controller.GetTriggerOnTime(i)->SetValue(0.5);
        controller.GetTriggerOffTime(i)->SetValue(0.5);
        controller.GetCurrentOutputParams(i)->SetValue(0.5);
        controller.SetTriggerIndex(i, 1);
    }
    controller.GetVoltageOutputParams(0)->SetValue(0.5);
    controller.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    // Written straight into the member so the reset can be seen to bring the edge back to
    // positive.
    controller.m_triggerEdge = TRIGGER_EDGE_NEGATIVE;

    controller.ResetParamsToDefault();
    EXPECT_EQ(controller.GetRunningMode(), RUNNING_MODE_OFF);
    EXPECT_EQ(controller.GetTriggerEdge(), TRIGGER_EDGE_POSITIVE);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controller.GetTriggerMode(i), TRIGGER_MODE_DISABLED);
        EXPECT_EQ(controller.GetTriggerActive(i), static_cast<quint32>(i));
        EXPECT_EQ(controller.GetTriggerDelayTime(i)->GetValue(), 2e-6);
        EXPECT_EQ(controller.GetTriggerOnTime(i)->GetValue(), 2e-6);
        EXPECT_EQ(controller.GetTriggerOffTime(i)->GetValue(), 2e-6);
        EXPECT_EQ(controller.GetCurrentOutputParams(i)->GetValue(), 2e-6);
        EXPECT_EQ(controller.GetTriggerIndex(i), 0);
    }
    EXPECT_EQ(controller.GetVoltageOutputParams(0)->GetValue(), 2e-6);
    EXPECT_TRUE(controller.GetVoltageOutputAutosense(0));

    // An edge the family never set stays unset.
    CTestController fresh;
    fresh.ResetParamsToDefault();
    EXPECT_EQ(fresh.GetTriggerEdge(), 0u);
}

TEST(ControllerTransactionTest, BaseTransactionStepsAndRawBuffers)
{
    CTestController controller;
    const char request[] = "UF#1";
    char reply[16] = {};
    const char terminator[] = "\r";
    // The length 4 excludes the trailing NUL of "UF#1", and the terminator length 1 likewise
    // excludes it.
    controller.SetBuffersForRawSend(request, 4, reply, sizeof(reply), terminator, 1);
    // Compares pointers: the controller keeps the caller's buffers, and the abort and end checks
    // below rely on this.
    EXPECT_EQ(controller.m_rawRequest, request);
    EXPECT_EQ(controller.m_rawReply, reply);
    EXPECT_EQ(controller.m_rawReplySize, sizeof(reply));

    EXPECT_TRUE(controller.BeginDeviceTransaction(TRANSACTION_RAW, nullptr, 1.0));
    EXPECT_EQ(controller.GetTransaction(), TRANSACTION_RAW);
    EXPECT_EQ(controller.GetTransactionStep(), 0u);
    // A base poll returns true and advances the step from 0 to 1.
    EXPECT_TRUE(controller.PollDeviceTransaction(nullptr, 1.0));
    EXPECT_EQ(controller.GetTransactionStep(), 1u);
    // The state is set by hand, because the base poll does not mark the transaction done.
    controller.SetTransactionState(TRANSACTION_STATE_DONE);
    EXPECT_TRUE(controller.IsTransactionDone());
    EXPECT_EQ(controller.GetTransactionState(), TRANSACTION_STATE_DONE);

    // An abort forgets the caller's buffers but keeps what was collected.
    controller.m_rawReplyData = "collected";
    controller.AbortDeviceTransaction();
    EXPECT_EQ(controller.GetTransaction(), TRANSACTION_NONE);
    EXPECT_EQ(controller.m_rawRequest, nullptr);
    EXPECT_EQ(controller.m_rawReply, nullptr);
    EXPECT_EQ(controller.m_rawTerminator, nullptr);
    EXPECT_EQ(controller.m_rawReplyData, QByteArray("collected"));

    // The end forgets both.
    controller.SetBuffersForRawSend(request, 4, reply, sizeof(reply), terminator, 1);
    EXPECT_TRUE(controller.BeginDeviceTransaction(TRANSACTION_READ_ALL, nullptr, 1.0));
    EXPECT_TRUE(controller.EndDeviceTransaction(nullptr, 1.0));
    EXPECT_EQ(controller.GetTransaction(), TRANSACTION_NONE);
    EXPECT_EQ(controller.m_rawReply, nullptr);
    // Unlike an abort, an end also empties the collected reply data.
    EXPECT_TRUE(controller.m_rawReplyData.isEmpty());

    // The base idle and connection-parameter steps have nothing to do and report success.
    EXPECT_TRUE(controller.ProcessDeviceIdle(nullptr, 0.05));
    EXPECT_TRUE(controller.ChangeDeviceConnectionParams(nullptr, 1.0));
}

TEST(ControllerTransactionTest, EndDoesNotRunTheFamilyAbort)
{
    // The counting override shows whether EndDeviceTransaction goes through the virtual abort.
    class CCountingController : public CTestController
    {
    public:
        void AbortDeviceTransaction() override
        {
            ++aborts;
            CTestController::AbortDeviceTransaction();
        }
        int aborts = 0;
    } controller;
    ASSERT_TRUE(controller.BeginDeviceTransaction(TRANSACTION_READ_ALL, nullptr, 1.0));
    EXPECT_TRUE(controller.EndDeviceTransaction(nullptr, 1.0));
    EXPECT_EQ(controller.aborts, 0);
    EXPECT_EQ(controller.GetTransaction(), TRANSACTION_NONE);
}

TEST(ControllerConnectionTest, DummyControllerCountsAsConnected)
{
    CTestController controller;
    QElapsedTimer start;
    start.start();
    // Without a transport the controller stays connected, even after DisconnectDevice.
    EXPECT_TRUE(controller.ConnectDevice(&start, 1.0));
    EXPECT_TRUE(controller.IsDeviceConnected(&start, 1.0));
    controller.DisconnectDevice(&start, 1.0);
    EXPECT_TRUE(controller.IsDeviceConnected(&start, 1.0));
}

TEST(ControllerConnectionTest, DeviceOperationsOpenAndCloseTheTransport)
{
    test::EnsureApplication();
    QTcpServer server;
    // Port 0 lets the system choose a free port, which serverPort then returns.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    CTestController controller(nullptr, new CTcpSocket(QHostAddress::LocalHost, server.serverPort()));
    QElapsedTimer start;
    start.start();
    // With a transport, the connected state follows the socket: false before the connect and false
    // again after the disconnect.
    EXPECT_FALSE(controller.IsDeviceConnected(&start, 1.0));
    EXPECT_TRUE(controller.ConnectDevice(&start, 1.0));
    EXPECT_TRUE(controller.IsDeviceConnected(&start, 1.0));
    controller.DisconnectDevice(&start, 1.0);
    EXPECT_FALSE(controller.IsDeviceConnected(&start, 1.0));
}

class ConnectableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected results depend on the addresses configured in the test namespace.
        if (!sim::InPrivateNetwork())
            GTEST_SKIP() << "depends on the local addresses: runs only inside tests/netns-run.sh";
        test::EnsureApplication();
    }

    bool Connectable(quint32 type, const QString& address)
    {
        // Uses a new controller on each call, so the subnet changes made by RunIp take effect in
        // later checks.
        CTestController controller(&m_api);
        controller.SetConnection(type, {address});
        // Checks on every case that the stored answer and a fresh check agree.
        EXPECT_EQ(controller.IsConnectable(), controller.CheckConnectable());
        return controller.IsConnectable();
    }

    CLuLibAPI m_api;
};

TEST_F(ConnectableTest, SerialAndNetworkControllers)
{
    struct Case {
        quint32 type;
        const char* address;
        bool connectable;
    };
    // The namespace has 127.0.0.1/8 and 10.77.0.1/24.
    const Case cases[] = {
        {CONNECTION_TYPE_SERIAL, "not an address", true},
        {0, "10.77.0.30", false},
        {2, "10.77.0.30", false},
        {CONNECTION_TYPE_ETHERNET, "0.0.0.0", false},
        {CONNECTION_TYPE_ETHERNET, "", false},
        {CONNECTION_TYPE_ETHERNET, "10.77.0.30", true},
        {CONNECTION_TYPE_ETHERNET, "127.0.0.5", true},
        {CONNECTION_TYPE_ETHERNET, "10.77.1.30", false},
        {CONNECTION_TYPE_ETHERNET | CONNECTION_TYPE_SERIAL, "10.77.0.30", true},
        {16, "10.77.9.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Connectable(c.type, c.address), c.connectable) << c.type << " " << c.address;
}

TEST_F(ConnectableTest, FollowsTheLocalSubnets)
{
    EXPECT_FALSE(Connectable(CONNECTION_TYPE_ETHERNET, "192.168.1.30"));
    ASSERT_TRUE(test::RunIp({"addr", "add", "192.168.1.10/24", "dev", "lo"}));
    EXPECT_TRUE(Connectable(CONNECTION_TYPE_ETHERNET, "192.168.1.30"));
    EXPECT_FALSE(Connectable(CONNECTION_TYPE_ETHERNET, "192.168.2.30"));
    // Adding a /8 makes any 10.x.y.z address local, here 10.200.1.1.
    ASSERT_TRUE(test::RunIp({"addr", "add", "10.0.0.5/8", "dev", "lo"}));
    EXPECT_TRUE(Connectable(CONNECTION_TYPE_ETHERNET, "10.200.1.1"));
}

// Records what the library reports, from whichever thread it comes.
class CEventRecorder : public ICallbackEvent
{
public:
    void Connect(ILuController*) override {}
    // Called from the worker thread while the test reads from its own thread, hence the lock.
    void Disconnect(ILuController* controller) override
    {
        QMutexLocker locker(&m_lock);
        m_log.append("disconnect");
        m_disconnected = controller;
    }
    void LogEventMessage(ILuController*, EventMessage message) override
    {
        QMutexLocker locker(&m_lock);
        // Formats each message as type|priority|code|source|text, so the test can compare the
        // whole sequence in one list.
        m_log.append(QString("%1|%2|%3|%4|%5").arg(message.type).arg(message.priority).arg(message.code)
                         .arg(message.source, message.text));
    }
    QStringList Log()
    {
        QMutexLocker locker(&m_lock);
        return m_log;
    }
    ILuController* Disconnected()
    {
        QMutexLocker locker(&m_lock);
        return m_disconnected;
    }

private:
    QMutex m_lock;
    QStringList m_log;
    ILuController* m_disconnected = nullptr;
};

TEST(LostConnectionTest, DroppedConnectionReportsTimeoutThenDisconnect)
{
    test::EnsureApplication();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    CLuLibAPI::Init();
    CLuLibAPI* api = CLuLibAPI::Instance();
    ASSERT_NE(api, nullptr);
    CEventRecorder recorder;
    api->RegisterCallback(&recorder);

    // The controller and its transport live in the worker thread, as discovery makes them.
    QObject* worker = new QObject();
    // Moving the helper object into the API thread makes invokeMethod on it run the lambdas in
    // that thread.
    worker->moveToThread(api);
    CTestController* controller = nullptr;
    QMetaObject::invokeMethod(worker, [&] {
        controller = new CTestController(api, new CTcpSocket(QHostAddress::LocalHost, server.serverPort()));
        controller->SetConnection(CONNECTION_TYPE_ETHERNET, {"127.0.0.1", "255.0.0.0", "DHCP"});
    }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(controller->IsConnectable());
    ASSERT_TRUE(controller->Connect());
    ASSERT_TRUE(server.waitForNewConnection(2000));
    // Closing the accepted socket on the server side is what the controller sees as the dropped
    // connection.
    server.nextPendingConnection()->close();

    QElapsedTimer clock;
    clock.start();
    // Polls for up to 3 s for the Disconnect callback, which arrives from the worker thread.
    while (!recorder.Disconnected() && clock.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_EQ(recorder.Disconnected(), controller);
    // The expected order is the connected log, then the timeout log, then the disconnect event.
    EXPECT_EQ(recorder.Log(), QStringList({"1|0|0|LuLibAPI|Connected to device.",
                                           "1|0|0|LuLibAPI|Connection timeout.", "disconnect"}));
    EXPECT_FALSE(controller->IsConnected());

    // The controller is deleted in the worker thread where it was created. The helper object is
    // freed later by that thread's event loop.
    QMetaObject::invokeMethod(worker, [&] {
        delete controller;
        worker->deleteLater();
    }, Qt::BlockingQueuedConnection);
    // The recorder is unregistered before Exit, because it is a stack object that goes away when
    // the test ends.
    api->UnregisterCallback(&recorder);
    CLuLibAPI::Exit();
}

} // namespace
} // namespace lulib
