// The firmware updater dialog over the network, opened by the main window
// for an Ethernet controller inside the test's private network namespace:
// the file check and what makes it stale, the refusals that send nothing,
// one full update, and the faults that must end in FAILED, with shortened
// waits (the benchmark times an update at the device's own timing). The simulated controller answers the library on its address,
// the simulated bootloader the updater's datagrams on the same address.
#include "FirmwareDlgTestSupport.h"

#include "CNoFreeUdpPort.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "TTreeWidgetItem.h"
#include "TerminationSignals.h"
#include "TimeBound.h"
#include "UpdateSequenceTimes.h"
#include "WindowManagerClose.h"

#include "CNetworkBootloaderSim.h"
#include "WindowChild.h"
#include "sim/CNetworkProtocolSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTextDocument>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <cstdlib>

#include <memory>

#include <xcb/xcb.h>

using namespace lulib;
using namespace lulib::test;
using Controller = lulib::ILuController;

namespace {

// The X server delivers the events it sends a client in order: a client
// message of the test's own, sent to a window after a close request, comes
// after it. Once the marker has come and the events queued before it are
// processed, whatever the server had sent before has been handled.
class CXcbMarker : public QAbstractNativeEventFilter
{
public:
    // Filtering lasts exactly as long as the object does. Callers build it as a temporary around
    // one SendAndWait.
    CXcbMarker() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~CXcbMarker() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // Sends the marker to the window and waits for it; false when it did
    // not come within the bound or the platform is not X11.
    bool SendAndWait(const QWidget& window)
    {
        // The native interface is null off X11, so the marker cannot be sent there and the call
        // returns false.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return false;
        xcb_connection_t* connection = x11->connection();
        // sizeof name - 1 leaves out the terminating NUL, so the atom's name is just the 17
        // visible characters.
        const char name[] = "LULIB_TEST_MARKER";
        // Passing 0 for only_if_exists creates the atom if it is missing. The reply is awaited at
        // once, so this call blocks on a round trip.
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        // xcb hands out replies allocated with malloc and leaves freeing them to the caller; free
        // on a null reply does nothing.
        std::free(reply);
        if (m_atom == XCB_ATOM_NONE)
            return false;
        // Reset before sending, so a marker from an earlier call cannot satisfy this wait.
        m_seen = false;
        // Zeroed, so the unused data words are defined. Format 32 marks the data as 32-bit values.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window.winId());
        event.type = m_atom;
        // With an empty event mask, the X server delivers the event to the client that created the
        // window, which here is this application. Propagation is off.
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
        // A round trip through the X server and the event queue.
        const int boundMs = int(TimeBoundMs(100));
        if (!QTest::qWaitFor([this] { return m_seen; }, boundMs)) {
            qWarning("The X server's marker did not come within %d ms", boundMs);
            return false;
        }
        // The filter saw the marker while events were being dispatched. One more pass handles
        // whatever Qt had queued before it, such as a close request.
        QCoreApplication::processEvents();
        return true;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        // The high bit of response_type marks events delivered by a SendEvent request, so it is
        // masked off before comparing the type.
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE
            || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_atom)
            return false;
        m_seen = true;
        // Returning true consumes the marker, so Qt never handles a client message it does not
        // know.
        return true;
    }

private:
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    bool m_seen = false;
};

// Builds the header of one bootloader frame: a fixed four-byte prefix, the sequence number as two
// bytes high byte first, and the command byte. For example, Frame(2, 4) ends in 0x00, 0x02, 0x04.
QByteArray Frame(quint16 sequence, quint8 command)
{
    QByteArray frame("\x5A\xA5\x1A\x2B", 4);
    frame.append(char(sequence >> 8)).append(char(sequence & 0xFF)).append(char(command));
    return frame;
}

} // namespace

class FirmwareUpdateDlgUdpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A fresh seam for each test sets the counters to zero and installs the modal hooks before any
    // window exists.
    void init();
    // Torn down in reverse of StartDevice: the window first, then the bootloader and controller
    // simulations, and the seam last, because its destructor resets the modal hooks the window
    // used.
    void cleanup();

    void checkEnablesUploadAndGoesStale();
    void refusedFileSendsNothing();
    void refusalsSendNothing_data();
    void refusalsSendNothing();
    void fullUpdateFlashesBothChunks();
    void faultsEndInFailed_data();
    void faultsEndInFailed();
    void userInputWaitsForTheEnd();
    void refusedSocketIsNamed();
    void closeDuringAnUpload_data();
    void closeDuringAnUpload();

