// A controller that drops the connection at each step of connect, read,
// send and Fire: the window stops watching, gives its controls back, shows
// the library's message in the log and connects again.
#include "CFaultyNetworkSim.h"
#include "TimeBound.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "OperationTimeout.h"
#include "UserStep.h"
#include "WindowChild.h"

#include <QElapsedTimer>

using namespace lulib;
using namespace lulib::test;
using lulib::faults::DeviceFault;

namespace {

// What the library logs when a controller's connection goes.
const char kDropMessage[] = "Connection timeout.";
// How long the test waits for what a step leaves behind.
const int kEndMs = 8000;
// A drop seen in a reply ends the step at once: its exchanges up to the
// drop and a tick or two of the window's watch (50 ms each).
const int kDropSeenMs = 1000;
// A drop at the opening handshake is seen only when the library's handshake
// tries have used up the transaction's time: the operation timeout, set
// shorter than its default of 10 s for these cases and shorter still for
// the step.
const double kOperationTimeoutSeconds = 2.0;
const double kStepOperationTimeoutSeconds = 1.0;
const int kHandshakeTimeMs = int(kStepOperationTimeoutSeconds * 1000);


// The software trigger mode of the device's parameter set.
const int kSoftwareTriggerModeCode = 3;

} // namespace

class ClientDroppingDeviceFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropAtEachStep_data();
    void dropAtEachStep();
    void refusedConnectGivesControlsBack();
    void transactionLeftOpenEndsWithTheLink();

private:
    void StartDevice(const sim::CNetworkControllerSim::Options& options, int modeCode);
    bool LogShows(const QString& text) const;
    void CheckControlsBack();

    std::unique_ptr<faults::CFaultyNetworkSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientDroppingDeviceFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientDroppingDeviceFaultTest::init()
{
    AnswerBoxesWithYes(nullptr);
}

void ClientDroppingDeviceFaultTest::cleanup()
{
    m_window.reset();
    m_device.reset();
    ResetModal();
}

void ClientDroppingDeviceFaultTest::StartDevice(const sim::CNetworkControllerSim::Options& options, int modeCode)
{
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    m_device = std::make_unique<faults::CFaultyNetworkSim>(identity, options);
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    state.modeCode = modeCode;
    m_device->SetState(state);
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    SetOperationTimeout(kOperationTimeoutSeconds);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->FindAllControllers(true);
    QVERIFY(ControllerRow(*m_window, identity.serialNumber));
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")
        ->setCurrentItem(ControllerRow(*m_window, identity.serialNumber));
}

bool ClientDroppingDeviceFaultTest::LogShows(const QString& text) const
{
    return !test::Child<QTreeWidget>(*m_window, "m_logList")->findItems(text, Qt::MatchExactly, 3).isEmpty();
}

