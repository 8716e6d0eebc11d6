// The API object's worker, its blocking calls, events and lookups, driven
// through the internal API with scripted controllers.

#include "CCallbackEventHandler.h"
#include "TimeBound.h"
#include "CLuLibAPI.h"
#include "FakeController.h"
#include "LibraryGlobals.h"
#include "LuLibSDK.h"
#include "RecordingReceiver.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace lulib;

namespace {

// Polls cond for at most timeoutMs.
template <typename Cond>
bool WaitUntil(Cond cond, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // Checks cond first, then sleeps 5 ms between checks, and gives up with false only once more
    // than timeoutMs has passed since the start, so a cond that is already true returns at once.
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Each test gets a fresh API object from Init and stops it in TearDown, so controllers, receivers
// and the timeout never carry over from one test to the next.
class ApiWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLuLibAPI::Init();
        api = CLuLibAPI::Instance();
        ASSERT_NE(api, nullptr);
    }

    // Also runs after a test that has already called Exit itself, as the Exit test does.
    void TearDown() override { CLuLibAPI::Exit(); }

    // The fake goes into the API object's controller list; the Exit test shows such controllers
    // are deleted in the worker when the API stops, so tests never delete them.
    FakeController* AddFake(const QString& model = QStringLiteral("FAKE"))
    {
        FakeController* fake = new FakeController(api, model);
        AddController(api, fake);
        return fake;
    }

    // Kind 3 is the number the C header gives LULIB_EVENT_LOG_MESSAGE; connect and disconnect
    // events are left out.
    QStringList LogTexts(RecordingReceiver& receiver)
    {
        QStringList texts;
        for (const RecordingReceiver::Event& event : receiver.Events()) {
            if (event.kind == 3)
                texts << event.message.text;
        }
        return texts;
    }

    CLuLibAPI* api = nullptr;
};

TEST_F(ApiWorkerTest, EveryRequestCarriesTheOperationTimeoutAsItsBudget)
{
    FakeController* fake = AddFake();
    EXPECT_DOUBLE_EQ(api->GetOperationTimeout(), 10.0);

    struct Case { double timeout; double budget; };
    const Case cases[] = {{10.0, 10.0}, {0.0, 3.0}, {2.5, 2.5}, {0.25, 0.25}};
    for (const Case& c : cases) {
        api->SetOperationTimeout(c.timeout);
        EXPECT_DOUBLE_EQ(api->GetOperationTimeout(), c.timeout);
        fake->IsConnected();
        EXPECT_DOUBLE_EQ(fake->lastMaxWait, c.budget) << "timeout " << c.timeout;
    }
}

TEST_F(ApiWorkerTest, NegativeTimeoutMakesBlockingCallsFailAtOnce)
{
    RecordingReceiver receiver;
    api->RegisterCallback(&receiver);
    FakeController* fake = AddFake();
    // A negative timeout leaves no time for any request.
    api->SetOperationTimeout(-1.0);

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(fake->Connect());
    EXPECT_EQ(fake->connectCalls, 0);
    EXPECT_FALSE(api->FindControllers(CONNECTION_TYPE_SERIAL | CONNECTION_TYPE_ETHERNET, QStringLiteral("*")));

    // With the device marked connected, the transaction and trigger refusals below can only come
    // from the missing time.
    fake->deviceConnected = true;
    EXPECT_FALSE(fake->BeginTransaction(TRANSACTION_READ_ALL));
    EXPECT_EQ(fake->beginCalls, 0);
    EXPECT_FALSE(fake->SendSoftwareTrigger(0));
    EXPECT_EQ(fake->triggerCalls, 0);
    // Refused without waiting.
    EXPECT_WITHIN_BUDGET("the refused calls", timer.elapsed(), 0);

    // Only the refused Connect is checked for a log record: its text names the timeout and it has
    // error priority.
    ASSERT_TRUE(receiver.WaitForEvents(1));
    const RecordingReceiver::Event event = receiver.Events().first();
    EXPECT_EQ(event.message.text, QStringLiteral("Could not connect to device. Operation timeout..."));
    EXPECT_EQ(event.message.priority, quint32(EVENT_PRIORITY_ERROR));
    api->UnregisterCallback(&receiver);
}

