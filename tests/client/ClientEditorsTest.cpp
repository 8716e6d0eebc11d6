// The trigger and output editors in the main window, against a simulated
// Ethernet controller: rows, captions, values, Fire in every mode with what
// the device saw, trigger-active and the running-mode tables.
#include "CPhysOutputWidget.h"
#include "TimeBound.h"
#include "CTriggerWidget.h"
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "WindowChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <limits>

using namespace lulib;
using namespace lulib::test;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;

namespace {

// The lines the device saw since the last call.
class CLineCursor
{
public:
    // Skipping in the constructor means the first Take returns only lines the device receives
    // after the cursor is made, not the connect traffic before it.
    explicit CLineCursor(const sim::CNetworkProtocolSim& device) : m_device(device) { Skip(); }
    void Skip() { m_seen = m_device.ReceivedLines().Count(); }
    // Returns the entries past the last seen index and advances that index by their count, so two
    // calls never return the same line; this relies on the device's received-line list only
    // growing while the cursor lives.
    QList<QByteArray> Take()
    {
        const QList<QByteArray> lines = m_device.ReceivedLines().Entries().mid(m_seen);
        m_seen += lines.size();
        return lines;
    }

private:
    // Held by reference, so the device must outlive the cursor; it does here, since m_device is
    // reset only in cleanup.
    const sim::CNetworkProtocolSim& m_device;
    int m_seen = 0;
};

// Counts lines that begin with 'prefix'. A short prefix such as "XT" matches every trigger line
// whatever its index, while "XT#0" matches only the first trigger's.
int CountPrefixed(const QList<QByteArray>& lines, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& line : lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

// Each slot runs between init and cleanup with a fresh window, and most start their own simulated
// device through Connect or StartDevice.
class ClientEditorsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frequencyText_data();
    void frequencyText();
    void triggerRowsShowTheDevice_data();
    void triggerRowsShowTheDevice();
    void noReadYetShowsNoInfiniteFrequency();
    void sendWritesEditedTriggerValues();

    void firePulseSendsOneTriggerThenReadsStatus();
    void fireRepeatedUntilTheRealBoxIsClosed();
    void fireTogglesTriggerActive();
    void failedTriggerActiveWriteRestoresFlag();
    void fireSendsNothingOutsideItsModes();

    void outputRowsShowTheDevice();
    void outputScalingRoundsHalfUp();
    void outputEditorIgnoresOtherControllers();
    void outputTriggerIndexOutsideInputsShowsNone_data();
    void outputTriggerIndexOutsideInputsShowsNone();

    void runningModeTables_data();
    void runningModeTables();

private:
    // Replaces any earlier device with a new simulated one built from MakeNetworkDevice(0), loads
    // 'state' into it and starts it.
    sim::CNetworkProtocolSim& StartDevice(const sim::NetworkDeviceState& state);
    // Starts the device with 'modeCode', finds and connects it.
    bool Connect(int modeCode, void (*change)(sim::NetworkDeviceState&) = nullptr);

    // Owned here so that cleanup can destroy it after the window. It stays null until a test
    // starts one.
    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
    // Collects the message boxes answered during a test, so tests can compare it with what they
    // expect to have been shown.
    QStringList m_boxes;
};

void ClientEditorsTest::initTestCase()
{
    QString reason;
    // Every test talks to the simulator over the network, so the whole run stops here, with the
    // reason text, when that check fails.
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void ClientEditorsTest::init()
{
    // Cleared before AnswerBoxesWithYes gets its address, so each test sees only the boxes its own
    // steps produced.
    m_boxes.clear();
    AnswerBoxesWithYes(&m_boxes);
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    // Waits until the window is exposed, so clicks and visibility checks in the tests act on a
    // window that is shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ClientEditorsTest::cleanup()
{
    // The window is destroyed before the device it may be connected to, and ResetModal then runs
    // after both are gone.
    m_window.reset();
    m_device.reset();
    ResetModal();
}

sim::CNetworkProtocolSim& ClientEditorsTest::StartDevice(const sim::NetworkDeviceState& state)
{
    m_device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0));
    m_device->SetState(state);
    // QVERIFY expands to a return without a value, which cannot compile in a function that returns
    // a reference, so it sits in a lambda. A failed start is recorded, but only the lambda
    // returns.
    [&] { QVERIFY(m_device->Start()); }();
    return *m_device;
}

bool ClientEditorsTest::Connect(int modeCode, void (*change)(sim::NetworkDeviceState&))
{
    // Built from the same MakeNetworkDevice(0) identity that StartDevice uses, so the state
    // matches the device it is loaded into.
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(sim::MakeNetworkDevice(0));
    state.modeCode = modeCode;
    // 'change' lets a test alter more state fields after the mode is set and before the device
    // starts. Null keeps the defaults.
    if (change)
        change(state);
    StartDevice(state);
    // Connects by the started device's serial number, so the window picks this simulator and not
    // any other controller it finds.
    return FindAndConnect(*m_window, m_device->Identity().serialNumber);
}

void ClientEditorsTest::frequencyText_data()
{
    // Each row pairs a period in seconds with the text FrequencyText must give for it.
    QTest::addColumn<double>("period");
    QTest::addColumn<QString>("text");
    // 1 / 0.000203 s is about 4926.11 Hz, shown with one decimal as "4926.1".
    QTest::newRow("device default") << 0.000203 << "4926.1";
    QTest::newRow("one second") << 1.0 << "1.0";
    // Zero, negative and NaN periods have no usable frequency, and each must read "0.0".
    QTest::newRow("all ranges zero") << 0.0 << "0.0";
    QTest::newRow("negative") << -0.5 << "0.0";
    QTest::newRow("not a number") << std::nan("") << "0.0";
}

void ClientEditorsTest::frequencyText()
{
    QFETCH(double, period);
    QFETCH(QString, text);
    // A static call, so this test needs no device or connection.
    QCOMPARE(CTriggerWidget::FrequencyText(period), text);
}

void ClientEditorsTest::triggerRowsShowTheDevice_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("counter");
    // The device's edge code: 0 positive, 1 negative.
    QTest::newRow("defaults") << 0 << 2 << 1 << 200 << 0 << "4926.1" << "0";
    // The frequency comes from the sum of delay, on and off times in microseconds. The defaults
    // give 2 + 1 + 200 = 203 µs, about 4926.1 Hz; this row gives 10 + 10 + 300 = 320 µs, exactly
    // 3125.0 Hz.
    QTest::newRow("positive edge") << 0 << 10 << 10 << 300 << 12 << "3125.0" << "12";
    // 100 + 400 + 500 = 1000 µs gives 1000.0 Hz. The event count 70000 must show as 70000 − 65536
    // = 4464, so the counter label keeps only the low 16 bits.
    QTest::newRow("negative edge, counter wraps") << 1 << 100 << 400 << 500 << 70000 << "1000.0" << "4464";
}

