// The firmware update as the demo shows it: lulib-sim, the program run.sh
// starts, as a child process inside the test's private network namespace,
// the main window in process, and the update file the build made for the
// simulated model. Find, connect, Firmware Update, check, upload: the run
// ends in "Programming PASSED...", and the search after it shows the
// version that the file brings. The waits of the chain are shortened; the
// benchmark times them at the device's pace.
#include "FirmwareDlgTestSupport.h"

#include "ClientSimFixture.h"
#include "ClientTestMain.h"

#include "FirmwareFile.h"
#include "WindowChild.h"
#include "sim/CSerialDeviceSim.h"
#include "sim/PrivateNetwork.h"
#include "sim/program/SimProgramProcess.h"

#include <QDir>

#include <memory>

using namespace lulib;
using namespace lulib::test;

namespace {

// A tenth of the device's waits: twice the share the in-process tests
// give, as the answers come from another process on a machine that may be
// busy.
const double kShortTimes = 0.1;
// lulib-sim's first device: the serial number of its number 1.
const QString kSerialNumber = QStringLiteral("0012AB000001");

// The file the build made for the model; empty when there is none.
QString BuiltFirmwareFile(const QString& model)
{
    const QStringList files =
        QDir(QStringLiteral(LULIB_SIM_FIRMWARE_DIR)).entryList({model + QStringLiteral("-*.fw_update")}, QDir::Files);
    return files.size() == 1 ? QDir(QStringLiteral(LULIB_SIM_FIRMWARE_DIR)).filePath(files.front()) : QString();
}

QString HeaderValue(const QString& fileName, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(firmware::kMaxFirmwareHeaderSize);
    return firmware::GetHeaderValue(bytes.left(bytes.indexOf('@')), key);
}

QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class FirmwareUpdateSimProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void updateShowsTheNewVersion_data();
    void updateShowsTheNewVersion();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimProgramProcess> m_sim;
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CUpdaterSeam> m_seam;
    std::unique_ptr<CLuLibClient> m_window;
};

void FirmwareUpdateSimProgramTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY(m_dir.isValid());
}

void FirmwareUpdateSimProgramTest::cleanup()
{
    m_window.reset();
    m_seam.reset();
    m_ports.reset();
    if (m_sim) {
        int exitCode = -1;
        QVERIFY(m_sim->Terminate(&exitCode));
        QCOMPARE(exitCode, 0);
    }
    m_sim.reset();
}

void FirmwareUpdateSimProgramTest::updateShowsTheNewVersion_data()
{
    QTest::addColumn<QStringList>("device");        // lulib-sim's arguments for it
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("logName");           // lulib-sim's name for it
    QTest::addColumn<QString>("commandPrefix");     // of the update commands on its line
    QTest::addColumn<QStringList>("recordStarts");  // of what its bootloader receives

    const QString link = m_dir.filePath(QStringLiteral("hvlux"));
    // The frames' marker 5A A5, as the log writes it.
    const QStringList frameStart {QStringLiteral("Z") + QChar(0xA5)};
    QTest::newRow("Ethernet ENLUX") << QStringList {QStringLiteral("--network"), QStringLiteral("ENLUX@10.77.0.11")}
                                    << QStringLiteral("ENLU1") << QStringLiteral("ENLUX-1") << QString() << frameStart;
    QTest::newRow("Ethernet ENLU4") << QStringList {QStringLiteral("--network"), QStringLiteral("ENLU4@10.77.0.13")}
                                    << QStringLiteral("ENLU4") << QStringLiteral("ENLU4-1") << QString() << frameStart;
    QTest::newRow("high-power on a serial line")
        << QStringList {QStringLiteral("--serial"), QStringLiteral("HVLUX=") + link} << QStringLiteral("HVLU1")
        << QStringLiteral("HVLUX-1") << QStringLiteral("&") << QStringList {QStringLiteral(":"), QStringLiteral("*")};
}