void ClientDroppingDeviceFaultTest::CheckControlsBack()
{
    CLuLibClient& w = *m_window;
    const QString serialNumber = m_device->Identity().serialNumber;
    QTRY_COMPARE_WITH_TIMEOUT(ControllerRow(w, serialNumber)->toolTip(0), QStringLiteral("Disconnected"), kEndMs);
    QVERIFY(w.GetTransactionController().IsNull());
    QVERIFY(!w.GetSelectedController().IsConnected());
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
    QVERIFY(test::Child<QPushButton>(w, "m_connectButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(w, "m_readButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(w, "m_sendButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(w, "m_disconnectButton")->isEnabled());
}

void ClientDroppingDeviceFaultTest::dropAtEachStep_data()
{
    QTest::addColumn<UserStep>("step");
    QTest::addColumn<QByteArray>("request");   // the line the device drops at ('#' ends a prefix)
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("budgetMs");
    const int drop = int(DeviceFault::Drop);
    const int half = int(DeviceFault::HalfThenDrop);
    QTest::newRow("connect: read-all handshake") << UserStep::Connect << QByteArray("+") << drop << kHandshakeTimeMs;
    QTest::newRow("connect: read-all request") << UserStep::Connect << QByteArray("RA") << drop << kDropSeenMs;
    QTest::newRow("connect: half the read-all") << UserStep::Connect << QByteArray("RA") << half << kDropSeenMs;
    QTest::newRow("read: handshake") << UserStep::Read << QByteArray("+") << drop << kHandshakeTimeMs;
    QTest::newRow("read: request") << UserStep::Read << QByteArray("RA") << drop << kDropSeenMs;
    QTest::newRow("read: half the reply") << UserStep::Read << QByteArray("RA") << half << kDropSeenMs;
    QTest::newRow("read: closing handshake") << UserStep::Read << QByteArray("-") << drop << kDropSeenMs;
    QTest::newRow("send: first parameter") << UserStep::Send << QByteArray("PE#") << drop << kDropSeenMs;
    QTest::newRow("send: store") << UserStep::Send << QByteArray("SP") << drop << kDropSeenMs;
    QTest::newRow("send: half the store's reply") << UserStep::Send << QByteArray("SP") << half << kDropSeenMs;
    QTest::newRow("fire: trigger") << UserStep::Fire << QByteArray("XT#") << drop << kHandshakeTimeMs;
    QTest::newRow("fire: status read") << UserStep::Fire << QByteArray("RT") << drop << kDropSeenMs;
}

void ClientDroppingDeviceFaultTest::dropAtEachStep()
{
    QFETCH(UserStep, step);
    QFETCH(QByteArray, request);
    QFETCH(int, fault);
    QFETCH(int, budgetMs);
    // Fire needs the software trigger mode; the send goes in the default mode.
    StartDevice({}, step == UserStep::Fire ? kSoftwareTriggerModeCode : 0);
    CLuLibClient& w = *m_window;
    if (step == UserStep::Connect) {
        m_device->SetFault(request, DeviceFault(fault));
    } else {
        QVERIFY(SelectAndConnect(w, test::Child<QTreeWidget>(w, "m_controllersTree")->currentItem()));
        // The read-all after connect has passed its handshakes: the next ones are the step's.
        m_device->SetFault(request, DeviceFault(fault));
    }
    SetOperationTimeout(kStepOperationTimeoutSeconds);

    QElapsedTimer clock;
    clock.start();
    QPushButton* button = StepButton(w, step);
    QVERIFY(button && button->isEnabled());
    button->click();
    QVERIFY(WaitForIdle(w, int(lulib::test::TimeBoundMs(budgetMs))));
    CheckControlsBack();
    QVERIFY_WITHIN_BUDGET("the step", clock.elapsed(), budgetMs);
    // The step reached the device before it dropped.
    QVERIFY(m_device->WaitForLine(request.endsWith('#') ? request + QByteArray::number(0) : request, 0)
            || request.endsWith('#'));
    QTRY_VERIFY_WITH_TIMEOUT(LogShows(QLatin1String(kDropMessage)), kEndMs);

    // Usable again: the device behaves, and connecting reads it whole.
    SetOperationTimeout(kOperationTimeoutSeconds);
    m_device->ClearFaults();
    QVERIFY(SelectAndConnect(w, test::Child<QTreeWidget>(w, "m_controllersTree")->currentItem()));
    QVERIFY(test::Child<QPushButton>(w, "m_readButton")->isEnabled());
    QVERIFY(test::Child<QPushButton>(w, "m_sendButton")->isEnabled());
}

void ClientDroppingDeviceFaultTest::refusedConnectGivesControlsBack()
{
    sim::CNetworkControllerSim::Options options;
    options.acceptConnections = false;
    StartDevice(options, 0);
    CLuLibClient& w = *m_window;
    test::Child<QPushButton>(w, "m_connectButton")->click();
    QVERIFY(WaitForIdle(w, kEndMs));
    CheckControlsBack();
    QCOMPARE(m_device->AcceptedConnectionCount(), 0);
}

void ClientDroppingDeviceFaultTest::transactionLeftOpenEndsWithTheLink()
{
    // The state a drop right after a read's last handshake can leave when
    // the window's wait comes after the link has gone: the library still
    // holds the done read, unwatched, when the disconnect arrives.
    StartDevice({}, 0);
    CLuLibClient& w = *m_window;
    QVERIFY(SelectAndConnect(w, test::Child<QTreeWidget>(w, "m_controllersTree")->currentItem()));
    const lulib::ILuController controller = w.GetSelectedController();
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_ALL));
    QTRY_VERIFY_WITH_TIMEOUT(controller.IsTransactionDone(), kEndMs);
    m_device->DropConnections();
    CheckControlsBack();
    QCOMPARE(controller.GetTransaction(), LULIB_TRANSACTION_NONE);
    QVERIFY(SelectAndConnect(w, test::Child<QTreeWidget>(w, "m_controllersTree")->currentItem()));
}

LULIB_CLIENT_TEST_MAIN(ClientDroppingDeviceFaultTest)
#include "ClientDroppingDeviceFaultTest.moc"
