// Parameter files and lighthead definition files from the main window:
// save and reopen with the unsent edits, the remembered directories, failed
// loads and saves of both kinds in the log, a definition file on a serial controller with
// its labels, channel names and page, and the check against its limits.
#include "CPhysOutputWidget.h"
#include "CTriggerWidget.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "DescriptionPages.h"
#include "TimeBound.h"
#include "WindowChild.h"
#include "sim/CSerialLuxDeviceSim.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

using namespace lulib;
using namespace lulib::test;

namespace {

// Looks in column 1 of the controllers tree for a row whose text is exactly the given model. With
// several matches the first one is taken, and with none the result is null.
QTreeWidgetItem* RowOfModel(CLuLibClient& window, const QString& model)
{
    const QList<QTreeWidgetItem*> rows =
        test::Child<QTreeWidget>(window, "m_controllersTree")->findItems(model, Qt::MatchExactly, 1);
    return rows.isEmpty() ? nullptr : rows.front();
}

} // namespace

// Each slot starts from init with an empty temporary directory and no queued dialog answers. The
// Connect helpers then build the window and the simulated device. Every file dialog is answered
// from m_answers and recorded in m_dialogs, and every message box is answered Yes and recorded in
// m_boxes.
class ClientFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedFileReopensWithUnsentEdits();
    void failedLoadAndSaveShowInTheLog();
    void failedDefinitionLoadShowsInTheLog();
    void definitionFileFillsLightheadAndChannels();
    void hostileLightheadTextsShowAsText_data();
    void hostileLightheadTextsShowAsText();
    void checkAgainstLightheadSendsNothing();

private:
    // One file dialog as the window asked for it.
    struct FileDialogCall
    {
        ModalSeam::FileMode mode;
        QString caption;
        QString dir;
        QString filter;
    };

    bool ConnectNetworkDevice();
    bool ConnectSerialDevice();
    bool LoadDefinition(const QByteArray& vendor, const QByteArray& model);
    QString Write(const QString& name, const QByteArray& content);

    // One temporary directory serves the whole test object. Because init empties it, the files and
    // folders written by one slot never reach the next.
    QTemporaryDir m_dir;
    // Every file dialog the window asked for, in order. Slots read last() for the newest request
    // and size() to count cancelled ones.
    QList<FileDialogCall> m_dialogs;
    QStringList m_answers;   // the names the next file dialogs give, in order
    // Texts of the message boxes shown, filled by AnswerBoxesWithYes. An empty list at the end of
    // a slot means no box appeared.
    QStringList m_boxes;
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<sim::CSerialLuxDeviceSim> m_serial;
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CLuLibClient> m_window;
};