void FirmwareUpdateSimProgramTest::updateShowsTheNewVersion()
{
    QFETCH(QStringList, device);
    QFETCH(QString, model);
    QFETCH(QString, logName);
    QFETCH(QString, commandPrefix);
    QFETCH(QStringList, recordStarts);

    const QString file = BuiltFirmwareFile(model);
    QVERIFY2(!file.isEmpty(), qPrintable(model));
    const QString newVersion = HeaderValue(file, QStringLiteral("FIRMWARE_VERSION"));
    const int programSize = HeaderValue(file, QStringLiteral("CHUNK_1_SIZE")).toInt();
    QVERIFY(!newVersion.isEmpty() && programSize > 0);

    const QString log = m_dir.filePath(logName + QStringLiteral(".log"));
    m_sim = std::make_unique<SimProgramProcess>();
    QVERIFY2(m_sim->Start(device + QStringList {QStringLiteral("--log"), log}), qPrintable(m_sim->ErrorOutput()));
    QStringList ports;
    if (device.front() == QLatin1String("--serial"))
        ports.append(device.back().section(QLatin1Char('='), 1));
    m_ports = std::make_unique<sim::CScopedSerialPortList>(ports);

    m_seam = std::make_unique<CUpdaterSeam>();
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    QVERIFY(FindAndConnect(*m_window, kSerialNumber));
    const QString oldVersion = test::Child<QLabel>(*m_window, "m_fwVersionLabel")->text();
    QVERIFY2(oldVersion != newVersion, qPrintable(oldVersion));

    m_seam->driver = [&](CFirmwareUpdateDlg& dialog) {
        dialog.SetTimeScale(kShortTimes);
        test::Child<QLineEdit>(dialog, "m_fileNameEdit")->setText(file);
        test::Child<QPushButton>(dialog, "m_checkFirmwareButton")->click();
        QCOMPARE(StatusLines(dialog).last(),
                 QStringLiteral("Programming file is compatible with selected device... Programming is enabled... PASSED"));
        test::Child<QPushButton>(dialog, "m_updateFirmwareButton")->click();
        const QStringList lines = StatusLines(dialog);
        QVERIFY2(lines.last() == QLatin1String("Programming PASSED..."), qPrintable(lines.join(QLatin1Char('\n'))));
    };
    QVERIFY(test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->isEnabled());
    test::Child<QPushButton>(*m_window, "m_firmwareUpdateButton")->click();
    QCOMPARE(m_seam->updaterRuns, 1);

    // The search at the end of the run lists it again, with the new firmware.
    QTreeWidgetItem* row = ControllerRow(*m_window, kSerialNumber);
    QVERIFY(row);
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(row);
    QCOMPARE(test::Child<QLabel>(*m_window, "m_fwVersionLabel")->text(), newVersion);

    // What the controller received: its application's two commands, then
    // at least one bootloader record for every slice of the program.
    const QString entryStart = logName + QStringLiteral(": ");
    const QString command = entryStart + commandPrefix + QStringLiteral("Brivona#%1#") + kSerialNumber;
    const QStringList received = ReadLines(log);
    const qsizetype erase = received.indexOf(command.arg(QLatin1Char('E')));
    const qsizetype reset = received.indexOf(command.arg(QLatin1Char('B')));
    QVERIFY2(erase >= 0 && reset > erase, qPrintable(received.join(QLatin1Char('\n'))));
    qsizetype records = 0;
    for (const QString& entry : received.mid(reset + 1)) {
        for (const QString& start : recordStarts)
            records += entry.startsWith(entryStart + start) ? 1 : 0;
    }
    const int slices = (programSize + 23) / 24;
    QVERIFY2(records >= slices, qPrintable(QStringLiteral("%1 records for %2 slices").arg(records).arg(slices)));
}

LULIB_CLIENT_TEST_MAIN(FirmwareUpdateSimProgramTest)
#include "FirmwareUpdateSimProgramTest.moc"
