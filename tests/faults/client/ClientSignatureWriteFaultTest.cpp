// The signature editor's page write against a controller that drops the
// connection at one page, answers half and drops, or answers noise: the
// write reports failure (its result), the pages the link still carries go
// out, and once the device is mended the dialog writes and reads back.
#include "ClientTestMain.h"
#include "TimeBound.h"
#include "CDidDlg.h"
#include "CModalRecorder.h"
#include "CScopedLibrary.h"

#include "CFaultyNetworkSim.h"
#include "WindowChild.h"

#include "lighthead/CEepromSignature.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QPushButton>

using namespace lulib;
using lulib::faults::DeviceFault;
using lulib::test::CModalRecorder;
using lulib::test::CScopedLibrary;
using Controller = lulib::ILuController;

namespace {

// Sixteen blank pages of a digital lighthead, so the editor has an image
// of the device's own to write back.
void PutBlankLighthead(sim::NetworkDeviceState& state)
{
    CEepromSignature signature;
    signature.SetId(QByteArray::fromHex("2301020304050607"));
    state.signatureId = signature.GetIdQ();
    state.eepromPages.clear();
    for (int page = 0; page < signature.GetPagesCount(); ++page)
        state.eepromPages.append(QByteArray(CEepromSignature::EEPROM_PAGE_SIZE, '\0'));
}

} // namespace

Q_DECLARE_METATYPE(lulib::faults::DeviceFault)

class ClientSignatureWriteFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signatureWriteMetByAFaultFails_data();
    void signatureWriteMetByAFaultFails();
};

void ClientSignatureWriteFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientSignatureWriteFaultTest::signatureWriteMetByAFaultFails_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<DeviceFault>("fault");
    QTest::addColumn<int>("pagesSent");
    // Once the link is gone the library refuses the later pages' transactions.
    QTest::newRow("drop at page 5") << QByteArray("UL#5#") << DeviceFault::Drop << 6;
    QTest::newRow("half, then drop at page 0") << QByteArray("UL#0#") << DeviceFault::HalfThenDrop << 1;
    QTest::newRow("noise at page 7") << QByteArray("UL#7#") << DeviceFault::Garbage << 16;
}

void ClientSignatureWriteFaultTest::signatureWriteMetByAFaultFails()
{
    QFETCH(QByteArray, request);
    QFETCH(DeviceFault, fault);
    QFETCH(int, pagesSent);
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    faults::CFaultyNetworkSim device(identity);
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    PutBlankLighthead(state);
    device.SetState(state);
    QVERIFY(device.Start());
    CScopedLibrary library;
    CModalRecorder modal;
    // A reply that never ends ends with the library's wait, not the page's 10 s.
    library.SetOperationTimeout(1.0);
    const Controller controller = library.Find(LULIB_CONNECTION_TYPE_ETHERNET, sim::SimAddress(0).toString());
    QVERIFY(!controller.IsNull());
    QVERIFY(controller.Connect());
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_LIGHTHEAD));
    QVERIFY(controller.WaitForTransaction());

    CDidDlg dialog;
    dialog.SetController(controller);
    // The page's 10 s, shortened to 1 s for the faulty write: the faulty
    // page, whatever the fault, is given up at this wait.
    const int pageWaitMs = 1000;
    dialog.SetTimeScale(0.1);
    dialog.show();
    QVERIFY(test::Child<QPushButton>(dialog, "m_writeButton")->isEnabled());
    device.SetFault(request, fault);
    const int start = device.ReceivedLines().Count();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!dialog.WriteEEPROM());
    // The faulty page is given up after its wait at most; the sixteen pages'
    // exchanges, quick ones, come beside it.
    QVERIFY_WITHIN_BUDGET("WriteEEPROM", clock.elapsed(), pageWaitMs + 16 * 100);
    QVERIFY(dialog.isEnabled());
    int pages = 0;
    for (const QByteArray& line : device.ReceivedLines().Entries().mid(start))
        pages += line.startsWith("UL#") ? 1 : 0;
    QCOMPARE(pages, pagesSent);

    // The device mended (and the link back where it went): the whole flow,
    // question, write and read-back, succeeds and gives the dialog back. Its
    // pages get 2 s each, far more than the two ticks of the library's
    // worker that each takes.
    dialog.SetTimeScale(0.2);
    device.ClearFaults();
    if (!controller.IsConnected())
        QVERIFY(controller.Connect());
    QVERIFY(dialog.WriteEEPROM());
    const int before = device.ReceivedLines().Count();
    test::Child<QPushButton>(dialog, "m_writeButton")->click();
    QCOMPARE(modal.boxes.size(), 1);
    QVERIFY(dialog.isEnabled());
    QVERIFY(test::Child<QPushButton>(dialog, "m_writeButton")->isEnabled()
            && test::Child<QPushButton>(dialog, "m_readButton")->isEnabled());
    QVERIFY(device.ReceivedLines().Count() > before + 16);
}

LULIB_CLIENT_TEST_MAIN(ClientSignatureWriteFaultTest)
#include "ClientSignatureWriteFaultTest.moc"
