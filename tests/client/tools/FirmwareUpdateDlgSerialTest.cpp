// The firmware updater dialog over a serial line: an Ethernet controller
// that the serial probe found on a pseudo-terminal, updated through its port
// at 9600 bit/s (application) and 115200 bit/s (bootloader). A whole run
// and a refused slice, both with shortened waits.
#include "FirmwareDlgTestSupport.h"

#include "TTreeWidgetItem.h"
#include "ClientTestMain.h"
#include "TimeBound.h"

#include "CSerialBootloaderSim.h"
#include "WindowChild.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lulib;
using namespace lulib::test;
using Controller = lulib::ILuController;

namespace {

// The controller's firmware answers the library's serial probe ("*", "RV",
// "-") until it is reset into its bootloader, which then takes the records.
class CSerialUpdateDeviceSim : public sim::CSerialBootloaderSim
{
public:
    // Passes on only the serial number, program size and faults to the bootloader simulation, and
    // keeps the whole identity, since the application's answer to "RV" is built from it.
    CSerialUpdateDeviceSim(const sim::NetworkDeviceIdentity& identity, int programSize,
                           const sim::BootloaderSimFaults& faults)
        : CSerialBootloaderSim(identity.serialNumber, programSize, faults)
        , m_identity(identity)
    {
    }
    // Stops the simulation in the derived destructor, while the overrides and m_identity still
    // exist; once this body has run, only the base part of the object is left.
    ~CSerialUpdateDeviceSim() override { Stop(); }

protected:
    // Bytes seen in application mode are split into two kinds: a lone "-" gets an answer at once,
    // and everything else goes to the base's line collection, which works in whole lines.
    void OnReceived(const QByteArray& bytes) override
    {
        // The probe's "-" comes alone, without a line end, and is echoed at once.
        if (bytes == "-" && !State().inBootloader) {
            Send("-");
            return;
        }
        CollectLines(bytes);
    }

    // Chooses who answers a complete line. In bootloader mode every line goes to the base. Lines
    // starting with '&' also go to the base in application mode: these are the erase and
    // bootloader commands the full run expects first, as "&…#E#serial" then "&…#B#serial". The
    // probe lines are answered here, and any other line gets an empty answer.
    QByteArray AnswerLine(const QByteArray& line) override
    {
        if (State().inBootloader || line.startsWith('&'))
            return CSerialBootloaderSim::AnswerLine(line);
        if (line == "*")
            return "*#1\r";
        // Builds the reply from the same discovery answer a network device gives, followed by
        // "V!\r" to end it, so the probe can list this port as a controller.
        if (line == "RV")
            return sim::DiscoveryAnswer(m_identity) + "V!\r";
        return QByteArray();
    }

private:
    // Kept as a copy, so the answer stays fixed even if the caller's identity changes after
    // construction.
    const sim::NetworkDeviceIdentity m_identity;
};

// The records the bootloader saw: their start character and the digits up
// to the checksum (record number, then type or data).
QList<QByteArray> Records(const sim::CSerialDeviceSim& device)
{
    // Lines starting with ':' and data lines starting with '*' count as records. Each one loses
    // its last two characters, the checksum. For example, a line ":00000103" plus two checksum
    // characters becomes ":00000103".
    QList<QByteArray> records;
    for (const QByteArray& line : device.ReceivedLines().Entries()) {
        // A '*' line of a single character is the probe's own "*", not a record, so it is left
        // out.
        if (line.startsWith(':') || (line.startsWith('*') && line.size() > 1))
            records.append(line.left(line.size() - 2));
    }
    return records;
}

} // namespace

class FirmwareUpdateDlgSerialTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The window goes first, so nothing it holds still uses the seam or the port list. The seam's
    // destructor resets the modal hooks. The device, whose port the list names, goes last.
    void cleanup();

    void fullUpdateOverTheSerialLine();
    void refusedSliceStopsTheProgramming();
    void portThatCannotOpenIsNamed();

private:
    // The device on its port, the window, its row selected; the updater then
    // opened for it with the driver running while it is open.
    void RunUpdater(const sim::BootloaderSimFaults& faults, const std::function<void(CFirmwareUpdateDlg&)>& driver);

    QTemporaryDir m_dir;
    FirmwareFileLayout m_spec;
    // Held through the base type. Records() and State() only need the base, whichever subclass
    // RunUpdater creates.
    std::unique_ptr<sim::CSerialBootloaderSim> m_device;
    // Built from this one device and released in cleanup, after the window and seam and before the
    // device itself.
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CUpdaterSeam> m_seam;
    std::unique_ptr<CLuLibClient> m_window;
};

void FirmwareUpdateDlgSerialTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
}

void FirmwareUpdateDlgSerialTest::cleanup()
{
    m_window.reset();
    m_seam.reset();
    m_ports.reset();
    m_device.reset();
}

// The order matters. The device is started before the port list that names it, and the seam is in
// place before the window opens any dialog. Because the row is selected before the update, the
// updater opens for this controller.
void FirmwareUpdateDlgSerialTest::RunUpdater(const sim::BootloaderSimFaults& faults,
                                             const std::function<void(CFirmwareUpdateDlg&)>& driver)
{
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
    identity.serialNumber = kUpdatedControllerSerial;
    // The program size is chunk 1's length, so a full flash fills it exactly. With 50 bytes, the
    // slices are 24, 24 and 2 bytes.
    m_device = std::make_unique<CSerialUpdateDeviceSim>(identity, m_spec.chunk1Size, faults);
    QVERIFY(m_device->Start());
    m_ports = std::make_unique<sim::CScopedSerialPortList>(
        std::initializer_list<const sim::CSerialDeviceSim*> {m_device.get()});
    m_seam = std::make_unique<CUpdaterSeam>();
    m_seam->driver = driver;

    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    // The search opens the find dialog through the seam, which accepts it at once without running
    // the driver.
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
    const QList<QTreeWidgetItem*> rows =
        test::Child<QTreeWidget>(*m_window, "m_controllersTree")->findItems(m_device->PortName(), Qt::MatchExactly, 0);
    QCOMPARE(rows.size(), 1);
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(rows.front());
    // The tree's rows are TTreeWidgetItem<Controller> items, so the row can be cast back to get
    // the controller it was built from.
    const Controller controller = static_cast<TTreeWidgetItem<Controller>*>(rows.front())->GetValue();
    QCOMPARE(controller.GetConnectionType(), LULIB_CONNECTION_TYPE_SERIAL);
    // Clears what the probe sent, so the first recorded line is the update's first command.
    m_device->ClearReceived();
    // Calls the slot directly instead of through the button. The seam's exec then runs the driver,
    // and it must do so exactly once.
    m_window->OnFirmwareUpdate();
    QCOMPARE(m_seam->updaterRuns, 1);
}

void FirmwareUpdateDlgSerialTest::fullUpdateOverTheSerialLine()
{
    // Chunk 2 is never sent over the serial line, so it may be empty.
    m_spec.chunk2Size = 0;
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("serial.fw_update"), m_spec);
    QElapsedTimer clock;
    RunUpdater({}, [&](CFirmwareUpdateDlg& dialog) {
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QVERIFY(test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->isEnabled());
        // Set before the update starts, so every wait in the run is scaled.
        dialog.SetTimeScale(kShortUpdateTimes);
        // Started just before the click, because the click only returns once the whole run has
        // ended, as the status read right after it shows.
        clock.start();
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        const QStringList expected = {
            QStringLiteral("Erasing device EEPROM memory successfull."),
            QStringLiteral("Reseting device..."),
            QStringLiteral("Reseting device successfull."),
            QStringLiteral("Connecting to bootloader..."),
            QStringLiteral("Connected to bootloader."),
            QStringLiteral("Erasing device program memory..."),
            QStringLiteral("Device program memory erased."),
            QStringLiteral("Programming device program memory..."),
            QStringLiteral("Device program memory programmed successfully."),
            QStringLiteral("Reseting device..."),
            QStringLiteral("Device reseted successfully."),
            QStringLiteral("Programming PASSED..."),
        };
        const QStringList lines = StatusLines(dialog);
        // Only the tail of the status is compared. The earlier paragraphs hold the file check's
        // output.
        QCOMPARE(lines.mid(lines.size() - expected.size()), expected);
    });
    // The erase record alone waits 9 s; 8 s more before the search.
    QVERIFY_AT_LEAST_WAIT("the update", clock.elapsed(), qint64(17000 * kShortUpdateTimes));

    const QByteArray serial = kUpdatedControllerSerial.toLatin1();
    const QList<QByteArray> lines = m_device->ReceivedLines().Entries();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0], "&Brivona#E#" + serial);
    QCOMPARE(lines[1], "&Brivona#B#" + serial);
    const QByteArray chunk1 = Chunk1Of(m_spec);
    // The records in the order they were sent. Each slice is up to 24 bytes of chunk 1 as
    // uppercase hex: bytes 0–23, 24–47 and 48–49 of the 50.
    const QList<QByteArray> expectedRecords = {
        ":0000" "01" "03", ":0001" "01" "07", ":0002" "01" "09", ":0003" "01" "03",
        "*0000" + chunk1.left(24).toHex().toUpper(), "*0001" + chunk1.mid(24, 24).toHex().toUpper(),
        "*0002" + chunk1.mid(48).toHex().toUpper(), ":0003" "01" "09",
    };
    QCOMPARE(Records(*m_device), expectedRecords);
    // One EEPROM erase, one program erase, one reset, and the bootloader left again. The program
    // memory must hold exactly chunk 1.
    const sim::BootloaderSimState state = m_device->State();
    QCOMPARE(state.eepromErases, 1);
    QCOMPARE(state.programErases, 1);
    QCOMPARE(state.programMemory, chunk1);
    QCOMPARE(state.resets, 1);
    QVERIFY(!state.inBootloader);
    // The port is free again: the silent search finds the controller on it.
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_controllersTree")->topLevelItemCount(), 1);
    QCOMPARE(m_window->LastFirmwareFile(), file);
}

