// The watch of a transaction without a window: the real library against a
// simulated controller inside the test's private network namespace. A read
// ends at a tick, a send goes on with its read-back, a silent device is
// aborted at the time limit, a failed send puts the last read back (and
// says whether it could), a search keeps the reads of the controllers it
// lists again, and a released controller holds no transaction any more.
#include "CTransactionWatch.h"
#include "ClientTestMain.h"
#include "ILuLibAPIInterface.h"
#include "TimeBound.h"

#include "sim/CNetworkProtocolSim.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace lulib;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;
using lulib::test::TimeBoundMs;

namespace {

// The watch's 10 s, shortened to 300 ms: six of its ticks, the first of
// them well inside the limit on a busy machine.
const double kTimeScale = 0.03;
const int kLimitMs = int(CTransactionWatch::kTimeoutMs * kTimeScale);

} // namespace

class ClientTransactionWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readEndsAtATick();
    void sendGoesOnWithItsReadBack();
    void silentDeviceIsAbortedAtTheTimeLimit();
    void failedSendPutsTheLastReadBack_data();
    void failedSendPutsTheLastReadBack();
    void failedSendSaysWhetherTheReadWasKept_data();
    void failedSendSaysWhetherTheReadWasKept();
    void oneTransactionAtATime();
    void releaseEndsTheWatchAndTheTransaction();

private:
    // Begins the transaction with the clock and waits (bounded) for the watch to end.
    bool Run(unsigned int transaction, int timeoutMs);
    // The same at the full time limit until the device has received 'silentAt',
    // which it leaves unanswered; then at the short one. What comes before
    // it is never cut by the short limit.
    bool RunUntilSilent(unsigned int transaction, const QByteArray& silentAt);
    QList<QByteArray> LinesSince(int seen) const;

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    ILuLibAPIValue m_api;
    Controller m_controller;
    std::unique_ptr<CTransactionWatch> m_watch;
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_ended;
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_failed;
    std::unique_ptr<QSignalSpy> m_heartbeats;
};

void ClientTransactionWatchTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    qRegisterMetaType<lulib::ILuController>("lulib::ILuController");
}

void ClientTransactionWatchTest::init()
{
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    QVERIFY(m_device->Start());
    InitLuLibAPI();
    m_api = GetLuLibAPI();
    QVERIFY(m_api.FindControllers(int(LULIB_CONNECTION_TYPE_ETHERNET), "ENLUX"));
    const std::vector<Controller> controllers = m_api.GetAllControllers();
    QCOMPARE(controllers.size(), size_t(1));
    m_controller = controllers.front();
    QVERIFY(m_controller.Connect());

    m_watch = std::make_unique<CTransactionWatch>();
    m_started = std::make_unique<QSignalSpy>(m_watch.get(), &CTransactionWatch::WatchStarted);
    m_ended = std::make_unique<QSignalSpy>(m_watch.get(), &CTransactionWatch::WatchEnded);
    m_finished = std::make_unique<QSignalSpy>(m_watch.get(), &CTransactionWatch::Finished);
    m_failed = std::make_unique<QSignalSpy>(m_watch.get(), &CTransactionWatch::SendFailed);
    m_heartbeats = std::make_unique<QSignalSpy>(m_watch.get(), &CTransactionWatch::Heartbeat);
}

void ClientTransactionWatchTest::cleanup()
{
    m_started.reset();
    m_ended.reset();
    m_finished.reset();
    m_failed.reset();
    m_heartbeats.reset();
    m_watch.reset();
    m_controller = Controller();
    ExitLuLibAPI();
    m_api = ILuLibAPIValue();
    m_device.reset();
}

bool ClientTransactionWatchTest::Run(unsigned int transaction, int timeoutMs)
{
    m_watch->StartClock();
    if (!m_watch->Begin(m_controller, transaction))
        return false;
    return QTest::qWaitFor([this] { return !m_watch->IsWatching(); }, timeoutMs);
}