private:
    // The controller's simulators, the window, and the controller connected.
    void StartDevice(const sim::BootloaderSimFaults& faults = {}, bool inBootloader = false, int modeCode = 0,
                     bool dhcp = false);
    Controller ConnectedController();
    // Opens the updater through the window; the driver runs while it is open.
    void RunUpdater(const std::function<void(CFirmwareUpdateDlg&)>& driver);

    QTemporaryDir m_dir;
    std::unique_ptr<sim::CNetworkProtocolSim> m_controllerSim;
    std::unique_ptr<sim::CNetworkBootloaderSim> m_bootloader;
    std::unique_ptr<CUpdaterSeam> m_seam;
    std::unique_ptr<CLuLibClient> m_window;
};

void FirmwareUpdateDlgUdpTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
}

void FirmwareUpdateDlgUdpTest::init()
{
    m_seam = std::make_unique<CUpdaterSeam>();
}

void FirmwareUpdateDlgUdpTest::cleanup()
{
    m_window.reset();
    m_bootloader.reset();
    m_controllerSim.reset();
    m_seam.reset();
}

// The controller simulation starts first so it can answer the library's search. The bootloader
// simulation joins the same address afterwards. The window is opened last and searches at once.
void FirmwareUpdateDlgUdpTest::StartDevice(const sim::BootloaderSimFaults& faults, bool inBootloader, int modeCode,
                                           bool dhcp)
{
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.serialNumber = kUpdatedControllerSerial;
    identity.dhcp = dhcp;
    m_controllerSim = std::make_unique<sim::CNetworkProtocolSim>(identity);
    sim::NetworkDeviceState state = m_controllerSim->State();
    // modeCode 0 lets the other tests update. refusalsSendNothing uses 2, which the updater
    // refuses.
    state.modeCode = modeCode;
    m_controllerSim->SetState(state);
    QVERIFY(m_controllerSim->Start());
    // Bound last on the shared port 30311, so the updater's datagrams to the
    // address reach the bootloader's side.
    m_bootloader = std::make_unique<sim::CNetworkBootloaderSim>(identity.address, kUpdatedControllerSerial, faults, inBootloader);
    QVERIFY(m_bootloader->Start());

    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
}

// Returns a null Controller when the simulated address is not exactly one row or the connection
// did not come up within 8000 ms. Callers check IsNull.
Controller FirmwareUpdateDlgUdpTest::ConnectedController()
{
    const QList<QTreeWidgetItem*> rows = test::Child<QTreeWidget>(*m_window, "m_controllersTree")
                                             ->findItems(sim::SimAddress(0).toString(), Qt::MatchExactly, 0);
    if (rows.size() != 1)
        return Controller();
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(rows.front());
    const Controller controller = static_cast<TTreeWidgetItem<Controller>*>(rows.front())->GetValue();
    test::Child<QPushButton>(*m_window, "m_connectButton")->click();
    test::WaitForIdle(*m_window, 8000);
    return controller.IsConnected() ? controller : Controller();
}

// Goes through the main window's button, not the slot, so the button's enabled state is checked
// too. That requires a connected controller.
void FirmwareUpdateDlgUdpTest::RunUpdater(const std::function<void(CFirmwareUpdateDlg&)>& driver)
{
    m_seam->driver = driver;
    QVERIFY(test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->isEnabled());
    test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->click();
    QCOMPARE(m_seam->updaterRuns, 1);
}

