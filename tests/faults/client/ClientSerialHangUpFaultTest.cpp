// A serial controller whose line is hung up at each step of connect, read
// and send. The library notices no hang-up: the window ends the transaction
// at its own time limit (or the library its handshake at the operation
// timeout; the test shortens both for the step), gives its controls back as
// the library reports the controller, shows what the library logged and
// still disconnects.
#include "CFaultySerialLuxSim.h"
#include "TimeBound.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "OperationTimeout.h"
#include "SerialSearch.h"
#include "UserStep.h"
#include "WindowChild.h"

#include <QElapsedTimer>

using namespace lulib;
using namespace lulib::test;
using lulib::faults::DeviceFault;

namespace {

// The window's transaction time limit, shortened from its 10 s for the step:
// no step outlasts it.
const double kTimeScale = 0.1;
const int kTransactionLimitMs = int(CLuLibClient::kTransactionTimeoutMs * kTimeScale);
// The library's operation timeout, shortened alike for the step: a handshake
// on the hung-up line tries until it is used up.
const double kOperationTimeoutSeconds = kTransactionLimitMs / 1000.0;


} // namespace

class ClientSerialHangUpFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serialHangUpAtEachStep_data();
    void serialHangUpAtEachStep();

private:
    std::unique_ptr<faults::CFaultySerialLuxSim> m_serial;
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientSerialHangUpFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientSerialHangUpFaultTest::init()
{
    AnswerBoxesWithYes(nullptr);
}

void ClientSerialHangUpFaultTest::cleanup()
{
    m_window.reset();
    m_ports.reset();
    m_serial.reset();
    ResetModal();
}

void ClientSerialHangUpFaultTest::serialHangUpAtEachStep_data()
{
    QTest::addColumn<UserStep>("step");
    QTest::addColumn<QByteArray>("request");   // "*" is the programming-mode request
    QTest::addColumn<int>("fault");
    const int drop = int(DeviceFault::Drop);
    const int half = int(DeviceFault::HalfThenDrop);
    QTest::newRow("connect: programming mode") << UserStep::Connect << QByteArray("*") << drop;
    QTest::newRow("connect: report") << UserStep::Connect << QByteArray("GA") << drop;
    QTest::newRow("read: report") << UserStep::Read << QByteArray("GA") << drop;
    QTest::newRow("read: half the report") << UserStep::Read << QByteArray("GA") << half;
    QTest::newRow("read: leaving programming mode") << UserStep::Read << QByteArray("PC") << drop;
    QTest::newRow("send: first set command") << UserStep::Send << QByteArray("D#") << drop;
}

void ClientSerialHangUpFaultTest::serialHangUpAtEachStep()
{
    QFETCH(UserStep, step);
    QFETCH(QByteArray, request);
    QFETCH(int, fault);
    m_serial = std::make_unique<faults::CFaultySerialLuxSim>("LU1");
    QVERIFY(m_serial->Start());
    m_ports = std::make_unique<sim::CScopedSerialPortList>(QStringList{m_serial->PortName()});
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    CLuLibClient& w = *m_window;
    QVERIFY(SearchSerialPortsOnly(w));
    w.FindAllControllers(true);
    QCOMPARE(test::Child<QTreeWidget>(w, "m_controllersTree")->topLevelItemCount(), 1);
    QTreeWidgetItem* row = test::Child<QTreeWidget>(w, "m_controllersTree")->topLevelItem(0);
    test::Child<QTreeWidget>(w, "m_controllersTree")->setCurrentItem(row);
    if (step != UserStep::Connect)
        QVERIFY(SelectAndConnect(w, row));
    const lulib::ILuController controller = w.GetSelectedController();
    const int logBefore = w.GetControllerLogs().front().messages.size();
    m_serial->SetFault(request, DeviceFault(fault));
    w.SetTimeScale(kTimeScale);
    SetOperationTimeout(kOperationTimeoutSeconds);

    QElapsedTimer clock;
    clock.start();
    QPushButton* button = StepButton(w, step);
    QVERIFY(button && button->isEnabled());
    button->click();
    QVERIFY(WaitForIdle(w, int(lulib::test::TimeBoundMs(kTransactionLimitMs))));
    QVERIFY_WITHIN_BUDGET("the step", clock.elapsed(), kTransactionLimitMs);
    // The controls follow what the library says of the controller.
    const bool connected = controller.IsConnected();
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
    QCOMPARE(test::Child<QPushButton>(w, "m_connectButton")->isEnabled(), !connected && controller.IsConnectable());
    QCOMPARE(test::Child<QPushButton>(w, "m_readButton")->isEnabled(), connected);
    QCOMPARE(test::Child<QPushButton>(w, "m_disconnectButton")->isEnabled(), connected);
    QCOMPARE(row->toolTip(0), connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
    // A hung-up line gives no event of the library's: what it logged, if anything, is shown.
    const QList<EventMessage>& log = w.GetControllerLogs().front().messages;
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), log.size());
    qInfo("%s: %s after %lld ms, %d new log rows", QTest::currentDataTag(),
          connected ? "still connected" : "disconnected", clock.elapsed(), int(log.size() - logBefore));
    // The window is usable: the line hung up, the device answers no more, and a
    // disconnect still goes through.
    if (connected) {
        test::Child<QPushButton>(w, "m_disconnectButton")->click();
        QVERIFY(!controller.IsConnected());
    }
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
}

LULIB_CLIENT_TEST_MAIN(ClientSerialHangUpFaultTest)
#include "ClientSerialHangUpFaultTest.moc"