TEST_F(ApiWorkerTest, ConnectAndDisconnectReportTheirOutcome)
{
    RecordingReceiver receiver;
    FakeController* fake = AddFake();

    // Without a receiver nothing is kept for later.
    EXPECT_TRUE(fake->Connect());
    api->RegisterCallback(&receiver);
    EXPECT_TRUE(receiver.Events().isEmpty());

    // Already connected: succeeds without a device step.
    EXPECT_TRUE(fake->Connect());
    // One device connect so far: the second Connect found the controller connected and returned
    // true without calling the device.
    EXPECT_EQ(fake->connectCalls, 1);
    // Disconnecting twice logs twice, even though the second time nothing was connected.
    fake->Disconnect();
    fake->Disconnect();
    // The device step now fails, which gives the error-priority "Could not connect" record.
    fake->connectSucceeds = false;
    EXPECT_FALSE(fake->Connect());

    ASSERT_TRUE(receiver.WaitForEvents(4));
    EXPECT_EQ(LogTexts(receiver),
              QStringList({"Connected to device.", "Disconnected from device.", "Disconnected from device.",
                           "Could not connect to device."}));
    // Every record is from this fake, delivered by the API object itself acting as the worker
    // thread, with type 1, code 0, source "LuLibAPI" and a time in whole seconds within 5 s of
    // now.
    const QList<RecordingReceiver::Event> events = receiver.Events();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const RecordingReceiver::Event& event : events) {
        EXPECT_EQ(event.controller, static_cast<ILuController*>(fake));
        EXPECT_EQ(event.thread, static_cast<QThread*>(api));
        EXPECT_EQ(event.message.type, 1u);
        EXPECT_EQ(event.message.code, 0u);
        EXPECT_EQ(event.message.source, QStringLiteral("LuLibAPI"));
        EXPECT_LE(qAbs(event.message.time - now), 5);
    }
    EXPECT_EQ(events[0].message.priority, quint32(EVENT_PRIORITY_INFO));
    EXPECT_EQ(events[3].message.priority, quint32(EVENT_PRIORITY_ERROR));
    api->UnregisterCallback(&receiver);
}

// UnregisterCallback with a receiver that was never registered still returns true, and the
// registered receiver keeps getting events.
TEST_F(ApiWorkerTest, UnregisteringAnotherReceiverKeepsTheRegisteredOne)
{
    RecordingReceiver registered;
    RecordingReceiver other;
    FakeController* fake = AddFake();
    EXPECT_TRUE(api->RegisterCallback(&registered));
    EXPECT_TRUE(api->UnregisterCallback(&other));
    fake->Disconnect();
    EXPECT_TRUE(registered.WaitForEvents(1));
    EXPECT_TRUE(other.Events().isEmpty());
    api->UnregisterCallback(&registered);
}

TEST_F(ApiWorkerTest, TransactionChecksRefuseWithoutAskingTheWorker)
{
    FakeController* fake = AddFake();
    fake->deviceConnected = true;

    // TRANSACTION_RAW is refused before the fake's begin step; with no transaction running, Wait
    // fails and Abort never reaches the fake.
    EXPECT_FALSE(fake->BeginTransaction(TRANSACTION_RAW));  // not among the available types
    EXPECT_EQ(fake->beginCalls, 0);
    EXPECT_FALSE(fake->WaitForTransaction());
    fake->AbortTransaction();
    EXPECT_EQ(fake->abortCalls, 0);

    // The fake would need a million polls to finish, so the transaction is still running for every
    // check below.
    fake->pollsUntilDone = 1000000;  // stays running
    ASSERT_TRUE(fake->BeginTransaction(TRANSACTION_READ_ALL));
    // While a transaction runs, a second Begin and a software trigger are refused without reaching
    // the device.
    EXPECT_FALSE(fake->BeginTransaction(TRANSACTION_READ_ALL));
    EXPECT_FALSE(fake->SendSoftwareTrigger(0));
    EXPECT_EQ(fake->beginCalls, 1);
    EXPECT_EQ(fake->triggerCalls, 0);
    // Abort reaches the device once and clears the transaction, after which the trigger is allowed
    // again.
    fake->AbortTransaction();
    EXPECT_EQ(fake->abortCalls, 1);
    EXPECT_EQ(fake->GetTransaction(), TRANSACTION_NONE);
    EXPECT_TRUE(fake->SendSoftwareTrigger(0));
}