void FirmwareUpdateDlgUdpTest::checkEnablesUploadAndGoesStale()
{
    StartDevice();
    QVERIFY(!ConnectedController().IsNull());
    FirmwareFileLayout layout;
    // Markup in the header, to show that the status box prints it as plain text.
    layout.application = "<b>Strobe</b>";
    const QString good = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), layout);
    const QString other = WriteFirmwareFile(m_dir, QStringLiteral("other.fw_update"), FirmwareFileLayout());
    // The updater's file field opens with this name, before any check.
    m_window->SetLastFirmwareFile(QStringLiteral("last.fw_update"));

    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Firmware Update Dialog"));
        QCOMPARE(dialog.size(), QSize(675, 561));
        QCOMPARE(test::Child<QLineEdit>(dialog, "m_fileNameEdit")->text(), QStringLiteral("last.fw_update"));
        QVERIFY(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());

        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(good);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        QCOMPARE(m_window->LastFirmwareFile(), good);
        const QStringList lines = StatusLines(dialog);
        // The check's report opens with a rule of 36 asterisks.
        QCOMPARE(lines.first(), QString(36, QLatin1Char('*')));
        // Header text is shown as it stands, never as markup.
        QVERIFY(lines.contains(QStringLiteral("APPLICATION = <b>Strobe</b>")));
        QCOMPARE(lines.last(),
                 QStringLiteral("Programming file is compatible with selected device... Programming is enabled... PASSED"));

        // A name typed by hand makes the check stale at the first key.
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(good + QLatin1Char('x'));
        QVERIFY(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        // A failed open after a passed check leaves nothing to flash.
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(good);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        // Cleared, so the single line checked below is all the failed open wrote.
        test::Child<QTextEdit>(dialog, "m_statusBox")->clear();
        // While its signals are blocked the field cannot mark the check stale. The failed open
        // itself must be what disables the upload.
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->blockSignals(true);   // as if the field had not told
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(m_dir.filePath(QStringLiteral("missing.fw_update")));
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->blockSignals(false);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QCOMPARE(StatusLines(dialog), QStringList {QStringLiteral("Could not open file!")});
        QVERIFY(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        dialog.OnUpdateFirmware();   // a stale check reaches nothing

        // Browse: cancelled changes nothing; a chosen file needs its own check.
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(good);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QString chosen;
        QString startDir = QStringLiteral("unset");
        // The assertions sit in an inner lambda because QCOMPARE returns from its function on
        // failure, and this hook must return a QString.
        Modal().fileName = [&](QWidget*, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                               const QString& filter) {
            startDir = dir;
            [&] {
                QCOMPARE(mode, ModalSeam::FileMode::Open);
                QCOMPARE(caption, QStringLiteral("Open encrypted firmware programming file"));
                QCOMPARE(filter, QStringLiteral("Encrypted firmware programming file (*.fw_update)"));
            }();
            return chosen;
        };
        test::Child<QPushButton>(dialog, "m_browseButton")->click();
        // The first browse starts with no directory, even though the field holds a checked file.
        // The start directory comes only from an earlier browse choice, as the third browse shows
        // with the directory of the chosen file.
        QCOMPARE(startDir, QString());
        // A cancelled browse returns an empty name and leaves the field, the stored file and the
        // passed check as they were.
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        chosen = other;
        test::Child<QPushButton>(dialog, "m_browseButton")->click();
        QCOMPARE(test::Child<QLineEdit>(dialog, "m_fileNameEdit")->text(), other);
        QCOMPARE(m_window->LastFirmwareFile(), other);
        // A file chosen by browsing is stored in the window at once, but it must be checked before
        // it can be flashed.
        QVERIFY(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        test::Child<QPushButton>(dialog, "m_browseButton")->click();
        QCOMPARE(startDir, m_dir.path());
    });
    QCOMPARE(m_bootloader->ApplicationDatagrams().Entries().size(), 0);
    QCOMPARE(m_bootloader->BootloaderFrames().Entries().size(), 0);
}

void FirmwareUpdateDlgUdpTest::refusedFileSendsNothing()
{
    StartDevice();
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    struct Case
    {
        const char* name;
        FirmwareFileLayout layout;
        QString lastMessage;
    };
    const QString notCompatible =
        QStringLiteral("Programming file is NOT compatible with selected device... Programming is disabled... FAILED");
    FirmwareFileLayout otherModel;
    otherModel.model = "HVLU1";
    FirmwareFileLayout newerHardware;
    newerHardware.minHardware = "2.2";
    newerHardware.maxHardware = "3";
    FirmwareFileLayout emptyEeprom;   // the network path needs chunk 2
    emptyEeprom.chunk2Size = 0;
    // Each case fails the compatibility check with the same final line. The EEPROM case is refused
    // because the network path needs a chunk 2.
    const Case cases[] = {{"other model", otherModel, notCompatible},
                          {"newer hardware", newerHardware, notCompatible},
                          {"empty EEPROM image", emptyEeprom, notCompatible}};
    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        for (const Case& c : cases) {
            test::Child<QLineEdit>(dialog, "m_fileNameEdit")
                ->setText(WriteFirmwareFile(m_dir, QString::fromLatin1(c.name), c.layout));
            test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
            QVERIFY2(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled(), c.name);
            QCOMPARE(StatusLines(dialog).last(), c.lastMessage);
            // The slot is called directly, past the disabled button, and must still send nothing.
            dialog.OnUpdateFirmware();
        }
        QVERIFY(!dialog.IsBusy());
    });
    // The controller is still connected and no datagram or frame has been sent, so the refusal
    // happened before any contact.
    QVERIFY(controller.IsConnected());
    QCOMPARE(m_bootloader->ApplicationDatagrams().Entries().size(), 0);
    QCOMPARE(m_bootloader->BootloaderFrames().Entries().size(), 0);
}

