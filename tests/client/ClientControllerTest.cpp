// The main window against the real library and simulated controllers of
// every family, inside the test's private network namespace: search, tree,
// connect, enable rules, state display, send, progress and its abort, the
// event log and a dropped connection. Each case asserts on what the
// simulated device saw.
#include "CCallbackEventHandler.h"
#include "CLuLibClient.h"
#include "TimeBound.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "TTreeWidgetItem.h"
#include "CFindDlg.h"
#include "CSetDeviceIpDlg.h"
#include "CUdpDlg.h"
#include "WindowChild.h"

#include "sim/CNetworkProtocolSim.h"
#include "sim/CSerialDeviceSim.h"
#include "sim/CSerialLuxDeviceSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"
#include "sim/RequestSequence.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

using namespace lulib;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;

namespace {

// The serial number the tree does not show, to find a row by its address.
const char* const kEthernetAddress = "10.77.0.10";
// Sim index 1 (the high-power family) answers at this address, as its row "Sim 1" shows.
const char* const kHighPowerAddress = "10.77.0.11";
// Sim 2 announces this address in its discovery answer, so its row is listed but shown as not
// connectable.
const char* const kOtherSubnetAddress = "192.168.5.5";

// Counts the paint events a widget gets.
class CPaintCounter : public QObject
{
public:
    // The counter filters its widget's events from here on; Qt removes the filter when the counter
    // is destroyed.
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return m_count; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // Returning false lets the widget paint as usual; the filter only counts.
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

class ClientControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findListsEveryFamily();
    void cancelledFindKeepsTreeAndSelection();
    void findPaintsOnlyWhatItsStartChanged();
    void connectReadsAllAndShowsIdentity();
    void enableRules();
    void modeComboFollowsOfferedModes();
    void labelFormatsAndPlainDeviceTexts();
    void sendOnlyAfterYes();
    void silentDeviceIsAbortedAtTheTimeLimit();
    void deviceMessagesBecomeLogRows();
    void failedCallbackRegistrationShowsInEveryLog();
    void logLimitResetAndSave();
    void logSaveFailuresAreReported();
    void logFilterDoesNotReadTheEntryText();
    void droppedConnectionEndsWatching();
    void sendOnADroppingLinkEndsWatching();
    void logRedrawRunsNoQueuedEvents();
    void consoleAddressFollowsSelection();
    void serialControllerConnectsAndF3FreesItsPort();
    void failedReconnectAfterF3ShowsInTheRow();
    void acceptedSetAddressSearchesAgainSilently();
    void wrapperValuesOfAController();

private:
    sim::CNetworkProtocolSim& AddNetwork(int index, const QString& classToken,
                                         const sim::CNetworkControllerSim::Options& options = {});
    // The Find click goes through the modal hook set in init, which returns m_findDialogResult
    // instead of running the dialog.
    void StartWindowAndFind();
    // This is null when no row, or more than one row, has exactly this text in the connection
    // column.
    QTreeWidgetItem* Row(const QString& connection) const;
    Controller Select(const QString& connection);
    // Connects the selected controller through the window and waits until
    // the first read has ended.
    void ConnectSelected();
    // Connects the Ethernet controller and starts a read that its device
    // leaves unfinished; clock starts with the read.
    void StartSilentRead(QElapsedTimer& clock);
    // This gives the time, priority, source and text columns, or an empty list when the row does
    // not exist.
    QStringList LogRow(int row) const;
    void Log(Controller device, uint32_t priority, const QString& text);

    // The vector index matches the index given to AddNetwork in init: 0 is the Ethernet sim, 1 the
    // high-power sim, 2 the sim in the other subnet.
    std::vector<std::unique_ptr<sim::CNetworkProtocolSim>> m_sims;
    std::unique_ptr<sim::CSerialLuxDeviceSim> m_serial;
    std::unique_ptr<sim::CScopedSerialPortList> m_ports;
    std::unique_ptr<CLuLibClient> m_window;
    std::unique_ptr<test::CModalRecorder> m_modal;   // message boxes and the save dialog
    // The modal hook counts every dialog that is neither the console nor the set-address dialog as
    // a Find dialog run.
    int m_findDialogRuns = 0;
    // Runs when the Find dialog would show (before the search).
    std::function<void()> m_onFindDialog;
    int m_findDialogResult = QDialog::Accepted;
    QString m_consoleAddress;
    // This records whether the selected controller stayed connected while the console dialog was
    // running.
    bool m_connectedDuringConsole = true;
    bool m_unplugDuringConsole = false;   // the serial device goes while the console runs
    // These are the address shown by the set-address dialog and the result the hook returns for
    // it.
    QString m_setAddressShown;
    int m_setAddressResult = QDialog::Accepted;
};

// Every case needs the private network namespace; without it the run fails once, with the reason.
void ClientControllerTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

// All recorded dialog state is reset, so each case sees only its own dialogs.
void ClientControllerTest::init()
{
    m_modal = std::make_unique<test::CModalRecorder>();
    m_findDialogRuns = 0;
    m_findDialogResult = QDialog::Accepted;
    m_onFindDialog = nullptr;
    m_consoleAddress.clear();
    m_connectedDuringConsole = true;
    m_unplugDuringConsole = false;
    m_setAddressShown.clear();
    m_setAddressResult = QDialog::Accepted;
    // No dialog runs its own loop: each exec returns at once with the result chosen here.
    Modal().exec = [this](QDialog* dialog) {
        // The console records what it would show and whether the controller was still connected.
        // It can unplug the serial device mid-run, and it is always rejected.
        if (auto* console = qobject_cast<CUdpDlg*>(dialog)) {
            m_consoleAddress = test::Child<QLineEdit>(*console, "m_address")->text();
            m_connectedDuringConsole = !m_window->GetSelectedController().IsNull()
                                       && m_window->GetSelectedController().IsConnected();
            if (m_unplugDuringConsole)
                m_serial->Stop();
            return int(QDialog::Rejected);
        }
        if (auto* setAddress = qobject_cast<CSetDeviceIpDlg*>(dialog)) {
            m_setAddressShown = test::Child<QLineEdit>(*setAddress, "m_ipAddress")->text();
            return m_setAddressResult;
        }
        ++m_findDialogRuns;
        if (m_onFindDialog)
            m_onFindDialog();
        return m_findDialogResult;
    };

    // Two controllers are started in the namespace: index 0 of the Ethernet family and index 1 of
    // the high-power family.
    AddNetwork(0, QStringLiteral("ENLUX"));
    AddNetwork(1, QStringLiteral("HVLUX"));
    // Answers from inside the namespace, but for an address outside every
    // local network.
    sim::NetworkDeviceIdentity elsewhere = sim::MakeNetworkDevice(2, QStringLiteral("ENLUX"));
    elsewhere.address = QHostAddress(QString::fromLatin1(kOtherSubnetAddress));
    sim::CNetworkControllerSim::Options options;
    options.discoveryAnswer = sim::DiscoveryAnswer(elsewhere);
    // The third sim answers discovery for an address outside every local network.
    AddNetwork(2, QStringLiteral("ENLUX"), options);

    m_serial = std::make_unique<sim::CSerialLuxDeviceSim>("LU1");
    QVERIFY(m_serial->Start());
    // The port list holds only the serial sim's port, for as long as this object lives.
    m_ports = std::make_unique<sim::CScopedSerialPortList>(
        std::initializer_list<const sim::CSerialDeviceSim*>{m_serial.get()});
}

// The window goes first, so that no window is left to use the simulated devices or the port list
// when they are destroyed.
void ClientControllerTest::cleanup()
{
    m_window.reset();
    m_ports.reset();
    m_serial.reset();
    m_sims.clear();
    m_modal.reset();
}

sim::CNetworkProtocolSim& ClientControllerTest::AddNetwork(int index, const QString& classToken,
                                                           const sim::CNetworkControllerSim::Options& options)
{
    m_sims.push_back(std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(index, classToken), options));
    // QVERIFY returns from the function it is in, which cannot return plainly from one that
    // returns a reference, so it runs in a lambda. A failed start is recorded and the sim is still
    // returned.
    [this] { QVERIFY(m_sims.back()->Start()); }();
    return *m_sims.back();
}