bool ClientTransactionWatchTest::RunUntilSilent(unsigned int transaction, const QByteArray& silentAt)
{
    const int seen = m_device->ReceivedLines().Count();
    m_watch->SetTimeScale(1.0);
    m_watch->StartClock();
    if (!m_watch->Begin(m_controller, transaction))
        return false;
    if (!QTest::qWaitFor([&] { return LinesSince(seen).contains(silentAt); }, 8000))
        return false;
    m_watch->SetTimeScale(kTimeScale);
    return QTest::qWaitFor([this] { return !m_watch->IsWatching(); }, int(TimeBoundMs(kLimitMs)));
}

QList<QByteArray> ClientTransactionWatchTest::LinesSince(int seen) const
{
    return m_device->ReceivedLines().Entries().mid(seen);
}

void ClientTransactionWatchTest::readEndsAtATick()
{
    const int seen = m_device->ReceivedLines().Entries().size();
    QVERIFY(Run(LULIB_TRANSACTION_READ_ALL, 8000));
    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(m_finished->count(), 1);
    QVERIFY(m_finished->at(0).at(0).value<Controller>() == m_controller);
    QCOMPARE(m_failed->count(), 0);
    QVERIFY(m_watch->Controller().IsNull());
    QCOMPARE(m_controller.GetTransaction(), LULIB_TRANSACTION_NONE);
    QVERIFY(LinesSince(seen).contains("RA"));
    // The heartbeat is the time modulo one second, not a percentage.
    for (const QList<QVariant>& beat : *m_heartbeats)
        QVERIFY(beat.at(0).toInt() >= 0 && beat.at(0).toInt() < 1000);
}

void ClientTransactionWatchTest::sendGoesOnWithItsReadBack()
{
    m_controller.SetRunningMode(LULIB_RUNNING_MODE_CONTINUOUS);
    const int seen = m_device->ReceivedLines().Entries().size();
    QVERIFY(Run(LULIB_TRANSACTION_WRITE_PARAMS, 8000));
    const QList<QByteArray> lines = LinesSince(seen);
    const int store = lines.indexOf("SP");
    QVERIFY2(store >= 0 && lines.indexOf("RA", store) > store, lines.join(' ').constData());
    // One watch for the send and its read-back.
    QCOMPARE(m_started->count(), 1);
    QCOMPARE(m_ended->count(), 1);
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_failed->count(), 0);
    QCOMPARE(m_device->State().modeCode, 2);
    QCOMPARE(m_controller.GetRunningMode(), LULIB_RUNNING_MODE_CONTINUOUS);
}

void ClientTransactionWatchTest::silentDeviceIsAbortedAtTheTimeLimit()
{
    m_watch->SetTimeScale(kTimeScale);
    QCOMPARE(m_watch->Timeout(), kLimitMs);
    m_device->CutNextReply("RA", 1);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Run(LULIB_TRANSACTION_READ_ALL, int(TimeBoundMs(kLimitMs))));
    QVERIFY_AT_LEAST_WAIT("the watched read", clock.elapsed(), kLimitMs);
    QVERIFY_AT_LEAST_WAIT("the watch's clock", m_watch->ElapsedMs(), kLimitMs);
    QVERIFY(m_heartbeats->count() > 0);
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_failed->count(), 0);
    QCOMPARE(m_controller.GetTransaction(), LULIB_TRANSACTION_NONE);
}

void ClientTransactionWatchTest::failedSendPutsTheLastReadBack_data()
{
    QTest::addColumn<QByteArray>("silentAt");   // the request whose reply stops at once
    QTest::newRow("the store") << QByteArray("SP");
    QTest::newRow("the read-back") << QByteArray("RA");
}

void ClientTransactionWatchTest::failedSendPutsTheLastReadBack()
{
    QFETCH(QByteArray, silentAt);
    QVERIFY(Run(LULIB_TRANSACTION_READ_ALL, 8000));   // the read that is kept
    const unsigned int readMode = m_controller.GetRunningMode();
    QVERIFY(readMode != LULIB_RUNNING_MODE_CONTINUOUS);
    m_controller.SetRunningMode(LULIB_RUNNING_MODE_CONTINUOUS);
    m_device->CutNextReply(silentAt, 0);
    m_finished->clear();
    QVERIFY(RunUntilSilent(LULIB_TRANSACTION_WRITE_PARAMS, silentAt));
    QCOMPARE(m_failed->count(), 1);
    QVERIFY(m_failed->at(0).at(0).value<Controller>() == m_controller);
    QCOMPARE(m_failed->at(0).at(1).toBool(), true);
    QCOMPARE(m_finished->count(), 0);
    QCOMPARE(m_controller.GetRunningMode(), readMode);
    QCOMPARE(m_controller.GetTransaction(), LULIB_TRANSACTION_NONE);
}