void FirmwareUpdateDlgUdpTest::refusalsSendNothing_data()
{
    QTest::addColumn<int>("modeCode");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QString>("text");
    // Mode 2 is refused with the OFF-mode message, and a DHCP controller with the
    // persistent-address one.
    QTest::newRow("continuous mode") << 2 << false
                                     << QStringLiteral("Can not update firmware while controller not in OFF mode.\n"
                                                       "Please set running mode to OFF.\nFAILED");
    QTest::newRow("DHCP") << 0 << true
                          << QStringLiteral("Can not update firmware while controller uses DHCP IP configuration "
                                            "protocol.\nPlease set persistent IP address.\nFAILED");
}

void FirmwareUpdateDlgUdpTest::refusalsSendNothing()
{
    QFETCH(int, modeCode);
    QFETCH(bool, dhcp);
    QFETCH(QString, text);
    StartDevice({}, false, modeCode, dhcp);
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), FirmwareFileLayout());
    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        // Taken before the click, so any line the refusal might add would show up.
        const QString status = test::Child<QTextEdit>(dialog, "m_statusBox")->toPlainText();
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        // The refusal is a single critical box through the seam, which answers it with Ok.
        QCOMPARE(m_seam->boxes.size(), 1);
        QCOMPARE(m_seam->boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(m_seam->boxes[0].title, QStringLiteral("Firmware Update"));
        QCOMPARE(m_seam->boxes[0].text, text);
        // Nothing else changes: the buttons, the status, the connection.
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        QVERIFY(test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->isEnabled());
        QCOMPARE(test::Child<QTextEdit>(dialog, "m_statusBox")->toPlainText(), status);
    });
    QVERIFY(controller.IsConnected());
    QCOMPARE(m_bootloader->ApplicationDatagrams().Entries().size(), 0);
    QCOMPARE(m_bootloader->BootloaderFrames().Entries().size(), 0);
}