void ClientControllerTest::StartWindowAndFind()
{
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
}

QTreeWidgetItem* ClientControllerTest::Row(const QString& connection) const
{
    const QList<QTreeWidgetItem*> rows =
        test::Child<QTreeWidget>(*m_window, "m_controllersTree")->findItems(connection, Qt::MatchExactly, 0);
    return rows.size() == 1 ? rows.front() : nullptr;
}

// Both the current item and the selection are set, as a user's click would set them. The cast
// takes every tree row to be a controller row.
Controller ClientControllerTest::Select(const QString& connection)
{
    QTreeWidgetItem* row = Row(connection);
    if (!row)
        return Controller();
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(row);
    row->setSelected(true);
    // The result is null when the connection text matches no single row.
    return static_cast<TTreeWidgetItem<Controller>*>(row)->GetValue();
}

void ClientControllerTest::ConnectSelected()
{
    test::Child<QPushButton>(*m_window, "m_connectButton")->click();
    // The window may take up to 8 s to finish the connect and its first read.
    QVERIFY(test::WaitForIdle(*m_window, 8000));
    QVERIFY(m_window->GetSelectedController().IsConnected());
}

void ClientControllerTest::StartSilentRead(QElapsedTimer& clock)
{
    StartWindowAndFind();
    Select(kEthernetAddress);
    ConnectSelected();
    // The device leaves its next reply to RA unfinished, so the read cannot end by itself.
    m_sims[0]->CutNextReply("RA", 1);
    clock.start();
    test::Child<QPushButton>(*m_window, "m_readButton")->click();
    // A transaction controller is set, so the window is now watching the read.
    QVERIFY(!m_window->GetTransactionController().IsNull());
}

