// A send that the device does not complete: it falls silent from the send's
// handshake on, at the store, or at the read-back. The window says so in
// its log (ERROR) and in a message naming the send, and its panels show the
// values of the last completed read, not the ones that never reached the
// device, also after a search that listed the controller again. Where no
// read of it completed, the message says that the panels show the values
// the device did not confirm, and they do. A send that completes shows the
// new values and no failure.
#include "CFaultyNetworkSim.h"
#include "CPhysOutputWidget.h"
#include "CTriggerWidget.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "OperationTimeout.h"

#include "TimeBound.h"
#include "WindowChild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSpinBox>

using namespace lulib;
using namespace lulib::test;
using lulib::faults::DeviceFault;

namespace {

// The window's watch of a transaction, shortened from its 10 s. A send the
// device leaves unfinished ends by it, or, silent at the handshake, by the
// library's operation timeout of its blocking start, shortened from its
// 10 s for the send.
const double kWatchScale = 0.2;
const qint64 kWatchMs = qint64(CLuLibClient::kTransactionTimeoutMs * kWatchScale);
const qint64 kLibraryOperationTimeoutMs = 1000;
const qint64 kSendBudgetMs = kLibraryOperationTimeoutMs + kWatchMs;
const int kEndMs = int(TimeBoundMs(kSendBudgetMs));
const int kNewDelay = 77;
const int kNewCurrent = 1234;

} // namespace

class ClientFailedSendFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendEndsAsTheDeviceLeftIt_data();
    void sendEndsAsTheDeviceLeftIt();
    void failedSendSaysWhatThePanelsShow_data();
    void failedSendSaysWhatThePanelsShow();

private:
    struct ShownMessage
    {
        QMessageBox::Icon icon;
        QString text;
    };

    // The faulty device and the window, shown, with the watch shortened.
    void StartDeviceAndWindow(const sim::NetworkDeviceIdentity& identity);
    int ErrorRowsNaming(const QString& text) const;

    QList<ShownMessage> m_messages;
    std::unique_ptr<faults::CFaultyNetworkSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientFailedSendFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientFailedSendFaultTest::init()
{
    m_messages.clear();
    // The send question is answered Yes; every other box is recorded.
    Modal().messageBox = [this](QWidget*, QMessageBox::Icon icon, const QString&, const QString& text,
                                QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        if (icon != QMessageBox::Question)
            m_messages.append({icon, text});
        return icon == QMessageBox::Question ? QMessageBox::Yes : QMessageBox::Ok;
    };
}

void ClientFailedSendFaultTest::cleanup()
{
    m_window.reset();
    m_device.reset();
    ResetModal();
}

void ClientFailedSendFaultTest::StartDeviceAndWindow(const sim::NetworkDeviceIdentity& identity)
{
    m_device = std::make_unique<faults::CFaultyNetworkSim>(identity);
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    m_window->SetTimeScale(kWatchScale);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

int ClientFailedSendFaultTest::ErrorRowsNaming(const QString& text) const
{
    int rows = 0;
    for (int i = 0; i < test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItem(i);
        if (row->text(1) == QLatin1String("ERROR") && row->text(3).contains(text))
            ++rows;
    }
    return rows;
}

void ClientFailedSendFaultTest::sendEndsAsTheDeviceLeftIt_data()
{
    QTest::addColumn<QByteArray>("request");   // the line the device falls silent at ('#' ends a prefix)
    QTest::addColumn<bool>("stored");          // whether the device holds the new values afterwards
    // The device answers nothing from the send's opening handshake on: nothing reaches it.
    QTest::newRow("silent from the handshake on") << QByteArray("+") << false;
    // It takes the set but never confirms it.
    QTest::newRow("silent at the store") << QByteArray("SP") << true;
    QTest::newRow("silent at the read-back") << QByteArray("RA") << true;
    QTest::newRow("completes") << QByteArray() << true;
}

void ClientFailedSendFaultTest::sendEndsAsTheDeviceLeftIt()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, stored);
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    StartDeviceAndWindow(identity);
    if (QTest::currentTestFailed())
        return;
    CLuLibClient& w = *m_window;
    QVERIFY(FindAndConnect(w, identity.serialNumber));

    QSpinBox* delay = w.GetTriggerWidget()->Rows()[0].delaySpin;
    QSpinBox* current = w.GetPhysOutputWidget()->CurrentRows()[0].currentSpin;
    const int readDelay = delay->value();
    const int readCurrent = current->value();
    QVERIFY(readDelay != kNewDelay && readCurrent != kNewCurrent);
    const sim::NetworkDeviceState before = m_device->State();
    const double libraryDelay = w.GetSelectedController().GetTiming().GetTriggerDelayTime(0).GetValue();
    delay->setValue(kNewDelay);
    current->setValue(kNewCurrent);
    if (!request.isEmpty())
        m_device->SetFault(request, DeviceFault::Silent);

    SetOperationTimeout(kLibraryOperationTimeoutMs / 1000.0);

    QElapsedTimer clock;
    clock.start();
    test::Child<QPushButton>(w, "m_sendButton")->click();
    QVERIFY(WaitForIdle(w, kEndMs));
    QVERIFY_WITHIN_BUDGET("Send and its read-back", clock.elapsed(), kSendBudgetMs);
    SetOperationTimeout(kDefaultOperationTimeoutSeconds);
    QVERIFY(w.GetSelectedController().IsConnected());
    QVERIFY(test::Child<QPushButton>(w, "m_sendButton")->isEnabled());

    const QString connection = identity.address.toString();
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(3);   // the log
    if (request.isEmpty()) {
        QCOMPARE(delay->value(), kNewDelay);
        QCOMPARE(current->value(), kNewCurrent);
        QCOMPARE(m_messages.size(), 0);
        QCOMPARE(ErrorRowsNaming(QStringLiteral("Send")), 0);
    } else {
        // Never shown as done: the panels hold the last completed read.
        QCOMPARE(delay->value(), readDelay);
        QCOMPARE(current->value(), readCurrent);
        // The library holds them too, so a later save or send starts from them.
        QCOMPARE(w.GetSelectedController().GetTiming().GetTriggerDelayTime(0).GetValue(), libraryDelay);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
        QVERIFY2(m_messages[0].text.contains(QLatin1String("Send failed")) && m_messages[0].text.contains(connection),
                 qPrintable(m_messages[0].text));
        QCOMPARE(ErrorRowsNaming(QStringLiteral("Send failed")), 1);
    }
    // What the device holds: the new set only where it was stored.
    const sim::NetworkDeviceState after = m_device->State();
    QCOMPARE(after.triggers[0].delay != before.triggers[0].delay, stored);

    // Usable again: once the device answers, a send goes through.
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(0);
    m_device->ClearFaults();
    m_messages.clear();
    delay->setValue(kNewDelay);
    test::Child<QPushButton>(w, "m_sendButton")->click();
    QVERIFY(WaitForIdle(w, kEndMs));
    QCOMPARE(delay->value(), kNewDelay);
    QCOMPARE(m_messages.size(), 0);
}