void ClientTransactionWatchTest::failedSendSaysWhetherTheReadWasKept_data()
{
    QTest::addColumn<bool>("read");           // a read of all completed before the send
    QTest::addColumn<bool>("listedAgain");    // a search in between lists the controller again
    QTest::newRow("read, listed again by a search") << true << true;
    QTest::newRow("read, no longer listed") << true << false;
    QTest::newRow("no read completed") << false << true;
}

void ClientTransactionWatchTest::failedSendSaysWhetherTheReadWasKept()
{
    QFETCH(bool, read);
    QFETCH(bool, listedAgain);
    if (read)
        QVERIFY(Run(LULIB_TRANSACTION_READ_ALL, 8000));
    m_watch->KeepReadsOf(listedAgain ? std::vector<Controller> {m_controller} : std::vector<Controller> {});
    const unsigned int readMode = m_controller.GetRunningMode();
    QVERIFY(readMode != LULIB_RUNNING_MODE_CONTINUOUS);
    m_controller.SetRunningMode(LULIB_RUNNING_MODE_CONTINUOUS);
    m_device->CutNextReply("SP", 0);
    QVERIFY(RunUntilSilent(LULIB_TRANSACTION_WRITE_PARAMS, "SP"));
    QCOMPARE(m_failed->count(), 1);
    const bool restored = read && listedAgain;
    QCOMPARE(m_failed->at(0).at(1).toBool(), restored);
    // Not put back: the controller holds the values the device did not confirm.
    QCOMPARE(m_controller.GetRunningMode(), restored ? readMode : LULIB_RUNNING_MODE_CONTINUOUS);
}

void ClientTransactionWatchTest::oneTransactionAtATime()
{
    m_device->CutNextReply("RA", 1);
    m_watch->SetTimeScale(kTimeScale);
    m_watch->StartClock();
    QVERIFY(m_watch->Begin(m_controller, LULIB_TRANSACTION_READ_ALL));
    QVERIFY(m_watch->IsWatching());
    QVERIFY(!m_watch->Begin(m_controller, LULIB_TRANSACTION_READ_STATUS));
    QCOMPARE(m_started->count(), 1);
    QVERIFY(QTest::qWaitFor([this] { return !m_watch->IsWatching(); }, int(TimeBoundMs(kLimitMs))));
    // A begin the library refuses (not connected) is no watch either.
    m_controller.Disconnect();
    QVERIFY(!m_watch->Begin(m_controller, LULIB_TRANSACTION_READ_ALL));
    QCOMPARE(m_started->count(), 1);
}

void ClientTransactionWatchTest::releaseEndsTheWatchAndTheTransaction()
{
    // Not watched: nothing was cut, nothing ends.
    QVERIFY(!m_watch->Release(m_controller));
    QCOMPARE(m_ended->count(), 0);
    m_device->CutNextReply("SP", 0);
    m_watch->StartClock();
    QVERIFY(m_watch->Begin(m_controller, LULIB_TRANSACTION_WRITE_PARAMS));
    QVERIFY(m_watch->Release(m_controller));
    QCOMPARE(m_ended->count(), 1);
    QVERIFY(!m_watch->IsWatching());
    QCOMPARE(m_controller.GetTransaction(), LULIB_TRANSACTION_NONE);
    // Reported by the owner once the link is down, as the window does.
    m_watch->FailSend(m_controller);
    QCOMPARE(m_failed->count(), 1);
    // The tick has stopped: no late report can follow.
    const QTimer* tick = m_watch->findChild<QTimer*>();
    QVERIFY(tick);
    QVERIFY(!tick->isActive());
    QCoreApplication::processEvents();
    QCOMPARE(m_finished->count(), 0);
    QCOMPARE(m_failed->count(), 1);
}

LULIB_CLIENT_TEST_MAIN(ClientTransactionWatchTest)
#include "ClientTransactionWatchTest.moc"