QStringList ClientControllerTest::LogRow(int row) const
{
    const QTreeWidgetItem* item = test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItem(row);
    if (!item)
        return {};
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

void ClientControllerTest::Log(Controller device, uint32_t priority, const QString& text)
{
    test::LogMessage(*m_window, device, priority, text);
}

// A search lists four rows: the three network sims and the serial sim. The Find dialog runs once.
void ClientControllerTest::findListsEveryFamily()
{
    StartWindowAndFind();
    QCOMPARE(m_findDialogRuns, 1);
    QTreeWidget* tree = test::Child<QTreeWidget>(*m_window, "m_controllersTree");
    QCOMPARE(tree->topLevelItemCount(), 4);

    struct Expected
    {
        QString connection, model, name, toolTip, icon;
    };
    const Expected expected[] = {
        {kEthernetAddress, "ENLU1", "Sim 0", "Disconnected", ":/images/Delete.png"},
        {kHighPowerAddress, "HVLU1", "Sim 1", "Disconnected", ":/images/Delete.png"},
        {kOtherSubnetAddress, "ENLU1", "Sim 2", "Not connectable", ":/images/Warning.png"},
        {m_serial->PortName(), "LU1", "", "Disconnected", ":/images/Delete.png"},
    };
    for (const Expected& e : expected) {
        QTreeWidgetItem* row = Row(e.connection);
        QVERIFY2(row, qPrintable(e.connection));
        QCOMPARE(row->text(1), e.model);
        QCOMPARE(row->text(2), e.name);
        QCOMPARE(row->toolTip(0), e.toolTip);
        QCOMPARE(row->icon(0).pixmap(16).toImage(), QIcon(e.icon).pixmap(16).toImage());
    }
    // The window keeps one log for each of the four controllers.
    QCOMPARE(m_window->GetControllerLogs().size(), size_t(4));
    QVERIFY(test::Child<QLabel>(*m_window, "m_lastOpTime")->text().endsWith(QStringLiteral(" [ms]")));
    // Nothing selected after a search: only Find.
    QVERIFY(test::Child<QPushButton>(*m_window, "m_findButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(*m_window, "m_connectButton")->isEnabled());
}

// The search holds the event loop for its waits: what its start changed (the
// disabled actions) is painted before it, and nothing else of the window
// (whose tree of many rows would take long to paint again): Help, always
// enabled, is not painted again.
void ClientControllerTest::findPaintsOnlyWhatItsStartChanged()
{
    StartWindowAndFind();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The layouts and paints that the first search left pending are done.
    QTest::qWait(100);
    CPaintCounter find(test::Child<QPushButton>(*m_window, "m_findButton"));
    CPaintCounter help(test::Child<QPushButton>(*m_window, "m_helpButton"));
    int findPaints = -1;
    int helpPaints = -1;
    // The counts are taken when the Find dialog would show, before the search holds the event
    // loop.
    m_onFindDialog = [&] {
        findPaints = find.Count();
        helpPaints = help.Count();
    };
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
    QCOMPARE(m_findDialogRuns, 2);
    // Find is painted exactly once, as it goes disabled; Help stays unpainted.
    QCOMPARE(findPaints, 1);   // disabled
    QCOMPARE(helpPaints, 0);
}

// A rejected Find dialog searches nothing. Tree, selection and enabled controls stay as they were.
void ClientControllerTest::cancelledFindKeepsTreeAndSelection()
{
    StartWindowAndFind();
    const Controller selected = Select(kEthernetAddress);
    QVERIFY(!selected.IsNull());
    m_findDialogResult = QDialog::Rejected;
    const int discoveries = m_sims[0]->DiscoveryRequestCount();
    test::Child<QPushButton>(*m_window, "m_findButton")->click();
    QCOMPARE(m_findDialogRuns, 2);
    // The Ethernet sim sees no new discovery request.
    QCOMPARE(m_sims[0]->DiscoveryRequestCount(), discoveries);
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_controllersTree")->topLevelItemCount(), 4);
    QVERIFY(m_window->GetSelectedController() == selected);
    QVERIFY(test::Child<QPushButton>(*m_window, "m_connectButton")->isEnabled());
    QVERIFY(test::Child<QTabWidget>(*m_window, "m_tabWidget")->isTabEnabled(4));   // attached again
    // The first word of the time label is its milliseconds.
    const int shownMs = test::Child<QLabel>(*m_window, "m_lastOpTime")->text().section(QLatin1Char(' '), 0, 0).toInt();
    // Nothing was searched.
    QVERIFY_WITHIN_BUDGET("the cancelled search", shownMs, 0);
}

void ClientControllerTest::connectReadsAllAndShowsIdentity()
{
    StartWindowAndFind();
    sim::CNetworkProtocolSim& device = *m_sims[0];
    Select(kEthernetAddress);
    ConnectSelected();
    // The connect and its first read, as the device saw them.
    const QList<QByteArray> lines = device.ReceivedLines().Entries();
    // When fewer than three lines arrived, the message lists them before the exact comparison.
    QVERIFY2(lines.size() >= 3, lines.join(' ').constData());
    QCOMPARE(lines, QList<QByteArray>({"+", "RA", "-"}));

    CLuLibClient& w = *m_window;
    QCOMPARE(Row(kEthernetAddress)->toolTip(0), QStringLiteral("Connected"));
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->text(), QStringLiteral("ENLU1"));
    QCOMPARE(test::Child<QLabel>(w, "m_userNameLabel")->text(), QStringLiteral("Sim 0"));
    QCOMPARE(test::Child<QLabel>(w, "m_fwVersionLabel")->text(), device.Identity().firmwareVersion);
    QVERIFY(!test::Child<QLabel>(w, "m_uniqueLabel")->text().isEmpty());
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(0, 0)->text(), QStringLiteral("Controller Vendor"));
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(0, 1)->text(), QStringLiteral("Brivona"));
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(1, 1)->text(), device.Identity().serialNumber);
    QCOMPARE(test::Child<QTableWidget>(w, "m_statusTable")->item(2, 1)->text(), device.Identity().hardwareVersion);
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::Child<QLabel>(w, "m_lastOpTime")->text().endsWith(QStringLiteral(" [ms]")));

    // Another selection detaches the panels from it but keeps it connected.
    const Controller ethernet = w.GetSelectedController();
    // The selection moves to the high-power controller while the Ethernet one stays connected and
    // its row says so.
    Select(kHighPowerAddress);
    QVERIFY(ethernet.IsConnected());
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->text(), QStringLiteral("HVLU1"));
    QCOMPARE(Row(kEthernetAddress)->toolTip(0), QStringLiteral("Connected"));
    // No selection: every tab disabled, every value empty.
    test::Child<QTreeWidget>(w, "m_controllersTree")->clearSelection();
    for (int i = 0; i < test::Child<QTabWidget>(w, "m_tabWidget")->count(); ++i)
        QVERIFY(!test::Child<QTabWidget>(w, "m_tabWidget")->isTabEnabled(i));
    for (QLabel* label :
         {test::Child<QLabel>(w, "m_typeLabel"), test::Child<QLabel>(w, "m_userNameLabel"),
          test::Child<QLabel>(w, "m_uniqueLabel"), test::Child<QLabel>(w, "m_fwVersionLabel"),
          test::Child<QLabel>(w, "m_temperatureLabel"), test::Child<QLabel>(w, "m_faultCodeLabel"),
          test::Child<QLabel>(w, "m_inputVoltageLabel"), test::Child<QLabel>(w, "m_maxInputPowerLabel")})
        QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
    QCOMPARE(test::Child<QComboBox>(w, "m_modeCB")->count(), 0);
}