void FirmwareUpdateDlgUdpTest::fullUpdateFlashesBothChunks()
{
    StartDevice();
    const Controller controller = ConnectedController();
    QVERIFY(!controller.IsNull());
    const FirmwareFileLayout layout;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), layout);
    // A transaction left set (done, never waited for) must not refuse the
    // EEPROM step's raw send after the flash.
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_STATUS));
    QTRY_VERIFY_WITH_TIMEOUT(controller.IsTransactionDone(), 5000);

    // State recorded inside the run by the watcher below and checked once the dialog has ended.
    // The starting values are the opposite of what is expected, so a watcher that never ran cannot
    // pass.
    struct DuringRun
    {
        bool seen = false;
        bool busy = false, fieldEnabled = true, browseEnabled = true, checkEnabled = true, uploadEnabled = true;
        bool visibleAfterReject = false, visibleAfterClose = false;
        qsizetype datagramsBefore = 0, datagramsAfter = 0;
    } during;
    QElapsedTimer clock;
    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        // Once the chain runs, nothing the user does may reach it.
        connect(test::Child<QTextEdit>(dialog, "m_statusBox")->document(), &QTextDocument::contentsChanged, &dialog,
                [&]() {
                    if (during.seen
                        || !test::Child<QTextEdit>(dialog, "m_statusBox")
                                ->toPlainText()
                                .endsWith(QLatin1String("Connecting to bootloader...")))
                        return;
                    during.seen = true;
                    during.busy = dialog.IsBusy();
                    during.fieldEnabled = test::Child<QLineEdit>(dialog, "m_fileNameEdit")->isEnabled();
                    during.browseEnabled = test::Child<QPushButton>(dialog, "m_browseButton")->isEnabled();
                    during.checkEnabled = test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->isEnabled();
                    during.uploadEnabled = test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled();
                    // Neither reject nor close may hide the dialog while it is busy.
                    dialog.reject();
                    during.visibleAfterReject = dialog.isVisible();
                    dialog.close();
                    during.visibleAfterClose = dialog.isVisible();
                    // The three slots are called straight into the running chain. The datagram
                    // count before and after must match, so none of them sent anything.
                    during.datagramsBefore = m_bootloader->ApplicationDatagrams().Entries().size();
                    dialog.OnUpdateFirmware();
                    dialog.OnCheckFirmwareFile();
                    dialog.OnFileNameBrowse();
                    during.datagramsAfter = m_bootloader->ApplicationDatagrams().Entries().size();
                });
        dialog.SetTimeScale(kShortUpdateTimes);
        clock.start();
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        // When the click returns the run has ended. The check button and the upload button stay
        // disabled until the file is checked again.
        QVERIFY(!dialog.IsBusy());
        QVERIFY(!test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        QVERIFY(!test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->isEnabled());
        QVERIFY(dialog.isVisible());

        // The full run: the application's erase and reset commands, the bootloader exchange, the
        // wait for the new application, and then chunk 2 written through the controller.
        const QStringList expected = {
            QStringLiteral("Sending command = Brivona#E#0012AB001A2B"),
            QStringLiteral("Received message = Brivona!"),
            QStringLiteral("Erasing device EEPROM memory successfull."),
            QStringLiteral("Reseting device..."),
            QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
            QStringLiteral("Received message = Brivona!"),
            QStringLiteral("Reseting device successfull."),
            QStringLiteral("Connecting to bootloader..."),
            QStringLiteral("Connected to bootloader."),
            QStringLiteral("Erasing device program memory..."),
            QStringLiteral("Device program memory erased."),
            QStringLiteral("Programming device program memory..."),
            QStringLiteral("Device program memory programmed successfully."),
            QStringLiteral("Reseting device..."),
            QStringLiteral("Device reseted successfully."),
            QStringLiteral("Connecting to controller..."),
            QStringLiteral("Programming controller EEPROM memory..."),
            QStringLiteral("Device EEPROM memory programmed successfully."),
            QStringLiteral("Programming PASSED..."),
        };
        const QStringList lines = StatusLines(dialog);
        QCOMPARE(lines.mid(lines.size() - expected.size()), expected);
    });
    // The time for the new application to start, then the wait before the search.
    QVERIFY_AT_LEAST_WAIT("the update", clock.elapsed(),
                          qint64((firmware::kApplicationStartMs + firmware::kSearchDelayMs) * kShortUpdateTimes));

    QVERIFY(during.seen);
    QVERIFY(during.busy);
    QVERIFY(!during.fieldEnabled && !during.browseEnabled && !during.checkEnabled && !during.uploadEnabled);
    QVERIFY(during.visibleAfterReject);
    QVERIFY(during.visibleAfterClose);
    QCOMPARE(during.datagramsAfter, during.datagramsBefore);

    const QList<QByteArray> commands = m_bootloader->ApplicationDatagrams().Entries();
    QCOMPARE(commands, (QList<QByteArray> {"Brivona#E#0012AB001A2B", "Brivona#B#0012AB001A2B"}));
    const QList<QByteArray> frames = m_bootloader->BootloaderFrames().Entries();
    QCOMPARE(frames.size(), 6);   // connect, erase, three slices, reset
    // Sequence numbers follow the frame index, 0 to 5. Slices carry chunk 1's raw bytes, unlike
    // the hex used on the serial line.
    QCOMPARE(frames[0], Frame(0, 3));
    QCOMPARE(frames[1], Frame(1, 7));
    QCOMPARE(frames[2], Frame(2, 4) + Chunk1Of(layout).left(24));
    QCOMPARE(frames[4], Frame(4, 4) + Chunk1Of(layout).mid(48));
    QCOMPARE(frames[5], Frame(5, 9));
    const sim::BootloaderSimState state = m_bootloader->State();
    QCOMPARE(state.eepromErases, 1);
    QCOMPARE(state.bootloaderEntries, 1);
    QCOMPARE(state.programErases, 1);
    QCOMPARE(state.programMemory, Chunk1Of(layout));
    QCOMPARE(state.resets, 1);
    // The only EEPROM image the controller simulation received is chunk 2.
    QCOMPARE(m_controllerSim->EepromImages(), QList<QByteArray> {Chunk2Of(layout)});

    // The dialog has disconnected again; the silent search lists the controller.
    QCOMPARE(m_seam->boxes.size(), 0);
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_controllersTree")->topLevelItemCount(), 1);
    QCOMPARE(m_window->LastFirmwareFile(), file);
}