TEST_F(ApiWorkerTest, TheServiceTickAdvancesATransactionThatWaitThenEnds)
{
    FakeController* fake = AddFake();
    fake->deviceConnected = true;
    // The fake reports done on its third poll; the worker's periodic service polls it without any
    // call from the test.
    fake->pollsUntilDone = 3;
    ASSERT_TRUE(fake->BeginTransaction(TRANSACTION_READ_ALL));
    EXPECT_EQ(fake->GetTransaction(), TRANSACTION_READ_ALL);
    ASSERT_TRUE(WaitUntil([&] { return fake->IsTransactionDone(); }));
    EXPECT_EQ(fake->pollCalls, 3);

    // Wait on a done transaction ends it once without polling again, and leaves the controller
    // with no transaction in the idle state.
    EXPECT_TRUE(fake->WaitForTransaction());
    EXPECT_EQ(fake->endCalls, 1);
    EXPECT_EQ(fake->pollCalls, 3);
    EXPECT_EQ(fake->GetTransaction(), TRANSACTION_NONE);
    EXPECT_EQ(fake->GetTransactionState(), TRANSACTION_STATE_IDLE);
    // Idle controllers get their turn once no transaction is set.
    EXPECT_TRUE(WaitUntil([&] { return fake->idleCalls > 0; }));
}

// A negative timeout makes Wait abort the transaction even though it is already done, so the end
// step is never called.
TEST_F(ApiWorkerTest, WaitWithoutTimeLeftAbortsEvenADoneTransaction)
{
    FakeController* fake = AddFake();
    fake->deviceConnected = true;
    ASSERT_TRUE(fake->BeginTransaction(TRANSACTION_READ_ALL));
    ASSERT_TRUE(WaitUntil([&] { return fake->IsTransactionDone(); }));
    api->SetOperationTimeout(-1.0);
    EXPECT_FALSE(fake->WaitForTransaction());
    EXPECT_EQ(fake->endCalls, 0);
    EXPECT_EQ(fake->abortCalls, 1);
    EXPECT_EQ(fake->GetTransaction(), TRANSACTION_NONE);
    EXPECT_EQ(fake->GetTransactionState(), TRANSACTION_STATE_IDLE);
}

TEST_F(ApiWorkerTest, CallsFromInsideACallbackAreRefusedAtOnce)
{
    RecordingReceiver receiver;
    RecordingReceiver other;
    FakeController* fake = AddFake();
    fake->SetConnectedFlag(true);

    // Every field starts at the opposite of the expected outcome, so a callback that never ran
    // cannot pass; elapsedMs stays -1 until the callback has finished.
    struct Inner {
        bool connect = true;
        bool connected = false;
        bool find = true;
        bool begin = true;
        bool registered = false;
        std::atomic<qint64> elapsedMs{-1};
    } inner;
    // Acts only on the "Connected to device." record; callbacks arrive on the worker thread, where
    // blocking calls are refused at once instead of waiting on the worker itself.
    receiver.onEvent = [&](const RecordingReceiver::Event& event) {
        if (event.kind != 3 || event.message.text != QStringLiteral("Connected to device."))
            return;
        QElapsedTimer timer;
        timer.start();
        inner.connect = fake->Connect();
        inner.connected = fake->IsConnected();  // the cached flag
        inner.find = api->FindControllers(CONNECTION_TYPE_SERIAL, QStringLiteral("*"));
        inner.begin = fake->BeginTransaction(TRANSACTION_READ_ALL);
        fake->Disconnect();
        fake->AbortTransaction();
        CLuLibAPI::Exit();  // does nothing on the worker
        CLuLibAPI::Init();  // one API object exists already
        inner.registered = api->RegisterCallback(&other);  // applies directly
        inner.elapsedMs = timer.elapsed();
    };
    api->RegisterCallback(&receiver);

    EXPECT_TRUE(fake->Connect());
    // The callback runs on the worker, so the test waits for it to finish before reading the
    // results.
    ASSERT_TRUE(WaitUntil([&] { return inner.elapsedMs >= 0; }));
    EXPECT_FALSE(inner.connect);
    EXPECT_TRUE(inner.connected);
    EXPECT_FALSE(inner.find);
    EXPECT_FALSE(inner.begin);
    EXPECT_TRUE(inner.registered);
    // The calls from the callback are refused without waiting.
    EXPECT_WITHIN_BUDGET("the calls from the callback", inner.elapsedMs, 0);
    // Still one device connect: the Connect from inside the callback never reached the fake.
    EXPECT_EQ(fake->connectCalls, 1);
    // Exit and Init from inside the callback left the same API object running.
    EXPECT_EQ(CLuLibAPI::Instance(), api);

    // The receiver registered from inside the callback gets the next event.
    fake->Disconnect();
    // Proves that the registration made inside the callback took effect.
    EXPECT_TRUE(other.WaitForEvents(1));
    api->UnregisterCallback(&other);
}