// The cases run in order, and each builds on the state the one before left.
void ClientControllerTest::enableRules()
{
    StartWindowAndFind();
    CLuLibClient& w = *m_window;
    struct Control
    {
        const char* name;
        std::function<bool()> enabled;
    };
    const std::vector<Control> controls = {
        {"find", [&] { return test::Child<QPushButton>(w, "m_findButton")->isEnabled(); }},
        {"set address", [&] { return test::Child<QPushButton>(w, "m_setIpButton")->isEnabled(); }},
        {"connect", [&] { return test::Child<QPushButton>(w, "m_connectButton")->isEnabled(); }},
        {"disconnect", [&] { return test::Child<QPushButton>(w, "m_disconnectButton")->isEnabled(); }},
        {"parameters tab", [&] { return test::Child<QTabWidget>(w, "m_tabWidget")->isTabEnabled(0); }},
        {"lightheads tab", [&] { return test::Child<QTabWidget>(w, "m_tabWidget")->isTabEnabled(1); }},
        {"read", [&] { return test::Child<QPushButton>(w, "m_readButton")->isEnabled(); }},
        {"send", [&] { return test::Child<QPushButton>(w, "m_sendButton")->isEnabled(); }},
        {"firmware update", [&] { return test::Child<QPushButton>(w, "m_firmwareUpdateButton")->isEnabled(); }},
    };
    // Each state, in the order of the controls above.
    struct Case
    {
        const char* state;
        std::function<void()> reach;
        QList<bool> expected;
    };
    const Case cases[] = {
        {"nothing selected", [] {}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"not connectable", [&] { Select(kOtherSubnetAddress); }, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"disconnected", [&] { Select(kEthernetAddress); }, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"connected", [&] { ConnectSelected(); }, {1, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"high power connected", [&] { Select(kHighPowerAddress); ConnectSelected(); }, {1, 0, 0, 1, 1, 0, 1, 1, 1}},
        {"watching a read",
         [&] {
             // The read is left unfinished on the high-power sim and started through the slot, so
             // the window watches it and disables every control.
             m_sims[1]->CutNextReply("RA", 1);
             w.OnReadController();
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The watch is on the high-power controller; the Ethernet one may start nothing now.
        {"other controller while watching", [&] { Select(kEthernetAddress); }, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        c.reach();
        for (size_t i = 0; i < controls.size(); ++i)
            QVERIFY2(controls[i].enabled() == c.expected.at(int(i)),
                     qPrintable(QStringLiteral("%1: %2").arg(c.state, controls[i].name)));
    }
    // The selected controller may not start a second transaction meanwhile.
    const Controller ethernet = w.GetSelectedController();
    const int linesBefore = m_sims[0]->ReceivedLines().Count();
    // The request is refused while another transaction is watched: no transaction starts and the
    // device sees no line.
    w.StartTransaction(ethernet, LULIB_TRANSACTION_READ_ALL);
    QCOMPARE(ethernet.GetTransaction(), LULIB_TRANSACTION_NONE);
    QCOMPARE(m_sims[0]->ReceivedLines().Count(), linesBefore);
    QVERIFY(w.findChild<QAction*>(QStringLiteral("HelpDlg"))->isEnabled());   // tool keys stay usable
}

// Each family offers its own modes: six for the Ethernet controller, four for the serial one. The
// shared entries carry the same tooltip and mode value.
void ClientControllerTest::modeComboFollowsOfferedModes()
{
    StartWindowAndFind();
    struct Case
    {
        QString connection;
        QStringList entries;
    };
    const Case cases[] = {
        {kEthernetAddress, {"Off", "External Trigger", "Continuous", "Software Trigger", "External Switch",
                            "Internal Trigger"}},
        {m_serial->PortName(), {"Off", "External Trigger", "Continuous", "Software Trigger"}},
    };
    for (const Case& c : cases) {
        Select(c.connection);
        QComboBox* box = test::Child<QComboBox>(*m_window, "m_modeCB");
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        QCOMPARE(entries, c.entries);
        QCOMPARE(box->itemData(box->findText("Continuous"), Qt::ToolTipRole).toString(),
                 QStringLiteral("Physical Outputs are continuously ON."));
        QCOMPARE(box->itemData(box->findText("Off")).toUInt(), LULIB_RUNNING_MODE_OFF);
    }
}

// Only one network sim is left, index 0 at kEthernetAddress, and its name holds markup.
void ClientControllerTest::labelFormatsAndPlainDeviceTexts()
{
    m_sims.clear();
    sim::NetworkDeviceIdentity html = sim::MakeNetworkDevice(0, QStringLiteral("ENLUX"));
    html.userDefinedName = QStringLiteral("<b>Line</b> &amp; 3");
    m_sims.push_back(std::make_unique<sim::CNetworkProtocolSim>(html));
    QVERIFY(m_sims.back()->Start());
    sim::CNetworkProtocolSim& device = *m_sims.back();
    StartWindowAndFind();
    Select(kEthernetAddress);
    ConnectSelected();
    CLuLibClient& w = *m_window;
    // The name is shown as raw text, markup and entity included, because the label is set to plain
    // text.
    QCOMPARE(test::Child<QLabel>(w, "m_userNameLabel")->text(), html.userDefinedName);
    QCOMPARE(test::Child<QLabel>(w, "m_userNameLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(test::Child<QLabel>(w, "m_typeLabel")->textFormat(), Qt::PlainText);

    struct Case
    {
        float temperature, inputVoltage, maxInputPower;
        const char *shownTemperature, *shownVoltage, *shownPower;
    };
    // Temperature is rounded to whole degrees and voltage and power to one decimal: 41.6 gives
    // "42", 23.96 gives "24.0", 12.34 gives "12.3". A zero maximum input power shows an empty
    // label, while a zero voltage shows "0.0".
    const Case cases[] = {{41.6f, 23.96f, 12.34f, "42", "24.0", "12.3"}, {20.2f, 0.0f, 0.0f, "20", "0.0", ""}};
    for (const Case& c : cases) {
        sim::NetworkDeviceState state = device.State();
        state.temperature = c.temperature;
        state.inputVoltage = c.inputVoltage;
        state.maxInputPower = c.maxInputPower;
        device.SetState(state);
        // F5 starts a read, and the labels show what the device state now holds.
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(test::WaitForIdle(*m_window, 8000));
        QCOMPARE(test::Child<QLabel>(w, "m_temperatureLabel")->text(), QString::fromLatin1(c.shownTemperature));
        QCOMPARE(test::Child<QLabel>(w, "m_inputVoltageLabel")->text(), QString::fromLatin1(c.shownVoltage));
        QCOMPARE(test::Child<QLabel>(w, "m_maxInputPowerLabel")->text(), QString::fromLatin1(c.shownPower));
    }
}

void ClientControllerTest::sendOnlyAfterYes()
{
    StartWindowAndFind();
    sim::CNetworkProtocolSim& device = *m_sims[0];
    Select(kEthernetAddress);
    ConnectSelected();
    CLuLibClient& w = *m_window;
    test::Child<QComboBox>(w, "m_modeCB")
        ->setCurrentIndex(test::Child<QComboBox>(w, "m_modeCB")->findText("Continuous"));
    int seenBefore = device.ReceivedLines().Count();

    // The answer No must send nothing: exactly one question box is shown and no transaction
    // starts.
    m_modal->answer = QMessageBox::No;
    test::Child<QPushButton>(w, "m_sendButton")->click();
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].title, QStringLiteral("LuLibClient"));
    QCOMPARE(m_modal->boxes[0].text, QStringLiteral("Set new params?\n"));
    QCOMPARE(m_modal->boxes[0].icon, QMessageBox::Question);
    // A status read through the same library and line marks the end: nothing came before it.
    const Controller controller = w.GetSelectedController();
    // The status read travels the same line, so any parameter line sent after No would come before
    // its "+", "RT", "-".
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_STATUS));
    QVERIFY(controller.WaitForTransaction());
    QCOMPARE(device.ReceivedLines().Entries().mid(seenBefore), (QList<QByteArray> {"+", "RT", "-"}));
    seenBefore = device.ReceivedLines().Count();
    QVERIFY(w.GetTransactionController().IsNull());

    m_modal->answer = QMessageBox::Yes;
    test::Child<QPushButton>(w, "m_sendButton")->click();
    // After Yes, the progress bar shows while the send is watched, and it is gone once the window
    // is idle.
    QVERIFY(test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::WaitForIdle(*m_window, 8000));
    const QList<QByteArray> lines = device.ReceivedLines().Entries().mid(seenBefore);
    // The parameter set ends with its store command, then the read-back.
    // The parameter set, its store command, then the read-back.
    const QList<QByteArray> expected = {"+", "PE#0", "PT#0#2#1#200", "PN#0#1", "PT#1#2#1#200", "PN#1#1",
                                        "PO#0#12#0", "PC#0#0", "PI#0#0", "PC#1#0", "PI#1#1", "PM#0#2",
                                        "SP", "-", "+", "RA", "-"};
    QCOMPARE(lines, expected);
    // The device stores mode 2 for the Continuous entry chosen in the box.
    QCOMPARE(device.State().modeCode, 2);   // continuous, as chosen in the box
    QCOMPARE(test::Child<QComboBox>(w, "m_modeCB")->currentText(), QStringLiteral("Continuous"));
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
}

void ClientControllerTest::silentDeviceIsAbortedAtTheTimeLimit()
{
    // The watch's 10 s, shortened to 300 ms: the device is silent from the start.
    const double timeScale = 0.03;
    const int limitMs = 300;
    QElapsedTimer clock;
    StartSilentRead(clock);
    CLuLibClient& w = *m_window;
    w.SetTimeScale(timeScale);
    QVERIFY(test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(!test::Child<QPushButton>(w, "m_readButton")->isEnabled());
    // TimeBoundMs(300) = (300 + 250) × 2 = 1100 ms, or 1650 ms in the sanitizer build.
    QVERIFY(test::WaitForIdle(*m_window, int(lulib::test::TimeBoundMs(limitMs))));
    QVERIFY_AT_LEAST_WAIT("the watched read", clock.elapsed(), limitMs);
    const int shownMs = test::Child<QLabel>(w, "m_lastOpTime")->text().section(QLatin1Char(' '), 0, 0).toInt();
    // The shown time must reach the limit and stay within the same 1100 ms bound.
    QVERIFY_AT_LEAST_WAIT("the time shown", shownMs, limitMs);
    QVERIFY_WITHIN_BUDGET("the time shown", shownMs, limitMs);
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QCOMPARE(w.GetSelectedController().GetTransaction(), LULIB_TRANSACTION_NONE);
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
    // Whether Read is enabled again follows whether the controller is still connected after the
    // abort.
    QCOMPARE(test::Child<QPushButton>(w, "m_readButton")->isEnabled(), w.GetSelectedController().IsConnected());
}

void ClientControllerTest::deviceMessagesBecomeLogRows()
{
    StartWindowAndFind();
    sim::CNetworkProtocolSim& device = *m_sims[0];
    Select(kEthernetAddress);
    ConnectSelected();
    CLuLibClient& w = *m_window;
    // Tab 3 holds the event log.
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(3);
    // The two lines are added to the device's reply to RA, so the next read carries them.
    device.InjectLines("RA", {"XL#1#1016#2#3", "XL#5#1017#0#0"});
    QTest::keyClick(&w, Qt::Key_F5);
    QVERIFY(test::WaitForIdle(*m_window, 8000));
    // Log rows arrive through queued events, so the check waits up to 3 s for the row.
    QTRY_VERIFY_WITH_TIMEOUT(test::Child<QTreeWidget>(w, "m_logList")
                                     ->findItems(QStringLiteral("Empty message."), Qt::MatchExactly, 3)
                                     .size()
                                 == 1,
                             3000);
    // Newest first; a priority beyond the table shows as its number.
    const int top = test::Child<QTreeWidget>(w, "m_logList")
                        ->indexOfTopLevelItem(test::Child<QTreeWidget>(w, "m_logList")
                                                  ->findItems(QStringLiteral("Empty message."), Qt::MatchExactly, 3)
                                                  .front());
    QCOMPARE(LogRow(top).mid(1), QStringList({"5", "Controller", "Empty message."}));
    QCOMPARE(LogRow(top + 1).mid(1),
             QStringList({"WARNING", "Controller",
                          "Minimum offtime on trigger 2 limited because of MOSFET dissipation on channel 3."}));
    // The time column has the form yyyy.MM.dd_hh:mm:ss.
    QVERIFY(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d_\\d\\d:\\d\\d:\\d\\d$").match(LogRow(top)[0]).hasMatch());

    // The filter compares numbers: "Critical Error" keeps priority 5, hides 1.
    test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentText(QStringLiteral("Critical Error"));
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")
                 ->findItems(QStringLiteral("Empty message."), Qt::MatchExactly, 3)
                 .size(),
             1);
    for (int i = 0; i < test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(); ++i)
        QVERIFY(LogRow(i)[1] != QStringLiteral("WARNING") && LogRow(i)[1] != QStringLiteral("INFO"));
    const int shownFiltered = test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount();
    test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentText(QStringLiteral("Info"));
    QVERIFY(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount() > shownFiltered);
}

// The occupant registers first, so the window's own registration is refused.
void ClientControllerTest::failedCallbackRegistrationShowsInEveryLog()
{
    // Another receiver holds the library's one callback.
    InitLuLibAPI();
    CCallbackEventHandler occupant;
    QVERIFY(GetLuLibAPI().RegisterCallback(occupant.GetCallbackEvent()));
    StartWindowAndFind();
    CLuLibClient& w = *m_window;
    QVERIFY(w.GetControllerLogs().size() >= 2);
    const QString text = QStringLiteral("Events of the library do not reach this window");
    for (const CLuLibClient::ControllerLog& log : w.GetControllerLogs()) {
        // Each controller's log holds exactly one entry: the error about the refused registration.
        QCOMPARE(log.messages.size(), 1);
        QVERIFY(QString::fromStdString(log.messages.front().text).startsWith(text));
        QCOMPARE(log.messages.front().priority, uint32_t(LULIB_EVENT_PRIORITY_ERROR));
    }
    // Shown as a row, and again after the next search.
    Select(kEthernetAddress);
    test::Child<QTabWidget>(w, "m_tabWidget")->setCurrentIndex(3);
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->findItems(text, Qt::MatchStartsWith, 3).size(), 1);
    test::Child<QPushButton>(w, "m_findButton")->click();
    Select(kEthernetAddress);
    // The search empties the logs and adds the error again, so it shows once, not twice.
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->findItems(text, Qt::MatchStartsWith, 3).size(), 1);
}

// The Ethernet log gets 501 messages plus the shared one, 502 in all. The limit of 500 drops the
// two oldest, so "message 3" is first.
void ClientControllerTest::logLimitResetAndSave()
{
    StartWindowAndFind();
    CLuLibClient& w = *m_window;
    const Controller ethernet = Select(kEthernetAddress);
    const Controller highPower = static_cast<TTreeWidgetItem<Controller>*>(Row(kHighPowerAddress))->GetValue();
    for (int i = 1; i <= 501; ++i)
        Log(ethernet, 0, QStringLiteral("message %1").arg(i));
    // A null controller sends the message to every log, so the high-power log holds two messages
    // and each other log one.
    Log(Controller(), 2, QStringLiteral("for every log"));
    Log(highPower, 1, QStringLiteral("high power only"));

    for (const auto& log : w.GetControllerLogs()) {
        QCOMPARE(log.messages.size() == 1, log.controller != ethernet && log.controller != highPower);
        if (log.controller == ethernet) {
            QCOMPARE(log.messages.size(), 500);
            QCOMPARE(log.messages.first().text, std::string("message 3"));
        }
    }
    // The view shows the selected controller's 500 messages, newest first.
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), 500);
    QCOMPARE(LogRow(0)[3], QStringLiteral("for every log"));
    QCOMPARE(LogRow(1)[3], QStringLiteral("message 501"));

    // Save what the view shows, newest first.
    test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentText(QStringLiteral("Error"));
    // With the Error filter, only priorities 2 and 3 are shown and saved: the save writes 2 lines.
    Log(ethernet, 3, QStringLiteral("last"));
    QTemporaryDir dir;
    m_modal->saveFileName = dir.filePath(QStringLiteral("saved.log"));
    test::Child<QPushButton>(w, "m_logSaveButton")->click();
    QVERIFY(m_modal->boxes.isEmpty());
    QFile saved(m_modal->saveFileName);
    QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The log helper stamps each message with this fixed second count, as the expected lines show.
    const QString time = QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy.MM.dd_hh:mm:ss"));
    // The priority column is padded to the width of "CRITICAL ERROR", 14 characters, so "ERROR" is
    // followed by nine spaces.
    QCOMPARE(lines[0], time + QStringLiteral(" | CRITICAL ERROR | LuLibAPI | last | "));
    QCOMPARE(lines[1], time + QStringLiteral(" | ERROR          | LuLibAPI | for every log | "));

    // Reset empties the selected controller's log only.
    test::Child<QPushButton>(w, "m_logResetButton")->click();
    QCOMPARE(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount(), 0);
    for (const auto& log : w.GetControllerLogs())
        QCOMPARE(log.messages.isEmpty(), log.controller == ethernet);

    // A new search empties every log.
    test::Child<QPushButton>(w, "m_findButton")->click();
    for (const auto& log : w.GetControllerLogs())
        QVERIFY(log.messages.isEmpty());
}