void ClientEditorsTest::triggerRowsShowTheDevice()
{
    QFETCH(int, edge);
    QFETCH(int, delay);
    QFETCH(int, on);
    QFETCH(int, off);
    QFETCH(int, events);
    QFETCH(QString, frequency);
    QFETCH(QString, counter);
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(sim::MakeNetworkDevice(0));
    state.edge = edge;
    // Every trigger gets the same values, so every editor row must show the same numbers.
    for (auto& trigger : state.triggers) {
        trigger.delay = delay;
        trigger.on = on;
        trigger.off = off;
        trigger.eventCount = events;
    }
    StartDevice(state);
    QVERIFY(FindAndConnect(*m_window, m_device->Identity().serialNumber));

    const CTriggerWidget& editor = *m_window->GetTriggerWidget();
    // One row for each of the simulated device's two trigger inputs.
    QCOMPARE(editor.Rows().size(), 2);
    // This family always has an edge.
    QVERIFY(test::Child<QComboBox>(editor, "m_edgeCB")->isVisibleTo(m_window.get()));
    QVERIFY(test::Child<QLabel>(editor, "m_edgeLabel")->isVisibleTo(m_window.get()));
    QVERIFY(test::Child<QComboBox>(editor, "m_swTriggerCB")->isVisibleTo(m_window.get()));
    // The edge combo stores the library's edge constant as item data, so device code 0 must select
    // the positive constant and code 1 the negative one.
    QCOMPARE(test::Child<QComboBox>(editor, "m_edgeCB")->currentData().toUInt(),
             edge == 0 ? LULIB_TRIGGER_EDGE_POSITIVE : LULIB_TRIGGER_EDGE_NEGATIVE);
    for (int i = 0; i < editor.Rows().size(); ++i) {
        const CTriggerWidget::TriggerRow& row = editor.Rows().at(i);
        // Captions number the rows from 1, while the fire button's triggerIndex property counts
        // from 0.
        QCOMPARE(row.enableCheck->text(), QStringLiteral("Trigger %1").arg(i + 1));
        QCOMPARE(row.activeCheck->text(), QStringLiteral("Active %1").arg(i + 1));
        QVERIFY(row.enableCheck->isChecked());   // "PN#" 1
        QCOMPARE(row.delaySpin->value(), delay);
        QCOMPARE(row.onSpin->value(), on);
        QCOMPARE(row.offSpin->value(), off);
        QCOMPARE(row.frequencyLabel->text(), frequency);
        QCOMPARE(row.counterLabel->text(), counter);
        QCOMPARE(row.fireButton->property("triggerIndex").toInt(), i);
    }
    // The captions name the spin boxes' limits, in microseconds.
    const CTriggerWidget::TriggerRow& first = editor.Rows().front();
    // Compared against the spin boxes' own limits, so the test holds for whatever range the editor
    // sets. The off-time caption keeps its leading spaces.
    QCOMPARE(test::Child<QLabel>(editor, "m_label1")->text(), QStringLiteral("Delay Time\n%1 - %2[µs]")
                                          .arg(first.delaySpin->minimum())
                                          .arg(first.delaySpin->maximum()));
    QCOMPARE(test::Child<QLabel>(editor, "m_label2")->text(),
             QStringLiteral("On Time\n%1 - %2[µs]").arg(first.onSpin->minimum()).arg(first.onSpin->maximum()));
    QCOMPARE(test::Child<QLabel>(editor, "m_label3")->text(), QStringLiteral("     Off Time\n%1 - %2[µs]")
                                          .arg(first.offSpin->minimum())
                                          .arg(first.offSpin->maximum()));
    // Equal limits would leave a degenerate range, so the range must be a real one.
    QVERIFY(first.delaySpin->minimum() < first.delaySpin->maximum());
}