void ClientFilesTest::initTestCase()
{
    QString reason;
    // The simulators need a private network, so the whole test case fails with the reported reason
    // if InPrivateNetwork refuses.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientFilesTest::init()
{
    QVERIFY(m_dir.isValid());
    // Removing and recreating the directory clears what the previous slot wrote, such as
    // broken.lulib_par or the lights folder, so the remembered dialog directories are checked
    // against fresh paths.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_dialogs.clear();
    m_answers.clear();
    m_boxes.clear();
    AnswerBoxesWithYes(&m_boxes);
    // The seam records each request and hands out the next queued name. An empty queue gives an
    // empty name, which the window takes as a cancelled dialog, as the two bare clicks in
    // savedFileReopensWithUnsentEdits show.
    Modal().fileName = [this](QWidget*, ModalSeam::FileMode mode, const QString& caption, const QString& dir,
                              const QString& filter) {
        m_dialogs.append({mode, caption, dir, filter});
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    };
    // The description page search starts at a bin folder inside the temporary directory, so the
    // pages the slots write under defs are the ones looked up.
    SetPageSearchStart(m_dir.filePath(QStringLiteral("bin")));
}

void ClientFilesTest::cleanup()
{
    // The window goes first, while the simulators it is connected to still exist. Then the devices
    // and the port list go, and finally the page search start and the modal seams are reset for
    // the next slot.
    m_window.reset();
    m_device.reset();
    m_serial.reset();
    m_ports.reset();
    SetPageSearchStart(QString());
    ResetModal();
}

// Creates missing parent folders, then writes the content. It returns the full path, or an empty
// string if the open or the full write failed; queued as a dialog answer, that empty string would
// read as a cancel.
QString ClientFilesTest::Write(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

bool ClientFilesTest::ConnectNetworkDevice()
{
    // Starts the network simulator for device 0, shows a new window, and finds and connects by
    // serial number. It returns false if the simulator cannot start or the connect fails.
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    if (!m_device->Start())
        return false;
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    return FindAndConnect(*m_window, m_device->Identity().serialNumber);
}

bool ClientFilesTest::ConnectSerialDevice()
{
    // The serial simulator reports model LU1. The scoped port list puts its port in the list the
    // search sees, and the row with that model is then selected and connected.
    m_serial = std::make_unique<sim::CSerialLuxDeviceSim>("LU1");
    if (!m_serial->Start())
        return false;
    m_ports = std::make_unique<sim::CScopedSerialPortList>(QStringList{m_serial->PortName()});
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    m_window->FindAllControllers(true);
    return SelectAndConnect(*m_window, RowOfModel(*m_window, QStringLiteral("LU1")));
}

// Queues a definition file for the next dialog and clicks Load. It succeeds only if the selected
// controller then has exactly one lighthead. If the button is disabled it returns false without
// clicking, and the answer stays queued.
bool ClientFilesTest::LoadDefinition(const QByteArray& vendor, const QByteArray& model)
{
    // The file always lands in lights/head.lulib_did, so the next definition dialog is expected to
    // start in the lights folder.
    m_answers << Write(QStringLiteral("lights/head.lulib_did"), LightheadDefinitionFile(vendor, model));
    if (!test::Child<QPushButton>(*m_window, "m_loadDidButton")->isEnabled())
        return false;
    test::Child<QPushButton>(*m_window, "m_loadDidButton")->click();
    return m_window->GetSelectedController().GetLightheadCount() == 1;
}

void ClientFilesTest::savedFileReopensWithUnsentEdits()
{
    QVERIFY(ConnectNetworkDevice());
    CTriggerWidget& triggers = *m_window->GetTriggerWidget();
    CPhysOutputWidget& outputs = *m_window->GetPhysOutputWidget();
    // These edits are never applied: delay 77, current 1234 and trigger index 0 go into the file
    // straight from the panels.
    triggers.Rows()[0].delaySpin->setValue(77);
    outputs.CurrentRows()[1].currentSpin->setValue(1234);
    outputs.CurrentRows()[1].triggerCombo->setCurrentIndex(0);
    // Taken before any file work, so the final comparison shows that neither the save nor the
    // opens sent a line.
    const int linesBefore = m_device->ReceivedLines().Count();

    const QString saved = m_dir.filePath(QStringLiteral("params/set.lulib_par"));
    // The params folder is created first so that the save can succeed.
    QDir().mkpath(QFileInfo(saved).absolutePath());
    m_answers << saved;
    test::Child<QPushButton>(*m_window, "m_saveButton")->click();
    QVERIFY(QFileInfo(saved).size() > 0);
    QCOMPARE(m_dialogs.last().mode, ModalSeam::FileMode::Save);
    QCOMPARE(m_dialogs.last().caption, QStringLiteral("Save LuLib parameter to file"));
    // Nothing has been opened or saved yet, so the first save dialog starts in ".".
    QCOMPARE(m_dialogs.last().dir, QStringLiteral("."));
    QCOMPARE(m_dialogs.last().filter, QStringLiteral("LuLib parameter files (*.lulib_par)"));

    // Other values in the panels, then the file back.
    triggers.Rows()[0].delaySpin->setValue(5);
    outputs.CurrentRows()[1].currentSpin->setValue(10);
    // Different values are applied before the open, so the 77 and 1234 read back can only come
    // from the file.
    m_window->Apply(m_window->GetSelectedController());
    m_answers << saved;
    test::Child<QPushButton>(*m_window, "m_openButton")->click();
    QCOMPARE(m_dialogs.last().mode, ModalSeam::FileMode::Open);
    QCOMPARE(m_dialogs.last().caption, QStringLiteral("Open LuLib parameter from file"));
    QCOMPARE(m_dialogs.last().dir, QFileInfo(saved).absolutePath());
    QCOMPARE(triggers.Rows()[0].delaySpin->value(), 77);
    QCOMPARE(outputs.CurrentRows()[1].currentSpin->value(), 1234);
    QCOMPARE(outputs.CurrentRows()[1].triggerCombo->currentIndex(), 0);

    // A cancelled dialog keeps the directory of the file opened before.
    test::Child<QPushButton>(*m_window, "m_openButton")->click();
    // Neither click has a queued answer, so both dialogs return empty names. That makes four
    // dialogs in all: one save, one open and two cancelled opens.
    test::Child<QPushButton>(*m_window, "m_openButton")->click();
    QCOMPARE(m_dialogs.size(), 4);
    QCOMPARE(m_dialogs.last().dir, QFileInfo(saved).absolutePath());
    // Files never talk to the device, and no box was shown.
    QCOMPARE(m_device->ReceivedLines().Count(), linesBefore);
    QVERIFY(m_boxes.isEmpty());
}

void ClientFilesTest::failedLoadAndSaveShowInTheLog()
{
    QVERIFY(ConnectNetworkDevice());
    CTriggerWidget& triggers = *m_window->GetTriggerWidget();
    triggers.Rows()[0].delaySpin->setValue(42);
    // Delay 42 is applied so that, after the broken file, the spin box can be checked for keeping
    // the old value.
    m_window->Apply(m_window->GetSelectedController());
    // This is a reference to the first controller's log, so its size grows as the window appends.
    // The count is taken now.
    const auto& log = m_window->GetControllerLogs().front().messages;
    const int before = log.size();

    // Valid XML whose root element is not a parameter set.
    m_answers << Write(QStringLiteral("broken.lulib_par"), "<?xml version=\"1.0\"?><not_params/>");
    test::Child<QPushButton>(*m_window, "m_openButton")->click();
    QCOMPARE(triggers.Rows()[0].delaySpin->value(), 42);   // the old values stay
    QVERIFY(log.size() > before);
    QVERIFY(QString::fromStdString(log.last().text).startsWith(QLatin1String("Could not load the parameter file")));
    // The failure message is logged at priority 2, and no box is shown for it.
    QCOMPARE(log.last().priority, 2u);

    const int afterLoad = log.size();
    // The missing/folder path is never created, so the save has to fail.
    m_answers << m_dir.filePath(QStringLiteral("missing/folder/set.lulib_par"));
    test::Child<QPushButton>(*m_window, "m_saveButton")->click();
    QVERIFY(log.size() > afterLoad);
    QVERIFY(QString::fromStdString(log.last().text).startsWith(QLatin1String("Could not save the parameter file")));
    // The rows are in the Log tab's list, and no box was shown.
    QVERIFY(!test::Child<QTreeWidget>(*m_window, "m_logList")
                 ->findItems(QStringLiteral("Could not save"), Qt::MatchStartsWith, 3)
                 .isEmpty());
    QVERIFY(m_boxes.isEmpty());
}

void ClientFilesTest::failedDefinitionLoadShowsInTheLog()
{
    QVERIFY(ConnectSerialDevice());
    QVERIFY(test::Child<QPushButton>(*m_window, "m_loadDidButton")->isEnabled());
    const auto& log = m_window->GetControllerLogs().front().messages;
    const int before = log.size();
    // Valid XML with the wrong root. The expected message ends with the full path of this file.
    const QString broken = Write(QStringLiteral("broken.lulib_did"), "<?xml version=\"1.0\"?><not_a_lighthead/>");
    m_answers << broken;
    test::Child<QPushButton>(*m_window, "m_loadDidButton")->click();
    // Nothing from the broken file is kept as a lighthead.
    QCOMPARE(m_window->GetSelectedController().GetLightheadCount(), 0);
    QVERIFY(log.size() > before);
    const QString text = QString::fromStdString(log.last().text);
    QVERIFY2(text == QLatin1String("Could not load the lighthead definition file ") + broken, qPrintable(text));
    QCOMPARE(log.last().priority, 2u);
    QVERIFY(m_boxes.isEmpty());
}

void ClientFilesTest::definitionFileFillsLightheadAndChannels()
{
    // The page path follows vendor and model, defs/lights/Acme/RL-120.htm, and it is written
    // before connecting.
    const QString page = Write(QStringLiteral("defs/lights/Acme/RL-120.htm"), "<p>The RL-120 lighthead</p>");
    QVERIFY(ConnectSerialDevice());
    CLuLibClient& w = *m_window;
    // Before any definition is loaded on this serial controller, Detect is off, Load is on, and
    // Check stays off until a lighthead exists.
    QVERIFY(!test::Child<QPushButton>(w, "m_detectDidButton")->isEnabled());
    QVERIFY(test::Child<QPushButton>(w, "m_loadDidButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(w, "m_checkParamsButton")->isEnabled());
    const QByteArray linesBefore = m_serial->ReceivedBytes();

    QVERIFY(LoadDefinition("Acme", "RL-120"));
    QCOMPARE(m_dialogs.last().caption, QStringLiteral("Open digital lighthead signature from file"));
    QCOMPARE(m_dialogs.last().filter, QStringLiteral("LuLib lighthead signature files (*.lulib_did)"));
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), QStringLiteral("Acme"));
    QCOMPARE(test::Child<QLabel>(w, "m_lightModelLabel")->text(), QStringLiteral("RL-120"));
    // The serial 7 comes from LightheadDefinitionFile, not from the vendor and model passed in.
    QCOMPARE(test::Child<QLabel>(w, "m_lightSerialLabel")->text(), QStringLiteral("7"));
    QVERIFY(test::Child<QPushButton>(w, "m_checkParamsButton")->isEnabled());
    QCOMPARE(w.GetPhysOutputWidget()->CurrentRows()[0].nameLabel->text(), QStringLiteral("LED 1 (Ch1)"));
    // The link is the file URL of the page written above, and the browser shows that page's text.
    QCOMPARE(test::Child<QLabel>(w, "m_lightDescLink")->text(), QUrl::fromLocalFile(page).toString());
    QCOMPARE(test::Child<QTextBrowser>(w, "m_lightDescBrowser")->toPlainText(), QStringLiteral("The RL-120 lighthead"));

    // The next definition dialog starts where this one ended.
    test::Child<QPushButton>(w, "m_loadDidButton")->click();
    QCOMPARE(m_dialogs.last().dir, m_dir.filePath(QStringLiteral("lights")));
    // Loading a definition sends no bytes to the serial device.
    QCOMPARE(m_serial->ReceivedBytes(), linesBefore);
}

void ClientFilesTest::hostileLightheadTextsShowAsText_data()
{
    // Vendor and model texts that must show only as text. The climbing rows would step out of
    // defs/lights if joined into a path, the markup rows hold entities that read as tags, and one
    // row holds a control character entity. The addressed column tells whether the description
    // link is filled in.
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("addressed");
    QTest::newRow("vendor climbs") << QByteArray("..") << QByteArray("RL-120") << false;
    QTest::newRow("model climbs") << QByteArray("Acme") << QByteArray("../../../secret") << false;
    QTest::newRow("markup") << QByteArray("&lt;b&gt;Acme") << QByteArray("&lt;i&gt;RL") << true;
    QTest::newRow("control character") << QByteArray("Ac&#x9;me") << QByteArray("RL") << false;
    QTest::newRow("ten thousand characters") << QByteArray(10000, 'v') << QByteArray(10000, 'm') << true;
}

void ClientFilesTest::hostileLightheadTextsShowAsText()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, model);
    QFETCH(bool, addressed);
    // The Acme folder exists, and secret pages sit where the climbing names would lead under the
    // pattern defs/lights/<vendor>/<model>.htm. For example, ".." with RL-120 gives
    // defs/RL-120.htm, and Acme with ../../../secret gives secret.htm at the root.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("defs/lights/Acme"))));
    Write(QStringLiteral("secret.htm"), "<p>secret</p>");
    Write(QStringLiteral("defs/RL-120.htm"), "<p>secret</p>");
    QVERIFY(ConnectSerialDevice());
    QVERIFY(LoadDefinition(vendor, model));
    CLuLibClient& w = *m_window;
    const ILuLightheadValue lighthead = w.GetSelectedController().GetLighthead(0);
    // The labels show the texts as they are.
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->text(), QString::fromStdString(lighthead.GetVendor()));
    QCOMPARE(test::Child<QLabel>(w, "m_lightVendorLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(test::Child<QLabel>(w, "m_lightModelLabel")->textFormat(), Qt::PlainText);
    const QString text = test::Child<QTextBrowser>(w, "m_lightDescBrowser")->toPlainText();
    // In every row no page is found. The browser shows the "File: … not found!" text and has no
    // source loaded, so neither secret page is read.
    QVERIFY2(text.startsWith(QLatin1String("File:")) && text.endsWith(QLatin1String(" not found!")), qPrintable(text));
    QVERIFY(test::Child<QTextBrowser>(w, "m_lightDescBrowser")->source().isEmpty());
    // The link is filled for the markup and long rows, and left empty for the climbing and
    // control-character rows.
    QCOMPARE(!test::Child<QLabel>(w, "m_lightDescLink")->text().isEmpty(), addressed);
    if (addressed)
        QVERIFY(text.contains(QString::fromStdString(lighthead.GetVendor())));
}

void ClientFilesTest::checkAgainstLightheadSendsNothing()
{
    QVERIFY(ConnectSerialDevice());
    QVERIFY(LoadDefinition("Acme", "RL-120"));
    CLuLibClient& w = *m_window;
    QVERIFY(SelectRunningMode(w, LULIB_RUNNING_MODE_CONTINUOUS));
    QSpinBox* current = w.GetPhysOutputWidget()->CurrentRows()[0].currentSpin;
    // Current 2000 lies far above the lighthead's limit in continuous mode.
    current->setValue(2000);
    const QByteArray seen = m_serial->ReceivedBytes();
    test::Child<QPushButton>(w, "m_checkParamsButton")->click();
    // The lighthead's DC limit (0.35 A) holds in continuous mode.
    QVERIFY2(current->value() > 0 && current->value() <= 350, qPrintable(QString::number(current->value())));
    QCOMPARE(test::Child<QComboBox>(w, "m_modeCB")->currentData().toUInt(), LULIB_RUNNING_MODE_CONTINUOUS);
    // The check did not start a transaction.
    QVERIFY(w.GetTransactionController().IsNull());
    // A software trigger through the same library and line marks the end:
    // the device got nothing before it. It is sent from the event loop, after
    // whatever the check may have posted there.
    const QByteArray marker = "B\r";
    bool sent = false;
    // A zero-delay single shot queues the trigger behind anything already posted to the event
    // loop.
    QTimer::singleShot(0, this, [&] { sent = w.GetSelectedController().SendSoftwareTrigger(0); });
    QTRY_VERIFY_WITH_TIMEOUT(sent, int(TimeBoundMs(0)));
    // The slot waits for exactly the earlier bytes plus the marker. Any byte from the check would
    // then show up in the comparison before the marker.
    QVERIFY(m_serial->WaitForReceivedBytes(seen.size() + marker.size(), int(TimeBoundMs(500))));
    QCOMPARE(m_serial->ReceivedBytes(), seen + marker);
}

LULIB_CLIENT_TEST_MAIN(ClientFilesTest)
#include "ClientFilesTest.moc"