TEST_F(ApiWorkerTest, ExitServesQueuedRequestsAndDeletesControllersInTheWorker)
{
    QThread* destroyedIn = nullptr;
    QThread* retiredDestroyedIn = nullptr;
    FakeController* fake = AddFake();
    FakeController* retired = AddFake(QStringLiteral("RETIRED"));
    // Each fake stores the thread running its destructor into these variables.
    fake->destroyedIn = &destroyedIn;
    retired->destroyedIn = &retiredDestroyedIn;
    // The connect takes 300 ms, so Exit is called while a host thread's request is still being
    // served.
    fake->connectDelayMs = 300;
    // Kept for the checks after Exit, since the API object itself is the worker thread.
    QThread* worker = api;

    // A retired controller leaves the list but stays usable until exit.
    RunInWorker(api, [&] { api->RetireController(retired); });
    EXPECT_EQ(api->GetAllControllers().size(), 1);
    EXPECT_EQ(api->GetAllControllers().first(), static_cast<ILuController*>(fake));
    EXPECT_EQ(retired->GetControllerModel(), QStringLiteral("RETIRED"));

    std::atomic<int> connectResult{-1};
    std::thread host([&] { connectResult = fake->Connect() ? 1 : 0; });
    // Waits until the worker has entered the fake's connect, so the request is in progress when
    // Exit comes.
    ASSERT_TRUE(WaitUntil([&] { return bool(fake->connectEntered); }));
    CLuLibAPI::Exit();
    host.join();

    // Exit let the pending Connect finish and return its result before stopping.
    EXPECT_EQ(connectResult, 1);
    // Both the listed and the retired controller were deleted on the worker thread.
    EXPECT_EQ(destroyedIn, worker);
    EXPECT_EQ(retiredDestroyedIn, worker);
    EXPECT_EQ(CLuLibAPI::Instance(), nullptr);
}

// A registration that no worker takes is no success.
TEST_F(ApiWorkerTest, RegistrationFailsWhenNoWorkerTakesIt)
{
    // Constructed directly and never started, so no worker exists to take the registration.
    CLuLibAPI neverStarted;
    RecordingReceiver receiver;
    EXPECT_FALSE(neverStarted.RegisterCallback(&receiver));
    EXPECT_FALSE(neverStarted.UnregisterCallback(&receiver));
}

// Host threads read the list through the C API while the worker builds and
// drops controllers again and again, as searches do: every array they get
// is one whole state of the list.
TEST_F(ApiWorkerTest, ListReadsStayWholeWhileTheWorkerRebuildsTheList)
{
    const int kRounds = 1000;
    const int kPerRound = 5;
    std::atomic<bool> rebuilding{true};
    std::atomic<int> reads{0};
    std::atomic<int> broken{0};
    // No round ever holds more than kPerRound controllers, so a longer count or a null entry means
    // a read saw the list half-built.
    auto whole = [&](ILuController** list, unsigned int count) {
        if (count > unsigned(kPerRound))
            return false;
        for (unsigned int i = 0; i < count; ++i) {
            if (!list[i])
                return false;
        }
        return true;
    };
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            while (rebuilding) {
                ILuController** list = nullptr;
                unsigned int count = 0;
                lulib_ILuLibAPI_GetAllControllers(api, &list, &count);
                if (!whole(list, count))
                    ++broken;
                lulib_ILuLibAPI_GetControllers(api, LULIB_CONNECTION_TYPE_SERIAL, "", &list, &count);
                if (!whole(list, count))
                    ++broken;
                // The lookup's result is ignored; it only adds a third kind of concurrent read.
                lulib_ILuLibAPI_GetControllerByUnique(api, "nobody");
                ++reads;
            }
        });
    }
    // Rebuilding starts only once the readers are already reading.
    ASSERT_TRUE(WaitUntil([&] { return reads > 0; }));
    // Runs every round on the worker and returns when all rounds are done, after which the readers
    // are stopped.
    RunInWorker(api, [&] {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<FakeController*> added;
            for (int i = 0; i < kPerRound; ++i) {
                added.push_back(new FakeController(api));
                api->AddController(added.back());
            }
            for (FakeController* fake : added)
                api->RetireController(fake);
        }
    });
    rebuilding = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(broken, 0);
}

