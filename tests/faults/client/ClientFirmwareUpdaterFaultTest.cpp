// The firmware updater over the network against a hostile device, opened by
// the main window inside a private network namespace: its application
// answers the updater's commands with markup and control characters before
// its "Brivona!", its bootloader answers every frame with garbage (wrong
// controller ids, short frames, noise, a wrong sequence, command or status).
// The status box shows each answer as plain text, the run ends in FAILED
// with nothing flashed, and the dialog and the window stay usable. A close
// of the main window during the run is not taken.
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "FirmwareDlgTestSupport.h"

#include "CHostileUdpResponder.h"
#include "PlainDocument.h"
#include "WindowChild.h"
#include "WindowManagerClose.h"

#include "sim/CNetworkProtocolSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QGuiApplication>

#include <functional>
#include <memory>

using namespace lulib;
using namespace lulib::test;

namespace {

constexpr quint16 kControllerId = 0x1A2B;
constexpr quint16 kApplicationPort = 30311;
constexpr quint16 kBootloaderPort = 16388;
constexpr int kReplySize = 20;
const QString kFailed = QStringLiteral("Programming FAILED! Please check device and retry...");

// What the hostile application sends before its real answer, as raw bytes.
const QList<QByteArray> kHostileApplicationTexts = {
    "<b>Brivona!</b><a href=\"x\">link</a>",
    "<img src=\"x.png\"><h1>big</h1>",
    QByteArray("Brivona!\x1b[31m\x01\x07\x7f\t\xff\xfe", 16),
    QByteArray("<i>Briv\0ona!</i>", 16),
};

quint16 WordAt(const QByteArray& bytes, int offset)
{
    return bytes.size() < offset + 2 ? 0 : quint16(quint8(bytes.at(offset)) << 8 | quint8(bytes.at(offset + 1)));
}

void PutWord(QByteArray& bytes, int offset, quint16 value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
}

// A reply as the bootloader would send it, before the garbage is made of it.
QByteArray ReplyTo(const QByteArray& frame, quint16 id)
{
    QByteArray reply(kReplySize, '\0');
    PutWord(reply, 0, 0x5AA5);
    PutWord(reply, 2, id);
    PutWord(reply, 4, WordAt(frame, 4));
    reply[6] = frame.size() > 6 ? frame.at(6) : '\0';
    PutWord(reply, 10, id);
    PutWord(reply, 16, 0xFFFF);   // every acknowledging bit
    return reply;
}

QByteArray Noise(int size, int seed)
{
    QByteArray noise;
    for (int i = 0; i < size; ++i)
        noise.append(char((i * 53 + seed * 7) % 256));
    return noise;
}

using Garbage = std::function<QList<QByteArray>(const QByteArray& frame)>;

} // namespace

Q_DECLARE_METATYPE(Garbage)

class ClientFirmwareUpdaterFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void garbageFromTheBootloaderEndsInFailed_data();
    void garbageFromTheBootloaderEndsInFailed();
    void windowCloseDuringARunIsNotTaken();

private:
    // The controller's simulator, the hostile application and bootloader,
    // and the window with the controller connected.
    void StartHostileDevice(const Garbage& garbage);

    QTemporaryDir m_dir;
    std::unique_ptr<sim::CNetworkProtocolSim> m_controllerSim;
    std::unique_ptr<CHostileUdpResponder> m_application;
    std::unique_ptr<CHostileUdpResponder> m_bootloader;
    std::unique_ptr<CUpdaterSeam> m_seam;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientFirmwareUpdaterFaultTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
}

void ClientFirmwareUpdaterFaultTest::cleanup()
{
    m_window.reset();
    m_bootloader.reset();
    m_application.reset();
    m_controllerSim.reset();
    m_seam.reset();
}