void FirmwareUpdateDlgUdpTest::faultsEndInFailed_data()
{
    QTest::addColumn<bool>("silentApplication");
    QTest::addColumn<bool>("silentBootloader");
    QTest::addColumn<int>("failedSlice");
    QTest::addColumn<bool>("inBootloader");
    QTest::addColumn<bool>("eepromRefused");
    QTest::addColumn<QStringList>("ending");
    QTest::addColumn<int>("flashedBytes");

    const QString failed = QStringLiteral("Programming FAILED! Please check device and retry...");
    // Its application is gone, its bootloader answers: the update goes on.
    QTest::newRow("already in bootloader")
        << false << false << -1 << true << false
        << QStringList {QStringLiteral("Erasing device EEPROM memory failed. Device might already be in bootloader "
                                       "mode. Continuing..."),
                        QStringLiteral("Reseting device..."),
                        QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
                        QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
                        QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
                        QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
                        QStringLiteral("Reseting device failed. Device might already be in bootloader mode. "
                                       "Continuing..."),
                        QStringLiteral("Connecting to bootloader..."),
                        QStringLiteral("Connected to bootloader.")}
        << 50;
    // With both sides silent, the bootloader connection fails before any program memory is
    // touched.
    QTest::newRow("wholly silent") << true << true << -1 << false << false
                                   << QStringList {QStringLiteral("Connecting to bootloader..."),
                                                   QStringLiteral("Connecting to bootloader failed!"), failed}
                                   << 0;
    QTest::newRow("silent bootloader") << false << true << -1 << false << false
                                       << QStringList {QStringLiteral("Connecting to bootloader failed!"), failed}
                                       << 0;
    // Slice 1 is the second one. Only the first slice's 24 bytes reach the program memory.
    QTest::newRow("failed slice") << false << false << 1 << false << false
                                  << QStringList {QStringLiteral("Programming device program memory..."),
                                                  QStringLiteral("Device program memory programming failed!"),
                                                  failed}
                                  << 24;
    // The flash completes, with 50 bytes and a reset, and only the controller's answer to the
    // EEPROM step fails.
    QTest::newRow("failed UF#") << false << false << -1 << false << true
                                << QStringList {QStringLiteral("Programming controller EEPROM memory..."),
                                                QStringLiteral("Device EEPROM memory programming failed!"), failed}
                                << 50;
}

void FirmwareUpdateDlgUdpTest::faultsEndInFailed()
{
    QFETCH(bool, silentApplication);
    QFETCH(bool, silentBootloader);
    QFETCH(int, failedSlice);
    QFETCH(bool, inBootloader);
    QFETCH(bool, eepromRefused);
    QFETCH(QStringList, ending);
    QFETCH(int, flashedBytes);

    sim::BootloaderSimFaults faults;
    faults.silentApplication = silentApplication;
    faults.silentBootloader = silentBootloader;
    faults.failedSlice = failedSlice;
    StartDevice(faults, inBootloader);
    QVERIFY(!ConnectedController().IsNull());
    // An answer the EEPROM step does not accept, so the run ends in the EEPROM failure this row
    // expects.
    if (eepromRefused)
        m_controllerSim->SetEepromAnswer("UR#1\rU!\r");
    const FirmwareFileLayout layout;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), layout);
    // A row passes when its ending does not end in FAILED. Among these rows that is only "already
    // in bootloader".
    const bool passes = ending.last() != QLatin1String("Programming FAILED! Please check device and retry...");

    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortUpdateTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        QStringList lines = StatusLines(dialog);
        const QString last = passes ? QStringLiteral("Programming PASSED...") : ending.last();
        QCOMPARE(lines.last(), last);
        // The ending, in order, within the run's messages.
        qsizetype at = 0;
        for (const QString& line : ending) {
            at = lines.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(line + QLatin1String("\n---\n") + lines.join(QLatin1Char('\n'))));
            ++at;
        }
    });
    const sim::BootloaderSimState state = m_bootloader->State();
    QCOMPARE(state.programMemory, Chunk1Of(layout).left(flashedBytes));
    // The program is started only when all of it was flashed.
    QCOMPARE(state.resets, flashedBytes == layout.chunk1Size ? 1 : 0);
    const bool eepromTaken = passes;
    // The simulation records an EEPROM image when it takes one and also when it answers with a
    // refusal. In both cases there is exactly one; in every other row there is none.
    QCOMPARE(m_controllerSim->EepromImages().size(), eepromTaken || eepromRefused ? 1 : 0);
    if (passes)
        QCOMPARE(m_controllerSim->EepromImages(), QList<QByteArray> {Chunk2Of(layout)});
}