void ClientEditorsTest::noReadYetShowsNoInfiniteFrequency()
{
    // The device is started but never connected, so the editor is filled from a controller that
    // has had no status read yet.
    StartDevice(sim::CNetworkProtocolSim::DefaultState(sim::MakeNetworkDevice(0)));
    m_window->FindAllControllers(true);
    QTreeWidgetItem* row = ControllerRow(*m_window, m_device->Identity().serialNumber);
    QVERIFY(row);
    // Selecting the tree row fills the editors from this controller's unread values.
    test::Child<QTreeWidget>(*m_window, "m_controllersTree")->setCurrentItem(row);
    const CTriggerWidget& editor = *m_window->GetTriggerWidget();
    QVERIFY(!editor.Rows().isEmpty());
    for (const CTriggerWidget::TriggerRow& triggerRow : editor.Rows()) {
        // A zero period from unread values would give an infinite frequency, and the label must
        // not show it as "inf".
        QVERIFY2(!triggerRow.frequencyLabel->text().contains(QLatin1String("inf")),
                 qPrintable(triggerRow.frequencyLabel->text()));
    }
}

void ClientEditorsTest::sendWritesEditedTriggerValues()
{
    QVERIFY(Connect(1));
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    QVERIFY(SelectRunningMode(*m_window, LULIB_RUNNING_MODE_EXTERNAL_TRIGGER));
    // The off-time box starts clear in external-trigger mode, and that is why the edited off value
    // below is not written.
    QVERIFY(!test::Child<QCheckBox>(editor, "m_offTimeCheck")->isChecked());
    const CTriggerWidget::TriggerRow& row = editor.Rows()[0];
    row.delaySpin->setValue(50);
    row.onSpin->setValue(20);
    row.offSpin->setValue(999);   // not written: the off-time box is clear
    // Clearing the second row's enable box must write mode 0 for that trigger.
    editor.Rows()[1].enableCheck->setChecked(false);
    // Read before sending, because with the off-time box clear the device must receive this
    // minimum and not 999.
    const int offMinimum = row.offSpin->minimum();
    test::Child<QPushButton>(*m_window, "m_sendButton")->click();
    // Waits for the window's queued work to finish before the device's state is read.
    QVERIFY(WaitForIdle(*m_window));
    // Exactly one box is answered during the send, recorded as "LuLibClient".
    QCOMPARE(m_boxes, QStringList{QStringLiteral("LuLibClient")});
    const sim::NetworkDeviceState device = m_device->State();
    QCOMPARE(device.triggers.at(0).delay, 50u);
    QCOMPARE(device.triggers.at(0).on, 20u);
    QCOMPARE(device.triggers.at(0).off, quint32(offMinimum));
    // The enabled first row is written as mode 1, the cleared second row as mode 0.
    QCOMPARE(device.triggers.at(0).mode, 1);
    QCOMPARE(device.triggers.at(1).mode, 0);
    // The read-back after the send shows what the device now holds.
    QCOMPARE(row.delaySpin->value(), 50);
    QVERIFY(!editor.Rows()[1].enableCheck->isChecked());
}