void ClientFirmwareUpdaterFaultTest::garbageFromTheBootloaderEndsInFailed_data()
{
    QTest::addColumn<Garbage>("garbage");
    QTest::newRow("wrong controller ids") << Garbage([](const QByteArray& frame) {
        return QList<QByteArray> {ReplyTo(frame, kControllerId + 1), ReplyTo(frame, 0), ReplyTo(frame, 0xFFFF)};
    });
    QTest::newRow("short frames") << Garbage([](const QByteArray& frame) {
        const QByteArray reply = ReplyTo(frame, kControllerId);
        return QList<QByteArray> {reply.left(17), reply.left(11), reply.left(7), reply.left(1), QByteArray()};
    });
    QTest::newRow("noise") << Garbage([](const QByteArray& frame) {
        return QList<QByteArray> {Noise(20, frame.size()), Noise(1500, 3), Noise(64, 9)};
    });
    QTest::newRow("wrong sequence, command or status") << Garbage([](const QByteArray& frame) {
        QByteArray sequence = ReplyTo(frame, kControllerId);
        PutWord(sequence, 4, quint16(WordAt(frame, 4) + 1));
        QByteArray command = ReplyTo(frame, kControllerId);
        command[6] = char(quint8(command.at(6)) + 1);
        QByteArray status = ReplyTo(frame, kControllerId);
        PutWord(status, 16, 0);
        QByteArray marker = ReplyTo(frame, kControllerId);
        PutWord(marker, 0, 0xA55A);
        return QList<QByteArray> {sequence, command, status, marker};
    });
}

void ClientFirmwareUpdaterFaultTest::StartHostileDevice(const Garbage& garbage)
{
    m_seam = std::make_unique<CUpdaterSeam>();
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.serialNumber = kUpdatedControllerSerial;
    m_controllerSim = std::make_unique<sim::CNetworkProtocolSim>(identity);
    QVERIFY(m_controllerSim->Start());
    // Bound after the controller's simulator on the shared port, so the
    // updater's datagrams to the address reach the hostile side.
    m_application = std::make_unique<CHostileUdpResponder>(identity.address, kApplicationPort,
                                                           [](const QByteArray& request) {
        if (!request.startsWith("Brivona#E#") && !request.startsWith("Brivona#B#"))
            return QList<QByteArray>();
        return kHostileApplicationTexts + QList<QByteArray> {"Brivona!"};
    });
    QVERIFY(m_application->Start());
    m_bootloader = std::make_unique<CHostileUdpResponder>(identity.address, kBootloaderPort, garbage);
    QVERIFY(m_bootloader->Start());

    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
    const QList<QTreeWidgetItem*> rows = test::Child<QTreeWidget>(*m_window, "m_controllersTree")
                                             ->findItems(sim::SimAddress(0).toString(), Qt::MatchExactly, 0);
    QCOMPARE(rows.size(), 1);
    QVERIFY(SelectAndConnect(*m_window, rows.front()));
}