void FirmwareUpdateDlgUdpTest::userInputWaitsForTheEnd()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Input from the window system needs an X server (the _xvfb run).");
    StartDevice();
    QVERIFY(!ConnectedController().IsNull());
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), FirmwareFileLayout());
    // Must be exposed before the update, so the pointer click below lands on the button.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    int findsBefore = 0;
    int findsDuringRun = -1;
    RunUpdater([&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortUpdateTimes);
        dialog.move(m_window->mapToGlobal(QPoint(m_window->width() / 2, 0)));   // off the Find button
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        // Counted after the check and before the run, so only finds caused by the click are
        // counted.
        findsBefore = m_seam->otherDialogRuns;
        bool clicked = false;
        // A real click on the main window's Find button in the middle of the
        // run: a search then would change the list under the update.
        connect(test::Child<QTextEdit>(dialog, "m_statusBox")->document(), &QTextDocument::contentsChanged, &dialog,
                [&]() {
                    const QString text = test::Child<QTextEdit>(dialog, "m_statusBox")->toPlainText();
                    if (!clicked && text.endsWith(QLatin1String("Connecting to bootloader..."))) {
                        clicked = true;
                        const QPoint at =
                            test::Child<QPushButton>(*m_window, "m_findButton")
                                ->mapToGlobal(test::Child<QPushButton>(*m_window, "m_findButton")->rect().center());
                        // QProcess::execute waits for the external tool to exit. By the time the
                        // run goes on, the click has been sent to the X server.
                        QProcess::execute(QStringLiteral("xdotool"),
                                          {QStringLiteral("mousemove"), QString::number(at.x()),
                                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
                    } else if (text.endsWith(QLatin1String("Programming PASSED..."))) {
                        // Measured at the moment PASSED is written, while the run has not yet
                        // returned to the event loop.
                        findsDuringRun = m_seam->otherDialogRuns - findsBefore;
                    }
                });
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        QVERIFY(clicked);
    });
    // No find dialog opened before PASSED.
    QCOMPARE(findsDuringRun, 0);
    // The click was only held: it runs once the update has ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_seam->otherDialogRuns, findsBefore + 1, 10000);
}

void FirmwareUpdateDlgUdpTest::refusedSocketIsNamed()
{
    // CNoFreeUdpPort is alive only while the dialog is built, because the dialog opens its socket
    // at construction. The message stays in the status afterwards.
    std::unique_ptr<CFirmwareUpdateDlg> dialog;
    {
        CNoFreeUdpPort noPort;
        QVERIFY(noPort.IsActive());
        dialog = std::make_unique<CFirmwareUpdateDlg>(nullptr);
    }
    const QString text = test::Child<QTextEdit>(*dialog, "m_statusBox")->toPlainText();
    // Only the start and end of the message are fixed. What sits between the parentheses is not
    // checked.
    QVERIFY2(text.startsWith(QLatin1String("Could not open the UDP socket (")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("): an update over the network cannot run.")), qPrintable(text));
}

void FirmwareUpdateDlgUdpTest::closeDuringAnUpload_data()
{
    // The status line after which both windows are asked to close, and by
    // what: the window manager (a click on their close buttons) or SIGTERM
    // (a desktop's logout).
    QTest::addColumn<QString>("closedAfter");
    QTest::addColumn<bool>("bySignal");
    // The three stages in which the close is asked for. Each is paired with both ways of closing.
    const QString bootloader = QStringLiteral("Programming device program memory...");
    const QString applicationStart = QStringLiteral("Connecting to controller...");
    const QString eeprom = QStringLiteral("Programming controller EEPROM memory...");
    QTest::newRow("close buttons, bootloader exchange") << bootloader << false;
    QTest::newRow("close buttons, wait for the new application") << applicationStart << false;
    QTest::newRow("close buttons, EEPROM chunk") << eeprom << false;
    QTest::newRow("SIGTERM, bootloader exchange") << bootloader << true;
    QTest::newRow("SIGTERM, wait for the new application") << applicationStart << true;
    QTest::newRow("SIGTERM, EEPROM chunk") << eeprom << true;
}