void ClientEditorsTest::firePulseSendsOneTriggerThenReadsStatus()
{
    // Mode code 3 starts the device in software trigger, where the fire buttons send triggers.
    QVERIFY(Connect(3));   // software trigger
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    QVERIFY(test::Child<QComboBox>(editor, "m_swTriggerCB")->isEnabled());
    // The default selection has data 0, and this test fires with it once. Index 1 is used for
    // repeated firing in the next test.
    QCOMPARE(test::Child<QComboBox>(editor, "m_swTriggerCB")->currentData().toInt(), 0);
    // Made after connecting, so only the fire's own traffic is compared.
    CLineCursor lines(*m_device);
    QVERIFY(editor.Rows()[1].fireButton->isEnabled());
    // The second row fires, so its trigger line carries index 1.
    editor.Rows()[1].fireButton->click();
    QVERIFY(WaitForIdle(*m_window));
    // The trigger alone, then the window's status read in its handshakes.
    const QList<QByteArray> expected = {"XT#1", "+", "RT", "-"};
    QCOMPARE(lines.Take(), expected);
    // The simulator counted exactly one trigger, so no repeat ran.
    QCOMPARE(m_device->SoftwareTriggerCount(), 1);
    QVERIFY(m_boxes.isEmpty());
    // The status read shows the device's count.
    QCOMPARE(editor.Rows()[1].counterLabel->text(), QString::number(m_device->State().triggers.at(1).eventCount));
}