void ClientFirmwareUpdaterFaultTest::garbageFromTheBootloaderEndsInFailed()
{
    QFETCH(Garbage, garbage);
    StartHostileDevice(garbage);
    if (QTest::currentTestFailed())
        return;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), FirmwareFileLayout());

    m_seam->driver = [&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortUpdateTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();

        const QStringList lines = StatusLines(dialog);
        QCOMPARE(lines.last(), kFailed);
        QVERIFY(lines.contains(QStringLiteral("Connecting to bootloader failed!")));
        QVERIFY(!lines.contains(QStringLiteral("Programming PASSED...")));
        // The hostile answers are shown as they came, up to a NUL, never as markup.
        const QString status = test::Child<QTextEdit>(dialog, "m_statusBox")->toPlainText();
        for (const QByteArray& text : kHostileApplicationTexts) {
            const qsizetype end = text.indexOf('\0');
            const QString shown = QString::fromLatin1(end < 0 ? text : text.left(end));
            QVERIFY2(status.contains(QStringLiteral("Received message = ") + shown), qPrintable(shown));
        }
        QString why;
        QVERIFY2(DocumentIsPlain(*test::Child<QTextEdit>(dialog, "m_statusBox")->document(), &why), qPrintable(why));
        // Usable: no longer busy, so it closes.
        QVERIFY(!dialog.IsBusy());
        dialog.reject();
        QVERIFY(!dialog.isVisible());
    };
    QVERIFY(test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->isEnabled());
    test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->click();
    QCOMPARE(m_seam->updaterRuns, 1);

    // Only connect frames were sent: nothing was erased, flashed or started.
    const QList<QByteArray> frames = m_bootloader->Requests().Entries();
    QVERIFY(!frames.isEmpty());
    for (const QByteArray& frame : frames)
        QCOMPARE(frame.size() > 6 ? int(quint8(frame.at(6))) : -1, 3);
    QCOMPARE(m_controllerSim->EepromImages().size(), 0);
    // No success box; the window searched again and lists the controller.
    QCOMPARE(m_seam->boxes.size(), 0);
    QVERIFY(WaitForIdle(*m_window, 8000));
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_controllersTree")->topLevelItemCount(), 1);
}

void ClientFirmwareUpdaterFaultTest::windowCloseDuringARunIsNotTaken()
{
    StartHostileDevice([](const QByteArray& frame) { return QList<QByteArray> {Noise(20, frame.size())}; });
    if (QTest::currentTestFailed())
        return;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("good.fw_update"), FirmwareFileLayout());
    bool asked = false;
    bool sentByWindowSystem = false;
    bool openAfterAsking = false;
    bool openAfterTheRun = false;
    const bool windowSystem = QGuiApplication::platformName() == QLatin1String("xcb");
    m_seam->driver = [&](CFirmwareUpdateDlg& dialog) {
        // Modal, as the program runs it: the window system's close of the
        // main window meets a window that the updater blocks.
        dialog.hide();
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.SetTimeScale(kShortUpdateTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        // The user closes the main window in the middle of the run: with
        // its close button where there is a window system, else in code.
        connect(test::Child<QTextEdit>(dialog, "m_statusBox")->document(), &QTextDocument::contentsChanged, &dialog,
                [&]() {
                    if (!asked
                        && test::Child<QTextEdit>(dialog, "m_statusBox")
                               ->toPlainText()
                               .endsWith(QLatin1String("Connecting to bootloader..."))) {
                        asked = true;
                        sentByWindowSystem = windowSystem && SendWindowManagerClose(*m_window);
                        if (!sentByWindowSystem)
                            m_window->close();
                        openAfterAsking = m_window->isVisible() && dialog.isVisible();
                    }
                });
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        QVERIFY(asked);
        QCOMPARE(StatusLines(dialog).last(), kFailed);
        // Not taken, as for any window that a modal dialog blocks: both
        // windows are still there once the run has ended and the window
        // system's close has come (one made in code is decided at once). It
        // has come once a close the window system delivers after it, to a
        // window the dialog does not block, has come.
        if (sentByWindowSystem) {
            QWidget later(&dialog, Qt::Window);
            later.show();
            QVERIFY(QTest::qWaitForWindowExposed(&later));
            QVERIFY(SendWindowManagerClose(later));
            QTRY_VERIFY(!later.isVisible());
        }
        openAfterTheRun = m_window->isVisible() && dialog.isVisible();
        dialog.reject();
    };
    test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->click();
    QCOMPARE(m_seam->updaterRuns, 1);
    QVERIFY2(openAfterAsking, "the close was carried out during the run");
    QVERIFY(openAfterTheRun);
    // Usable: a close now is carried out.
    m_window->close();
    QVERIFY(!m_window->isVisible());
}

LULIB_CLIENT_TEST_MAIN(ClientFirmwareUpdaterFaultTest)
#include "ClientFirmwareUpdaterFaultTest.moc"