void FirmwareUpdateDlgUdpTest::closeDuringAnUpload()
{
    QFETCH(QString, closedAfter);
    QFETCH(bool, bySignal);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("The window manager's close request needs an X server (the _xvfb run).");
    StartDevice();
    QVERIFY(!ConnectedController().IsNull());
    const FirmwareFileLayout layout;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), layout);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Must be installed: raise(SIGTERM) with the default action would end the whole test process.
    CTerminationSignals terminationSignals;
    QVERIFY(terminationSignals.IsInstalled());

    // As the program runs: the updater modal in its own event loop, the
    // window in the application's.
    bool closeAsked = false;
    bool updaterShown = false;
    bool shownAfterTheRun = false;   // the window, once the run and the updater had ended
    QStringList lines;
    QPointer<CFirmwareUpdateDlg> running;
    // Replaces the seam's exec hook for this test, so the updater really runs modal in its own
    // event loop, as the program does.
    Modal().exec = [&](QDialog* dialog) {
        auto* updater = qobject_cast<CFirmwareUpdateDlg*>(dialog);
        if (!updater)
            return int(QDialog::Accepted);   // the find dialog
        // A QPointer becomes null once the updater is destroyed. This is how the window's step and
        // the final checks tell whether it has gone.
        running = updater;
        updater->SetTimeScale(kShortUpdateTimes);
        connect(test::Child<QTextEdit>(*updater, "m_statusBox")->document(), &QTextDocument::contentsChanged, updater,
                [&, updater]() {
                    lines = StatusLines(*updater);
                    if (closeAsked || lines.last() != closedAfter)
                        return;
                    closeAsked = bySignal ? std::raise(SIGTERM) == 0
                                          : SendWindowManagerClose(*m_window) && SendWindowManagerClose(*updater);
                });
        // Runs inside the updater's exec loop, once the dialog is shown.
        QTimer::singleShot(0, updater, [&, updater]() {
            updaterShown = QTest::qWaitForWindowExposed(updater);
            test::Child<QLineEdit>(*updater, "m_fileNameEdit")->setText(file);
            test::Child<QPushButton>(*updater, "m_checkFirmwareButton")->click();
            // Returns only after the run has ended, so the steps below come after it.
            test::Child<QPushButton>(*updater, "m_updateFirmwareButton")->click();
            if (bySignal)
                return;
            // Closed by hand after the run: the updater first (a close sent
            // to it during the run may not have been handled yet), then the
            // window, once it is still there.
            if (!CXcbMarker().SendAndWait(*updater))
                QCoreApplication::exit(2);
            if (updater->isVisible())
                SendWindowManagerClose(*updater);
            // Queued in the window's context, so it runs after the updater's exec has returned. It
            // waits up to 5 s for the updater to be destroyed, then closes the window. Any failed
            // step exits with code 2.
            QTimer::singleShot(0, m_window.get(), [&] {
                const bool updaterClosed = QTest::qWaitFor([&] { return !running; }, 5000);
                // Not taken during the run, as for any window that a modal
                // dialog blocks: nothing closes the window after it either.
                const bool markerCame = CXcbMarker().SendAndWait(*m_window);
                shownAfterTheRun = m_window->isVisible();
                if (!updaterClosed || !markerCame || !SendWindowManagerClose(*m_window))
                    QCoreApplication::exit(2);
            });
        });
        // Runs the real modal loop. Its result is passed back to the window's call as usual.
        return updater->exec();
    };
    // The run's waits at a twentieth, plus the transfers.
    const qint64 budgetMs = 5000;
    // If the budget runs out, the application exits with code 1, so a hung close cannot block the
    // test.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(int(TimeBoundMs(budgetMs)));
    // Queued, so the click happens inside QApplication::exec, as a user's click would.
    QTimer::singleShot(0, m_window.get(),
                       [this] { test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->click(); });
    // Ends with 0 when the application quits after the last window closes. 1 comes from the guard
    // and 2 from a failed close step.
    const int exitCode = QApplication::exec();
    guard.stop();

    QVERIFY(updaterShown);
    QVERIFY(closeAsked);
    // The close never cut the run.
    QVERIFY2(lines.contains(QStringLiteral("Programming PASSED...")), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(m_controllerSim->EepromImages(), QList<QByteArray> {Chunk2Of(layout)});
    // Only the close-button rows look at the window after the run. In the SIGTERM rows nothing
    // records it.
    if (!bySignal)
        QVERIFY(shownAfterTheRun);
    // Both windows have gone: the updater destroyed and the main window hidden.
    QVERIFY(!running);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(exitCode, 0);
}

// The test's entry point for the network tests.
LULIB_CLIENT_TEST_MAIN(FirmwareUpdateDlgUdpTest)
#include "FirmwareUpdateDlgUdpTest.moc"