TEST_F(ApiWorkerTest, ConcurrentCallersEachGetTheirOwnAnswer)
{
    const int threads = 4;
    std::vector<FakeController*> fakes;
    for (int i = 0; i < threads; ++i) {
        fakes.push_back(AddFake());
        // Even-numbered fakes report connected and odd-numbered ones report not connected, so a
        // reply given to the wrong caller is seen as a wrong answer.
        fakes.back()->deviceConnected = (i % 2) == 0;
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i) {
        callers.emplace_back([&, i] {
            RecordingReceiver receiver;
            for (int n = 0; n < 50; ++n) {
                if (fakes[i]->IsConnected() != ((i % 2) == 0))
                    ++wrong;
                // Registration requests from every thread are mixed in with the IsConnected
                // requests on the same worker.
                api->RegisterCallback(&receiver);
                api->UnregisterCallback(&receiver);
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ApiWorkerTest, LookupsFollowTheListOrder)
{
    FakeController* serial = AddFake(QStringLiteral("LU1"));
    FakeController* first = AddFake(QStringLiteral("ENLUX"));
    FakeController* second = AddFake(QStringLiteral("ENLU4"));
    // The two network controllers get Ethernet addresses; the serial fake keeps its default
    // connection, which the "/dev/fake0" case below matches.
    first->SetConnection(CONNECTION_TYPE_ETHERNET, {"10.77.0.5", "255.255.255.0", "DHCP"});
    second->SetConnection(CONNECTION_TYPE_ETHERNET, {"10.77.0.6", "255.255.255.0", "PERSISTENT"});
    serial->SetUniqueAddress(QStringLiteral("LU1-0001"));
    first->SetUniqueAddress(QStringLiteral("00:11:22:33:44:55"));
    second->SetUniqueAddress(QStringLiteral("00:11:22:33:44:66"));

    struct Case { unsigned int type; const char* param; QList<ILuController*> expected; };
    // Results come in the order the controllers were added; type 0 and the unused bit 0x08 match
    // nothing, and a parameter must equal the controller's address.
    const QList<Case> cases = {
        {0, "", {}},
        {CONNECTION_TYPE_NETWORK_MASK, "", {first, second}},
        {CONNECTION_TYPE_SERIAL, "", {serial}},
        {CONNECTION_TYPE_SERIAL | CONNECTION_TYPE_ETHERNET, "", {serial, first, second}},
        {CONNECTION_TYPE_SERIAL, "/dev/fake0", {serial}},
        {CONNECTION_TYPE_ETHERNET, "10.77.0.6", {second}},
        {CONNECTION_TYPE_NETWORK_MASK, "10.77.0.7", {}},
        {0x08, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api->GetControllers(c.type, QString::fromLatin1(c.param)), c.expected)
            << "type " << c.type << " param " << c.param;

    EXPECT_EQ(api->GetControllerByUnique(QStringLiteral("00:11:22:33:44:66")), static_cast<ILuController*>(second));
    EXPECT_EQ(api->GetControllerByUnique(QStringLiteral("00:11:22:33:44:77")), nullptr);
    // CreateDummyController returns null.
    EXPECT_EQ(api->CreateDummyController(QStringLiteral("LU1"), QStringLiteral("x")), nullptr);
}

// --- the C callback adapter ---

struct CEvent
{
    // Holds one C callback's arguments; text and source are copied into strings, with null turned
    // into an empty string.
    ILuLibAPI* api;
    ILuController* controller;
    int event;
    lulib_EventMessage record;
    std::string text;
    std::string source;
};

// The callback appends from the worker thread while the test reads from its own thread, so both go
// through this lock.
QMutex g_cEventsLock;
std::vector<CEvent> g_cEvents;

void RecordCEvent(ILuLibAPI* api, ILuController* controller, int event, const void* data)
{
    // The test relies on data always pointing to a record, even for the disconnect event.
    const lulib_EventMessage* record = static_cast<const lulib_EventMessage*>(data);
    CEvent copy{api, controller, event, *record, record->text ? record->text : "",
                record->source ? record->source : ""};
    QMutexLocker locker(&g_cEventsLock);
    g_cEvents.push_back(copy);
}

size_t CEventCount()
{
    QMutexLocker locker(&g_cEventsLock);
    return g_cEvents.size();
}

TEST_F(ApiWorkerTest, CCallbackGetsLogRecordsAndZeroRecordsForDisconnect)
{
    {
        QMutexLocker locker(&g_cEventsLock);
        // The list is global, so records from earlier tests are cleared first.
        g_cEvents.clear();
    }
    FakeController* fake = AddFake();
    ILuLibAPI* handle = lulib_GetLuLibAPI();
    ASSERT_TRUE(lulib_ILuLibAPI_RegisterCallback(handle, RecordCEvent));

    EXPECT_TRUE(lulib_ILuController_Connect(fake));
    // A lost TCP connection: the log text first, then the disconnect event.
    RunInWorker(api, [&] { fake->OnConnectionStateChange(0); });
    ASSERT_TRUE(WaitUntil([] { return CEventCount() >= 3; }));

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QMutexLocker locker(&g_cEventsLock);
    ASSERT_EQ(g_cEvents.size(), 3u);
    const CEvent& connected = g_cEvents[0];
    EXPECT_EQ(connected.api, handle);
    EXPECT_EQ(connected.controller, static_cast<ILuController*>(fake));
    EXPECT_EQ(connected.event, LULIB_EVENT_LOG_MESSAGE);
    EXPECT_EQ(connected.record.type, 1u);
    EXPECT_LE(qAbs(connected.record.time - now), 5);
    EXPECT_EQ(connected.record.priority, LULIB_EVENT_PRIORITY_INFO);
    EXPECT_EQ(connected.record.code, 0u);
    EXPECT_EQ(connected.text, "Connected to device.");
    EXPECT_EQ(connected.source, "LuLibAPI");

    EXPECT_EQ(g_cEvents[1].event, LULIB_EVENT_LOG_MESSAGE);
    EXPECT_EQ(g_cEvents[1].text, "Connection timeout.");

    const CEvent& lost = g_cEvents[2];
    EXPECT_EQ(lost.event, LULIB_EVENT_DISCONNECT);
    EXPECT_EQ(lost.controller, static_cast<ILuController*>(fake));
    // The disconnect event gets a record with every field zero and both text pointers null.
    EXPECT_EQ(lost.record.type, 0u);
    EXPECT_EQ(lost.record.time, 0);
    EXPECT_EQ(lost.record.priority, 0u);
    EXPECT_EQ(lost.record.code, 0u);
    EXPECT_EQ(lost.record.text, nullptr);
    EXPECT_EQ(lost.record.source, nullptr);
    // Released before unregistering, so a callback still arriving on the worker is not kept
    // waiting on the lock.
    locker.unlock();

    EXPECT_TRUE(lulib_ILuLibAPI_UnregisterCallback(handle, RecordCEvent));
}

// Both flags start at the opposite of the expected result, so a callback that never ran cannot
// pass.
std::atomic<bool> g_innerUnregistered{false};
std::atomic<bool> g_innerBegin{true};

void UnregisterFromInside(ILuLibAPI* api, ILuController* controller, int event, const void*)
{
    // Runs on the worker, where the transaction start is refused; the callback then removes
    // itself.
    g_innerBegin = lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_READ_ALL);
    g_innerUnregistered = lulib_ILuLibAPI_UnregisterCallback(api, UnregisterFromInside);
}

TEST_F(ApiWorkerTest, CCallbackCanUnregisterItselfFromInside)
{
    g_innerUnregistered = false;
    g_innerBegin = true;
    FakeController* fake = AddFake();
    ILuLibAPI* handle = lulib_GetLuLibAPI();
    ASSERT_TRUE(lulib_ILuLibAPI_RegisterCallback(handle, UnregisterFromInside));
    EXPECT_TRUE(lulib_ILuController_Connect(fake));
    ASSERT_TRUE(WaitUntil([] { return bool(g_innerUnregistered); }));
    EXPECT_FALSE(g_innerBegin);
    // Free again for a new registration.
    EXPECT_TRUE(lulib_ILuLibAPI_RegisterCallback(handle, RecordCEvent));
    EXPECT_TRUE(lulib_ILuLibAPI_UnregisterCallback(handle, RecordCEvent));
}

} // namespace