// Each entry shows the priorities from its index up, so the four messages of priority 0 to 3 give
// 4, 3, 2 and 1 rows for entries 0 to 3.
void ClientControllerTest::logFilterDoesNotReadTheEntryText()
{
    // A translation renames the entries; each still filters by its priority.
    StartWindowAndFind();
    CLuLibClient& w = *m_window;
    const Controller ethernet = Select(kEthernetAddress);
    const QStringList translated = {QStringLiteral("Hinweis"), QStringLiteral("Warnung"), QStringLiteral("Fehler"),
                                    QStringLiteral("Kritischer Fehler")};
    // The box has exactly one entry per priority, four in all.
    QCOMPARE(test::Child<QComboBox>(w, "m_logPriorityBox")->count(), translated.size());
    for (int i = 0; i < translated.size(); ++i)
        test::Child<QComboBox>(w, "m_logPriorityBox")->setItemText(i, translated[i]);
    for (uint32_t priority = 0; priority < 4; ++priority)
        Log(ethernet, priority, QStringLiteral("priority %1").arg(priority));
    const struct
    {
        int entry;
        int shown;
    } cases[] = {{2, 2}, {3, 1}, {1, 3}, {0, 4}};
    for (const auto& entry : cases) {
        test::Child<QComboBox>(w, "m_logPriorityBox")->setCurrentIndex(entry.entry);
        QVERIFY2(test::Child<QTreeWidget>(w, "m_logList")->topLevelItemCount() == entry.shown,
                 qPrintable(translated[entry.entry]));
    }
}