void FirmwareUpdateDlgSerialTest::refusedSliceStopsTheProgramming()
{
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("serial.fw_update"), m_spec);
    sim::BootloaderSimFaults faults;
    // The bootloader refuses slice 0, the first one. Chunk 2 keeps its default size here, because
    // this run stops before it would matter.
    faults.failedSlice = 0;
    RunUpdater(faults, [&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortUpdateTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        const QStringList lines = StatusLines(dialog);
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList {QStringLiteral("Programming device program memory..."),
                               QStringLiteral("Device program memory programming failed!"),
                               QStringLiteral("Programming FAILED! Please check device and retry...")}));
    });
    // The first slice, three times; nothing after it, no reset.
    QList<QByteArray> slices;
    // mid(5) strips the '*' and the four-digit record number and keeps only the slice's hex.
    for (const QByteArray& record : Records(*m_device)) {
        if (record.startsWith('*'))
            slices.append(record.mid(5));
    }
    const QByteArray first = Chunk1Of(m_spec).left(24).toHex().toUpper();
    QCOMPARE(slices, (QList<QByteArray> {first, first, first}));
    // With the program left empty and no reset, the device stays in its bootloader.
    QCOMPARE(m_device->State().resets, 0);
    QVERIFY(m_device->State().programMemory.isEmpty());
}

void FirmwareUpdateDlgSerialTest::portThatCannotOpenIsNamed()
{
    const QString file = WriteFirmwareFile(m_dir, QStringLiteral("serial.fw_update"), m_spec);
    // Declared outside the driver, so the descriptor can still be closed after the dialog has
    // gone.
    int holder = -1;
    RunUpdater({}, [&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortUpdateTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        // Another program holds the port.
        holder = ::open(QFile::encodeName(m_device->PortName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        const QStringList lines = StatusLines(dialog);
        const QString named = QStringLiteral("Could not open the serial port ") + m_device->PortName() + QLatin1Char('.');
        // Said for the application's line and for the bootloader's, each
        // before the step's own failure, which stays as it is.
        QCOMPARE(lines.count(named), 2);
        const qsizetype bootloader = lines.indexOf(QStringLiteral("Connecting to bootloader failed!"));
        // bootloader > 0 is checked first, so that at(bootloader - 1) stays in range. On failure
        // the whole status is printed.
        QVERIFY2(bootloader > 0 && lines.at(bootloader - 1) == named, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.last(), QStringLiteral("Programming FAILED! Please check device and retry..."));
    });
    // The port is only released after the updater has ended, so both of its opens met the lock.
    if (holder >= 0)
        ::close(holder);
    // RunUpdater cleared what the probe sent, so any byte here would come from the updater despite
    // the lock.
    QCOMPARE(m_device->ReceivedBytes(), QByteArray());
}

// The test's entry point, which runs every private slot of this class.
LULIB_CLIENT_TEST_MAIN(FirmwareUpdateDlgSerialTest)
#include "FirmwareUpdateDlgSerialTest.moc"