void ClientEditorsTest::fireRepeatedUntilTheRealBoxIsClosed()
{
    QVERIFY(Connect(3));
    ResetModal();   // the real box: a disabled parent would make it unusable
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    // Index 1 selects repeated firing: the fire click opens a box, and triggers keep going until
    // that box is closed.
    test::Child<QComboBox>(editor, "m_swTriggerCB")->setCurrentIndex(1);
    CLineCursor lines(*m_device);

    // The repeat's timer: one runs while the box is open.
    const auto activeTimers = [&editor] {
        int active = 0;
        for (const QTimer* timer : editor.findChildren<QTimer*>())
            active += timer->isActive() ? 1 : 0;
        return active;
    };
    // These locals are filled by the single-shot below while the box's own event loop runs.
    bool shown = false;
    int timersWhileOpen = 0;
    bool boxEnabled = false;
    bool windowEnabled = false;
    int triggersWhileOpen = 0;
    QString text;
    // The user presses OK after a second.
    const int pressedAfterMs = 1000;
    // Runs inside the modal box's event loop, because click() below does not return until the box
    // closes. It records the box and device state, then presses OK if it can.
    QTimer::singleShot(pressedAfterMs, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal box up, the values stay unset and the checks below fail.
        if (!box)
            return;
        shown = true;
        text = box->text();
        boxEnabled = box->isEnabled();
        windowEnabled = m_window->isEnabled();
        triggersWhileOpen = m_device->SoftwareTriggerCount();
        timersWhileOpen = activeTimers();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok && ok->isEnabled())
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Whatever happens, the box goes after 10 s, so a failure ends the test.
    QTimer::singleShot(10000, this, [&] {
        // done() closes the box even when OK cannot be clicked, which ends click()'s wait.
        if (QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    // Measures how long click() blocks, which is how long the box stayed open.
    QElapsedTimer open;
    open.start();
    editor.Rows()[0].fireButton->click();
    const qint64 openMs = open.elapsed();
    // The box was found open and usable, and the main window was not disabled behind it.
    QVERIFY(shown);
    QVERIFY(boxEnabled);
    QVERIFY(windowEnabled);
    // OK closed it, not the fallback after 10 s.
    QVERIFY_WITHIN_BUDGET("the box", openMs, pressedAfterMs);
    QCOMPARE(text, QStringLiteral("Repeated software triggering started.\nPress OK to cancel."));
    // About ten a second while the box was open, none after it closed.
    QVERIFY2(triggersWhileOpen >= 4 && triggersWhileOpen <= 12, qPrintable(QString::number(triggersWhileOpen)));
    // Exactly one timer, the repeat's, ran while the box was open.
    QCOMPARE(timersWhileOpen, 1);
    // That timer stopped when the box closed.
    QCOMPARE(activeTimers(), 0);
    // The status read after the box came through the same line, behind every trigger sent.
    QVERIFY(WaitForIdle(*m_window));
    const int afterOk = m_device->SoftwareTriggerCount();
    // Every trigger the simulator counted arrived as an XT#0 line since the cursor was made, index
    // 0 being the first row.
    QCOMPARE(CountPrefixed(lines.Take(), "XT#0"), afterOk);
    // At most one trigger went out between reading the count inside the box and the repeat
    // stopping.
    QVERIFY(afterOk - triggersWhileOpen <= 1);
    QVERIFY(m_window->isEnabled());
}

void ClientEditorsTest::fireTogglesTriggerActive()
{
    QVERIFY(Connect(1));   // external trigger; firmware 1.3 has trigger-active
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    const Controller controller = m_window->GetSelectedController();
    // The toggling below needs the controller to report trigger-active as available.
    QVERIFY(controller.GetTiming().IsTriggerActiveAvailable());
    QPushButton* button = editor.Rows()[0].fireButton;
    // In external-trigger mode the fire button toggles trigger-active, and its text names the next
    // action: "Stop" while the trigger is active.
    QCOMPARE(button->text(), QStringLiteral("Stop"));   // the device reports it active
    QVERIFY(editor.Rows()[0].activeCheck->isChecked());
    CLineCursor lines(*m_device);

    button->click();
    QVERIFY(WaitForIdle(*m_window));
    QList<QByteArray> seen = lines.Take();
    // Stopping sends the trigger-active write for trigger 0 with value 0, and no XT trigger line.
    QVERIFY2(seen.contains("N#0#0"), seen.join(' ').constData());
    QCOMPARE(CountPrefixed(seen, "XT"), 0);
    // The device stores flag value 0 after the stop and 2 after the start below.
    QCOMPARE(m_device->State().triggers.at(0).activeFlags, 0);
    QCOMPARE(button->text(), QStringLiteral("Start"));
    QVERIFY(!editor.Rows()[0].activeCheck->isChecked());

    // A second click starts the trigger again: the write carries value 1, and the button goes back
    // to "Stop".
    button->click();
    QVERIFY(WaitForIdle(*m_window));
    seen = lines.Take();
    QVERIFY2(seen.contains("N#0#1"), seen.join(' ').constData());
    QCOMPARE(m_device->State().triggers.at(0).activeFlags, 2);
    QCOMPARE(button->text(), QStringLiteral("Stop"));
}

void ClientEditorsTest::failedTriggerActiveWriteRestoresFlag()
{
    QVERIFY(Connect(1));
    // Sets the library's operation timeout to 1.0 through the C API handle, before the write that
    // is going to fail.
    lulib_ILuLibAPI_SetOperationTimeout(static_cast<::ILuLibAPI*>(GetLuLibAPI().GetHandle()), 1.0);
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    const Controller controller = m_window->GetSelectedController();
    // The cached trigger-active is 1 before the click, and it must still be 1 after the failed
    // write.
    QCOMPARE(controller.GetTiming().GetTriggerActive(0), 1u);
    // Holds a reference to the window's log list, so later size reads see new messages. front() is
    // taken as this controller's log.
    const auto& logs = m_window->GetControllerLogs();
    const int logged = logs.front().messages.size();
    m_device->DropConnections();   // the write meets a closed line
    editor.Rows()[0].fireButton->click();
    QVERIFY(WaitForIdle(*m_window));
    // The cached flag is back to its old value after the failure, and the device keeps its old
    // flags of 2.
    QCOMPARE(controller.GetTiming().GetTriggerActive(0), 1u);
    QCOMPARE(m_device->State().triggers.at(0).activeFlags, 2);
    // The log says why.
    QVERIFY(logs.front().messages.size() > logged);
    QVERIFY(QString::fromStdString(logs.front().messages.last().text).contains(QLatin1String("trigger-active")));
}

void ClientEditorsTest::fireSendsNothingOutsideItsModes()
{
    QVERIFY(Connect(2));   // the device runs continuously
    CTriggerWidget& editor = *m_window->GetTriggerWidget();
    // The user picks external trigger but has not sent it: the cached mode
    // is still continuous, where no input listens.
    QVERIFY(SelectRunningMode(*m_window, LULIB_RUNNING_MODE_EXTERNAL_TRIGGER));
    QPushButton* button = editor.Rows()[0].fireButton;
    // The button stays enabled, so the guard must come from the cached mode and not from the
    // button's state.
    QVERIFY(button->isEnabled());
    CLineCursor lines(*m_device);
    button->click();
    QVERIFY(WaitForIdle(*m_window));
    const Controller controller = m_window->GetSelectedController();
    // The cached trigger-active is unchanged by the click.
    QCOMPARE(controller.GetTiming().GetTriggerActive(0), 1u);
    // A status read through the same library and line marks the end: nothing came before it.
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_STATUS));
    QVERIFY(controller.WaitForTransaction());
    const QList<QByteArray> seen = lines.Take();
    // Only the status read's own handshake may appear, which shows the click sent no line at all.
    QVERIFY2(seen == (QList<QByteArray> {"+", "RT", "-"}), seen.join(' ').constData());
}

void ClientEditorsTest::outputRowsShowTheDevice()
{
    QVERIFY(Connect(1));
    const CPhysOutputWidget& editor = *m_window->GetPhysOutputWidget();
    const sim::NetworkDeviceIdentity& identity = m_device->Identity();
    // The row counts follow the identity's numbers of current and voltage outputs.
    QCOMPARE(editor.CurrentRows().size(), identity.currentOutputs);
    QCOMPARE(editor.VoltageRows().size(), identity.voltageOutputs);
    QCOMPARE(test::Child<QLabel>(editor, "m_label1")->text(),
             QStringLiteral("Current\n0 - %1[mA]").arg(identity.maxCurrentmA));
    QCOMPARE(test::Child<QLabel>(editor, "m_label5")->text(),
             QStringLiteral("Max Voltage\n%1 - %2[V]").arg(identity.minVoltage).arg(identity.maxVoltage));
    // All four column headers show while a controller with outputs is attached.
    for (QLabel* header : {test::Child<QLabel>(editor, "m_label1"), test::Child<QLabel>(editor, "m_label4"),
                           test::Child<QLabel>(editor, "m_label5"), test::Child<QLabel>(editor, "m_label8")})
        QVERIFY(header->isVisibleTo(m_window.get()));
    const sim::NetworkDeviceState state = m_device->State();
    for (int c = 0; c < editor.CurrentRows().size(); ++c) {
        const CPhysOutputWidget::CurrentOutputRow& row = editor.CurrentRows().at(c);
        QCOMPARE(row.nameLabel->text(), QStringLiteral("Load Channel %1").arg(c + 1));
        QCOMPARE(row.currentSpin->maximum(), int(identity.maxCurrentmA));
        // One "None" item plus one per trigger input, two here.
        QCOMPARE(row.triggerCombo->count(), 3);
        QCOMPARE(row.triggerCombo->itemText(0), QStringLiteral("None"));
        QCOMPARE(row.triggerCombo->itemText(2), QStringLiteral("Trigger 2"));
        // Item 0 is "None", so device trigger index i shows as item i + 1, and -1 shows as item 0.
        QCOMPARE(row.triggerCombo->currentIndex(), state.currents.at(c).triggerIndex + 1);
        // The measured labels use one decimal.
        QCOMPARE(row.measuredCurrentLabel->text(), QString::asprintf("%0.1f", state.currents.at(c).loadCurrentCounts));
        QCOMPARE(row.measuredVoltageLabel->text(), QString::asprintf("%0.1f", state.currents.at(c).loadVoltage));
    }
    const CPhysOutputWidget::VoltageOutputRow& voltage = editor.VoltageRows().front();
    QCOMPARE(voltage.nameLabel->text(), QStringLiteral("Voltage Output 1"));
    QCOMPARE(voltage.voltageSpin->value(), state.voltages.at(0).volts);
    QCOMPARE(voltage.optimalLabel->text(), QStringLiteral("31"));   // 30.5 as "%.0f"
    QCOMPARE(voltage.measuredLabel->text(), QStringLiteral("29.8"));
}

void ClientEditorsTest::outputScalingRoundsHalfUp()
{
    QVERIFY(Connect(1));
    CPhysOutputWidget& editor = *m_window->GetPhysOutputWidget();
    const Controller controller = m_window->GetSelectedController();
    // A handle to the first current output's value in the cached controller; changes made through
    // it are seen by the editor's Refresh and Apply.
    const IRangeValueValue current = controller.GetPhysOutput().GetCurrentOutputParams(0);
    // 0.0015 is 1.5 in the spin box's milliamp unit, and rounding half up shows it as 2.
    current.SetValue(0.0015);
    editor.Refresh(controller);
    QCOMPARE(editor.CurrentRows()[0].currentSpin->value(), 2);
    editor.CurrentRows()[0].triggerCombo->setCurrentIndex(0);   // "None"
    editor.VoltageRows()[0].autosenseCheck->setChecked(true);
    // Apply writes the spin value back: 2 mA becomes 0.002, not 0.0015, so the read-back shows the
    // rounding reached the controller.
    editor.Apply(controller);
    QCOMPARE(current.GetValue(), 0.002);
    // "None" is written as trigger index -1.
    QCOMPARE(controller.GetPhysOutput().GetTriggerIndex(0), -1);
    QVERIFY(controller.GetPhysOutput().GetVoltageOutputAutosense(0));
}

void ClientEditorsTest::outputEditorIgnoresOtherControllers()
{
    QVERIFY(Connect(1));
    CPhysOutputWidget& editor = *m_window->GetPhysOutputWidget();
    const Controller controller = m_window->GetSelectedController();
    // After Detach the editor drops its rows and hides its headers.
    editor.Detach(controller);
    QVERIFY(editor.CurrentRows().isEmpty());
    QVERIFY(!test::Child<QLabel>(editor, "m_label1")->isVisibleTo(m_window.get()));
    const double before = controller.GetPhysOutput().GetCurrentOutputParams(0).GetValue();
    // Refresh and Apply with the detached controller must change neither the editor nor the
    // controller's current value.
    editor.Refresh(controller);
    editor.Apply(controller);
    QCOMPARE(controller.GetPhysOutput().GetCurrentOutputParams(0).GetValue(), before);
    QVERIFY(editor.CurrentRows().isEmpty());
}

void ClientEditorsTest::outputTriggerIndexOutsideInputsShowsNone_data()
{
    // The simulated controller has two trigger inputs: items "None", "Trigger 1", "Trigger 2".
    QTest::addColumn<int>("triggerIndex");
    // The combo index the row is expected to show for each stored trigger index.
    QTest::addColumn<int>("shownItem");
    QTest::newRow("none") << -1 << 0;
    QTest::newRow("second input") << 1 << 2;
    // Index 2 is one past the last input, so it falls back to "None", as every out-of-range value
    // does, including both int extremes, where adding 1 for the None item would overflow int.
    QTest::newRow("one past the inputs") << 2 << 0;
    QTest::newRow("largest int, from a hostile file") << std::numeric_limits<int>::max() << 0;
    QTest::newRow("below none") << -5 << 0;
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 0;
}

void ClientEditorsTest::outputTriggerIndexOutsideInputsShowsNone()
{
    QFETCH(int, triggerIndex);
    QFETCH(int, shownItem);
    QVERIFY(Connect(1));
    CPhysOutputWidget& editor = *m_window->GetPhysOutputWidget();
    const Controller controller = m_window->GetSelectedController();
    // The expected items in the data rows hold only if there are exactly two trigger inputs.
    QCOMPARE(controller.GetTiming().GetTriggerInputCount(), 2);
    // Written straight into the cached controller, bypassing the combo, so Refresh must cope with
    // any value.
    controller.GetPhysOutput().SetTriggerIndex(0, triggerIndex);
    editor.Refresh(controller);
    QCOMPARE(editor.CurrentRows()[0].triggerCombo->currentIndex(), shownItem);
}

void ClientEditorsTest::runningModeTables_data()
{
    QTest::addColumn<unsigned int>("mode");
    QTest::addColumn<bool>("edge");
    QTest::addColumn<bool>("swTrigger");
    QTest::addColumn<bool>("offChecked");
    QTest::addColumn<bool>("offEnabled");
    QTest::addColumn<QString>("firstRow");    // enable, fire, delay, off: 1 enabled, 0 disabled
    QTest::addColumn<QString>("secondRow");
    QTest::addColumn<bool>("currents");
    QTest::addColumn<bool>("triggerCombos");
    QTest::addColumn<bool>("voltages");
    // Each row gives, for one mode: whether the edge and software-trigger combos are enabled, the
    // off-time box's checked and enabled states, each trigger row's digit string, and the enabled
    // states of the output columns.
    QTest::newRow("off") << LULIB_RUNNING_MODE_OFF << false << false << false << false << "0000" << "0000" << false
                         << false << false;
    QTest::newRow("external trigger") << LULIB_RUNNING_MODE_EXTERNAL_TRIGGER << true << false << false << true
                                      << "1110" << "1110" << true << true << true;
    QTest::newRow("continuous") << LULIB_RUNNING_MODE_CONTINUOUS << false << false << false << false << "0000"
                                << "0000" << true << false << true;
    QTest::newRow("software trigger") << LULIB_RUNNING_MODE_SOFTWARE_TRIGGER << false << true << false << true
                                      << "1110" << "1110" << true << true << true;
    // External switch enables only each row's enable box.
    QTest::newRow("external switch") << LULIB_RUNNING_MODE_EXTERNAL_SWITCH << false << false << false << false
                                     << "1000" << "1000" << true << true << true;
    // Internal trigger is the only mode with the off-time box checked, and only its first trigger
    // row is editable there, off time included.
    QTest::newRow("internal trigger") << LULIB_RUNNING_MODE_INTERNAL_TRIGGER << false << false << true << true
                                      << "1111" << "0000" << true << true << true;
}

void ClientEditorsTest::runningModeTables()
{
    QFETCH(unsigned int, mode);
    QFETCH(bool, edge);
    QFETCH(bool, swTrigger);
    QFETCH(bool, offChecked);
    QFETCH(bool, offEnabled);
    QFETCH(QString, firstRow);
    QFETCH(QString, secondRow);
    QFETCH(bool, currents);
    QFETCH(bool, triggerCombos);
    QFETCH(bool, voltages);
    QVERIFY(Connect(1));
    // From another mode, so every state is set by the one under test.
    QVERIFY(SelectRunningMode(*m_window, mode == LULIB_RUNNING_MODE_OFF ? LULIB_RUNNING_MODE_SOFTWARE_TRIGGER
                                                                        : LULIB_RUNNING_MODE_OFF));
    // Selected only after a different mode, so every enabled state checked below was set by this
    // mode.
    QVERIFY(SelectRunningMode(*m_window, mode));

    const CTriggerWidget& trigger = *m_window->GetTriggerWidget();
    QCOMPARE(test::Child<QComboBox>(trigger, "m_edgeCB")->isEnabled(), edge);
    QCOMPARE(test::Child<QComboBox>(trigger, "m_swTriggerCB")->isEnabled(), swTrigger);
    QCOMPARE(test::Child<QCheckBox>(trigger, "m_offTimeCheck")->isChecked(), offChecked);
    QCOMPARE(test::Child<QCheckBox>(trigger, "m_offTimeCheck")->isEnabled(), offEnabled);
    const QString rows[] = {firstRow, secondRow};
    for (int i = 0; i < 2; ++i) {
        const CTriggerWidget::TriggerRow& row = trigger.Rows().at(i);
        // QString::number on a bool gives "1" or "0", so the four states join into strings such as
        // "1110", in the order enable, fire, delay, off.
        const QString states = QString::number(row.enableCheck->isEnabled()) + QString::number(row.fireButton->isEnabled())
                               + QString::number(row.delaySpin->isEnabled()) + QString::number(row.offSpin->isEnabled());
        QCOMPARE(states, rows[i]);
        // On time, frequency and counter follow the delay spin's state, so they are checked
        // against it and not against the table.
        QCOMPARE(row.onSpin->isEnabled(), row.delaySpin->isEnabled());
        QCOMPARE(row.frequencyLabel->isEnabled(), row.delaySpin->isEnabled());
        QCOMPARE(row.counterLabel->isEnabled(), row.delaySpin->isEnabled());
    }

    const CPhysOutputWidget& output = *m_window->GetPhysOutputWidget();
    for (const CPhysOutputWidget::CurrentOutputRow& row : output.CurrentRows()) {
        // Names stay enabled in every mode; only the editable and measured fields follow the
        // table.
        QVERIFY(row.nameLabel->isEnabled());
        QCOMPARE(row.currentSpin->isEnabled(), currents);
        QCOMPARE(row.measuredCurrentLabel->isEnabled(), currents);
        QCOMPARE(row.triggerCombo->isEnabled(), triggerCombos);
    }
    for (const CPhysOutputWidget::VoltageOutputRow& row : output.VoltageRows()) {
        QCOMPARE(row.voltageSpin->isEnabled(), voltages);
        QCOMPARE(row.autosenseCheck->isEnabled(), voltages);
    }
}

// The .moc include below is needed because this Q_OBJECT class is declared in a .cpp file.
LULIB_CLIENT_TEST_MAIN(ClientEditorsTest)
#include "ClientEditorsTest.moc"