void ClientControllerTest::logSaveFailuresAreReported()
{
    StartWindowAndFind();
    const Controller ethernet = Select(kEthernetAddress);
    Log(ethernet, 0, QStringLiteral("one line"));
    QTemporaryDir dir;
    // A file that cannot be created, and one whose writes fail (a link to
    // /dev/full: the name the user types gets the filter's suffix).
    const QString full = dir.filePath(QStringLiteral("full.log"));
    // Opening /dev/full succeeds but every write to it fails, so the second name fails while
    // writing, not while creating.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    // Both a file that cannot be created and a failed write show the same critical box, once each.
    for (const QString& name : {dir.filePath(QStringLiteral("missing/dir/x.log")), full}) {
        m_modal->boxes.clear();
        m_modal->saveFileName = name;
        test::Child<QPushButton>(*m_window, "m_logSaveButton")->click();
        QCOMPARE(m_modal->boxes.size(), 1);
        QCOMPARE(m_modal->boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(m_modal->boxes[0].title, QStringLiteral("Save log..."));
        QCOMPARE(m_modal->boxes[0].text, QStringLiteral("Could not create file!\n"));
    }
    m_modal->boxes.clear();
    // An empty file name stands for a cancelled save dialog: no box is shown and nothing is
    // written.
    m_modal->saveFileName.clear();   // cancelled: nothing happens
    test::Child<QPushButton>(*m_window, "m_logSaveButton")->click();
    QVERIFY(m_modal->boxes.isEmpty());
}

void ClientControllerTest::droppedConnectionEndsWatching()
{
    QElapsedTimer clock;
    StartSilentRead(clock);
    CLuLibClient& w = *m_window;
    // Dropping the connection during the silent read must end the watch without waiting for its
    // limit.
    m_sims[0]->DropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(Row(kEthernetAddress)->toolTip(0), QStringLiteral("Disconnected"), 8000);
    QVERIFY(w.GetTransactionController().IsNull());
    // Ended by the drop, long before the watch's 10 s.
    QVERIFY_WITHIN_BUDGET("the dropped read", clock.elapsed(), 1000);
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::Child<QPushButton>(w, "m_connectButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(w, "m_readButton")->isEnabled());
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
}

void ClientControllerTest::sendOnADroppingLinkEndsWatching()
{
    StartWindowAndFind();
    sim::CNetworkProtocolSim& device = *m_sims[0];
    Select(kEthernetAddress);
    ConnectSelected();
    CLuLibClient& w = *m_window;
    // The device leaves its reply to SP unfinished, so the send is still being watched when the
    // link drops.
    device.CutNextReply("SP", 0);
    QElapsedTimer clock;
    clock.start();
    test::Child<QPushButton>(w, "m_sendButton")->click();
    QVERIFY(!w.GetTransactionController().IsNull());
    // The drop waits until the device has received SP, so it hits the send and not an earlier
    // step.
    QVERIFY(device.WaitForLine("SP", 3000));
    device.DropConnections();
    // Neither the failed send nor the refused read-back waits for the limit.
    QVERIFY(test::WaitForIdle(*m_window, 8000));
    QVERIFY_WITHIN_BUDGET("the dropped send", clock.elapsed(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(Row(kEthernetAddress)->toolTip(0), QStringLiteral("Disconnected"), 8000);
    QVERIFY(!test::Child<QProgressBar>(w, "m_progressBar")->isVisible());
    QVERIFY(test::Child<QPushButton>(w, "m_findButton")->isEnabled());
}

void ClientControllerTest::logRedrawRunsNoQueuedEvents()
{
    StartWindowAndFind();
    const Controller ethernet = Select(kEthernetAddress);
    test::Child<QTabWidget>(*m_window, "m_tabWidget")->setCurrentIndex(3);
    // A queued call stands for the next library event or a user's click: it
    // must not run inside the log slot.
    bool ran = false;
    bool ranInside = false;
    bool inSlot = true;
    // The call is queued before the log message is drawn. If the log slot processed events, the
    // call would run with inSlot still true.
    QMetaObject::invokeMethod(this, [&] { ran = true; ranInside = inSlot; }, Qt::QueuedConnection);
    Log(ethernet, 0, QStringLiteral("drawn"));
    inSlot = false;
    QCOMPARE(test::Child<QTreeWidget>(*m_window, "m_logList")->topLevelItemCount(), 1);
    // The queued call must still run soon after, within TimeBoundMs(0) = 500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(ran, int(lulib::test::TimeBoundMs(0)));
    QVERIFY(!ranInside);
}

void ClientControllerTest::consoleAddressFollowsSelection()
{
    StartWindowAndFind();
    QAction* console = m_window->findChild<QAction*>(QStringLiteral("UdpDlg"));
    // The cases run in order. The first runs before anything is selected and gets the limited
    // broadcast. The Ethernet controller gets its network's directed broadcast, and the serial
    // controller gets the limited broadcast again.
    const struct
    {
        QString selected;
        QString address;
    } cases[] = {{QString(), "255.255.255.255"},
                 {kEthernetAddress, "10.77.0.255"},
                 {m_serial->PortName(), "255.255.255.255"}};
    for (const auto& c : cases) {
        if (!c.selected.isEmpty())
            Select(c.selected);
        m_consoleAddress.clear();
        console->trigger();
        QCOMPARE(m_consoleAddress, c.address);
    }
}

void ClientControllerTest::serialControllerConnectsAndF3FreesItsPort()
{
    StartWindowAndFind();
    const Controller serial = Select(m_serial->PortName());
    QVERIFY(!serial.IsNull());
    // Only the bytes the connect sends are compared: the two requests, in this order.
    m_serial->ClearReceived();
    ConnectSelected();
    const std::string handshakes = sim::RequestSequenceMismatch(m_serial->ReceivedBytes(), {"*GA\r", "PC\r"});
    QVERIFY2(handshakes.empty(), handshakes.c_str());
    QCOMPARE(test::Child<QLabel>(*m_window, "m_typeLabel")->text(), QStringLiteral("LU1"));
    QCOMPARE(Row(m_serial->PortName())->toolTip(0), QStringLiteral("Connected"));

    // The console takes the port for its run and gives it back.
    m_window->findChild<QAction*>(QStringLiteral("UdpDlg"))->trigger();
    QCOMPARE(m_consoleAddress, QStringLiteral("255.255.255.255"));
    QVERIFY(!m_connectedDuringConsole);
    QVERIFY(serial.IsConnected());
    QCOMPARE(Row(m_serial->PortName())->toolTip(0), QStringLiteral("Connected"));

    // Taking the port from a watched read ends the watch at once.
    m_serial->ClearReceived();
    test::Child<QPushButton>(*m_window, "m_readButton")->click();
    QVERIFY(!m_window->GetTransactionController().IsNull());
    // Taking the port during a watched read ends the watch at once: no transaction is left and the
    // progress bar is hidden.
    m_window->findChild<QAction*>(QStringLiteral("UdpDlg"))->trigger();
    QVERIFY(m_window->GetTransactionController().IsNull());
    QVERIFY(!test::Child<QProgressBar>(*m_window, "m_progressBar")->isVisible());
    QVERIFY(serial.IsConnected());
    QCOMPARE(serial.GetTransaction(), LULIB_TRANSACTION_NONE);

    // Disconnect through the window.
    test::Child<QPushButton>(*m_window, "m_disconnectButton")->click();
    QVERIFY(!serial.IsConnected());
    QCOMPARE(Row(m_serial->PortName())->toolTip(0), QStringLiteral("Disconnected"));
}

void ClientControllerTest::failedReconnectAfterF3ShowsInTheRow()
{
    StartWindowAndFind();
    const Controller serial = Select(m_serial->PortName());
    QVERIFY(!serial.IsNull());
    ConnectSelected();
    // The serial device is stopped while the console runs, so reconnecting fails and the row shows
    // Disconnected.
    m_unplugDuringConsole = true;
    m_window->findChild<QAction*>(QStringLiteral("UdpDlg"))->trigger();
    QVERIFY(!serial.IsConnected());
    QCOMPARE(Row(m_serial->PortName())->toolTip(0), QStringLiteral("Disconnected"));
    QVERIFY(test::Child<QPushButton>(*m_window, "m_connectButton")->isEnabled());
    QVERIFY(!test::Child<QPushButton>(*m_window, "m_disconnectButton")->isEnabled());
}

// A rejected set-address dialog shows the selected address and searches nothing. An accepted one
// searches again without running the Find dialog.
void ClientControllerTest::acceptedSetAddressSearchesAgainSilently()
{
    StartWindowAndFind();
    QVERIFY(!Select(kEthernetAddress).IsNull());
    const int findRuns = m_findDialogRuns;
    const int discoveries = m_sims[0]->DiscoveryRequestCount();
    m_setAddressResult = QDialog::Rejected;
    test::Child<QPushButton>(*m_window, "m_setIpButton")->click();
    QCOMPARE(m_setAddressShown, QString::fromLatin1(kEthernetAddress));
    QCOMPARE(m_sims[0]->DiscoveryRequestCount(), discoveries);

    // Accepted: the controllers are searched again without the options box.
    m_setAddressResult = QDialog::Accepted;
    test::Child<QPushButton>(*m_window, "m_setIpButton")->click();
    // More discovery requests show that the search ran again.
    QVERIFY(m_sims[0]->DiscoveryRequestCount() > discoveries);
    QCOMPARE(m_findDialogRuns, findRuns);
    QVERIFY(Row(kEthernetAddress));
}

void ClientControllerTest::wrapperValuesOfAController()
{
    sim::CNetworkProtocolSim& device = *m_sims[0];
    sim::NetworkDeviceState state = device.State();
    // The count is read back as 16 bits: 65537 − 65536 = 1.
    state.triggers[0].eventCount = 65537;
    device.SetState(state);
    StartWindowAndFind();
    const Controller ethernet = Select(kEthernetAddress);
    ConnectSelected();
    QCOMPARE(ethernet.GetTiming().GetTriggerEventCount(0), uint16_t(1));
    // Index 99 lies beyond every list, so the getters give a null handle, a null lighthead and an
    // empty name.
    QVERIFY(ethernet.GetSignature(99).GetHandle() == nullptr);
    QVERIFY(ethernet.GetLighthead(99).IsNull());
    QCOMPARE(ethernet.GetConnectionParam(0), std::string(kEthernetAddress));
    QCOMPARE(ethernet.GetStatusInfoName(99), std::string());
    test::Child<QPushButton>(*m_window, "m_findButton")->click();   // the window lists them again, the same handles
    // After the new search, the row still holds the same controller handle as before.
    QVERIFY(static_cast<TTreeWidgetItem<Controller>*>(Row(kEthernetAddress))->GetValue() == ethernet);
}

LULIB_CLIENT_TEST_MAIN(ClientControllerTest)
#include "ClientControllerTest.moc"