void ClientFailedSendFaultTest::failedSendSaysWhatThePanelsShow_data()
{
    QTest::addColumn<bool>("searchAfterConnect");   // Find again with the controller connected
    QTest::addColumn<bool>("connectReadFails");     // the device is silent to reads from the connect on
    QTest::addColumn<bool>("snapshotUnwritable");   // the read completes, its snapshot cannot be written
    QTest::newRow("search between the read and the send") << true << false << false;
    QTest::newRow("the connect's read failed") << false << true << false;
    QTest::newRow("the connect's read failed, then a search") << true << true << false;
    QTest::newRow("the read's snapshot could not be written") << false << false << true;
}

void ClientFailedSendFaultTest::failedSendSaysWhatThePanelsShow()
{
    QFETCH(bool, searchAfterConnect);
    QFETCH(bool, connectReadFails);
    QFETCH(bool, snapshotUnwritable);
    // The window's snapshot folder in a temporary folder of this case's own.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    StartDeviceAndWindow(identity);
    qputenv("TMPDIR", previousTmp);
    if (QTest::currentTestFailed())
        return;
    CLuLibClient& w = *m_window;
    if (connectReadFails)
        m_device->SetFault("RA", DeviceFault::Silent);
    if (snapshotUnwritable) {
        const QStringList folders = QDir(tmp.path()).entryList({QStringLiteral("LuLibClient-*")}, QDir::Dirs);
        QCOMPARE(folders.size(), 1);
        QVERIFY(QDir(tmp.filePath(folders.front())).removeRecursively());
    }
    QVERIFY(FindAndConnect(w, identity.serialNumber));
    if (searchAfterConnect) {
        // The connected controller stays listed, with its handle.
        w.FindAllControllers(true);
        test::Child<QTreeWidget>(w, "m_controllersTree")->setCurrentItem(ControllerRow(w, identity.serialNumber));
        QVERIFY(w.GetSelectedController().IsConnected());
    }

    QSpinBox* delay = w.GetTriggerWidget()->Rows()[0].delaySpin;
    const int shownBefore = delay->value();
    QVERIFY(shownBefore != kNewDelay);
    delay->setValue(kNewDelay);
    // The store is never confirmed (nor, where it fails, the read-back).
    m_device->SetFault("SP", DeviceFault::Silent);
    test::Child<QPushButton>(w, "m_sendButton")->click();
    QVERIFY(WaitForIdle(w, kEndMs));

    QCOMPARE(m_messages.size(), 1);
    const QString& text = m_messages[0].text;
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(3);   // the log
    QCOMPARE(ErrorRowsNaming(QStringLiteral("Send failed")), 1);
    const bool readKept = !connectReadFails && !snapshotUnwritable;
    if (readKept) {
        QCOMPARE(delay->value(), shownBefore);
        QVERIFY2(text.contains(QLatin1String("The panels show the values last read from it.")), qPrintable(text));
    } else {
        // Nothing to put back: the panels keep the new values, and say so.
        QCOMPARE(delay->value(), kNewDelay);
        QVERIFY2(!text.contains(QLatin1String("last read")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("the device did not confirm")), qPrintable(text));
    }
}

LULIB_CLIENT_TEST_MAIN(ClientFailedSendFaultTest)
#include "ClientFailedSendFaultTest.moc"
