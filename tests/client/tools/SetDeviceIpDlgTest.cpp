// The set-address dialog against the real library and simulated controllers
// in the test's private network namespace: what it shows for each kind of
// controller, the command the device saw, the inputs it refuses before
// anything is sent, and what it shows while the controller takes them.
#include "ClientTestMain.h"
#include "CModalRecorder.h"
#include "CScopedLibrary.h"
#include "CSetDeviceIpDlg.h"
#include "MessageBoxPresses.h"
#include "ShowActive.h"
#include "WindowChild.h"

#include "ScreenImage.h"
#include "sim/CNetworkProtocolSim.h"
#include "sim/CSerialLuxDeviceSim.h"
#include "sim/CSerialNetworkDeviceSim.h"
#include "sim/NetworkDeviceIdentity.h"
#include "sim/PrivateNetwork.h"
#include "sim/RequestSequence.h"
#include "TimeBound.h"
#include "transport/CUdpSocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QPushButton>

#include <atomic>
#include <memory>

using namespace lulib;
using lulib::test::CModalRecorder;
using lulib::test::CScopedLibrary;
// The client's controller value (the C header has a type of the same name).
using Controller = lulib::ILuController;

namespace {

const QString kQuestion = QStringLiteral("Do you realy want to set new address to controller?\nAfter setting new "
                                         "address please be patient and wait (up to 60 second).\n");
const QString kFailure = QStringLiteral("Can not set new address to controller!");
const QString kEthernetAddress = QStringLiteral("10.77.0.10");

void ClickOk(CSetDeviceIpDlg& dialog)
{
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// A set-address command goes out before the call that sends it returns, so
// a marker broadcast after the dialog has answered is heard after anything
// the dialog sent: a device that heard the marker first heard nothing of
// the dialog's. The marker's own text is returned.
QByteArray SendMarker(const QString& serialNumber)
{
    const QByteArray marker = "Brivona#I#" + serialNumber.toLatin1() + "#marker";
    CUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0) || socket.SendBroadcastDatagram(marker, 30311) < 0)
        return QByteArray();
    return marker;
}

// True when the marker is the first set-address command the device heard.
bool HeardOnlyTheMarker(const sim::CNetworkControllerSim& device)
{
    const QByteArray marker = SendMarker(device.Identity().serialNumber);
    if (marker.isEmpty())
        return false;
    // A datagram on loopback, read by the device's thread.
    const int boundMs = int(lulib::test::TimeBoundMs(100));
    if (!QTest::qWaitFor([&] { return device.SetAddressCommands().Count() > 0; }, boundMs)) {
        qWarning() << "The device did not hear the marker within" << boundMs << "ms";
        return false;
    }
    const QList<QByteArray> heard = device.SetAddressCommands().Entries();
    if (heard == QList<QByteArray> {marker})
        return true;
    qWarning() << "The device heard" << heard << "instead of only" << marker;
    return false;
}

// The dialog as it is while the controller is being given its new
// settings, looked at from the blocking call itself.
class CWatchedSetDeviceIpDlg : public CSetDeviceIpDlg
{
public:
    using CSetDeviceIpDlg::CSetDeviceIpDlg;

    bool called = false;
    int cursorShape = -1;            // of the override cursor; -2: none
    QStringList enabledControls;
    bool questionVisible = true;
    bool statusVisible = false;
    QString statusText;
    bool screenShowsTheWindows = false;

protected:
    bool SendNewSettings(const std::vector<std::string>& params) override
    {
        called = true;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorShape = cursor ? int(cursor->shape()) : -2;
        enabledControls = EnabledControls(*this);
        questionVisible = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            questionVisible = questionVisible || (qobject_cast<QMessageBox*>(window) && window->isVisible());
        const QLabel* status = test::Child<QLabel>(*this, "m_statusLabel");
        statusVisible = status->isVisible();
        statusText = status->text();
        // What the window system shows is what each window draws now: the
        // closed question, over the dialog and beside it, and the enabled
        // controls are painted over.
        screenShowsTheWindows = true;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                screenShowsTheWindows = test::ScreenShows(*window) && screenShowsTheWindows;
        }
        return CSetDeviceIpDlg::SendNewSettings(params);
    }

public:
    static QStringList EnabledControls(const CSetDeviceIpDlg& dialog)
    {
        QStringList enabled;
        for (const char* name : {"m_DHCPRadio", "m_persRadio", "m_ipAddress", "m_subnetMask", "m_userName"}) {
            if (test::Child<QWidget>(dialog, name)->isEnabled())
                enabled << QString::fromLatin1(name);
        }
        for (QAbstractButton* button : test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->buttons()) {
            if (button->isEnabled())
                enabled << button->text();
        }
        return enabled;
    }
};

} // namespace

class SetDeviceIpDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formShowsTheEthernetController();
    void acceptedChangeSendsWhatTheUserSaw();
    void refusedInputsSendNothing_data();
    void refusedInputsSendNothing();
    void answerNoOrCancelSendsNothing();
    void questionTakesNoReturn();
    void refusedChangeKeepsTheDialogOpen();
    void waitShowsWhatItDoes();
    void serialHighPowerControllerShowsItsReportedAddress();
    void serialControllerWithoutAddressIsRefused();

private:
    Controller FindEthernet();
    // The Ethernet controller of a device that hears set-address commands
    // but never confirms them, at an operation timeout of 0.3 s.
    Controller FindUnconfirmingEthernet();
    // The device in place of the one init started, told how to treat
    // set-address commands; tap sees what it receives.
    void RestartDevice(bool takeNewSettings, const sim::ReceivedLog::Tap& tap = {});

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CScopedLibrary> m_library;
    std::unique_ptr<CModalRecorder> m_modal;
};

void SetDeviceIpDlgTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
}

void SetDeviceIpDlgTest::init()
{
    RestartDevice(true);
    QVERIFY(m_device);
    m_library = std::make_unique<CScopedLibrary>();
    m_modal = std::make_unique<CModalRecorder>();
}

void SetDeviceIpDlgTest::cleanup()
{
    m_modal.reset();
    m_library.reset();
    m_device.reset();
}

void SetDeviceIpDlgTest::RestartDevice(bool takeNewSettings, const sim::ReceivedLog::Tap& tap)
{
    m_device.reset();
    sim::CNetworkControllerSim::Options options;
    options.takeNewSettings = takeNewSettings;
    auto device = std::make_unique<sim::CNetworkProtocolSim>(sim::MakeNetworkDevice(0), options);
    device->SetReceiveTap(tap);
    if (device->Start())
        m_device = std::move(device);
}

Controller SetDeviceIpDlgTest::FindEthernet()
{
    return m_library->Find(LULIB_CONNECTION_TYPE_ETHERNET, kEthernetAddress);
}

void SetDeviceIpDlgTest::formShowsTheEthernetController()
{
    const Controller controller = FindEthernet();
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Device Ip Address"));
    QVERIFY(!test::Child<QRadioButton>(dialog, "m_DHCPRadio")->isChecked()
            && !test::Child<QRadioButton>(dialog, "m_persRadio")->isChecked());
    dialog.SetController(controller);
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_ipAddress")->text(), kEthernetAddress);
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_subnetMask")->text(), QStringLiteral("255.255.255.0"));
    QVERIFY(test::Child<QRadioButton>(dialog, "m_persRadio")->isChecked());
    QVERIFY(test::Child<QLineEdit>(dialog, "m_ipAddress")->isEnabled());
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_userName")->text(), QStringLiteral("Sim 0"));
    // At most 15 characters can be typed.
    test::Child<QLineEdit>(dialog, "m_userName")->clear();
    QTest::keyClicks(test::Child<QLineEdit>(dialog, "m_userName"), QStringLiteral("0123456789abcdefgh"));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_userName")->text(), QStringLiteral("0123456789abcde"));
}

void SetDeviceIpDlgTest::acceptedChangeSendsWhatTheUserSaw()
{
    // The cursor while the device hears the command. Read in the device's
    // thread: the GUI thread waits in the blocking call meanwhile.
    std::atomic<int> cursorDuringTheCall {-1};
    RestartDevice(true, [&cursorDuringTheCall](const QByteArray& entry) {
        if (entry.startsWith("Brivona#I#")) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorDuringTheCall = cursor ? int(cursor->shape()) : -2;
        }
    });
    QVERIFY(m_device);
    const Controller controller = FindEthernet();
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    test::Child<QLineEdit>(dialog, "m_ipAddress")->setText(QStringLiteral("192.168.001.010"));
    // Under DHCP the controller takes neither, so no mask is refused.
    test::Child<QLineEdit>(dialog, "m_subnetMask")->setText(QStringLiteral("255.0.255.0"));
    test::Child<QRadioButton>(dialog, "m_DHCPRadio")->setChecked(true);
    test::Child<QLineEdit>(dialog, "m_userName")->setText(QStringLiteral("lab1"));
    QElapsedTimer clock;
    clock.start();
    ClickOk(dialog);
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].icon, QMessageBox::Question);
    QCOMPARE(m_modal->boxes[0].title, QStringLiteral("LuLibClient"));
    QCOMPARE(m_modal->boxes[0].text, kQuestion);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(clock.elapsed() >= 10000);   // the device's time to take its settings
    QCOMPARE(cursorDuringTheCall.load(), int(Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // DHCP still carries the address and mask texts.
    QCOMPARE(m_device->SetAddressCommands().Entries(),
             QList<QByteArray>{"Brivona#I#0012AB000000#D#192.168.1.10#255.0.255.0#lab1"});
}

void SetDeviceIpDlgTest::refusedInputsSendNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("checkNone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("wrongField");
    const QString rule = QStringLiteral("\nEach of its four groups needs a number from 0 to 255.");
    QTest::newRow("group above 255") << "10.0.0.300" << "255.255.255.0" << false
                                     << "Ip Address: group 4 is 300, above 255." + rule << "m_ipAddress";
    QTest::newRow("mask group above 255") << "10.0.0.7" << "255.255.256.0" << false
                                          << "Subnet Mask: group 3 is 256, above 255." + rule << "m_subnetMask";
    QTest::newRow("empty group") << "10.0..7" << "255.255.255.0" << false
                                 << "Ip Address: group 3 is blank." + rule << "m_ipAddress";
    QTest::newRow("empty address") << "" << "255.255.255.0" << false << "Ip Address: group 1 is blank." + rule
                                   << "m_ipAddress";
    QTest::newRow("empty mask") << "10.0.0.7" << "" << false << "Subnet Mask: group 1 is blank." + rule
                                << "m_subnetMask";
    QTest::newRow("no configuration checked")
        << "10.0.0.7" << "255.255.255.0" << true
        << "Ip Configuration: neither \"DHCP\" nor \"Permanent Ip Address\" is checked.\nCheck one of them."
        << "m_DHCPRadio";

    // Addresses and masks no controller can hold, named as they would be sent.
    const QString own = QStringLiteral("\nA controller needs an address of its own on its network.");
    QTest::newRow("zero address") << "0.0.0.0" << "255.255.255.0" << false << "Ip Address: 0.0.0.0 is no address." + own
                                  << "m_ipAddress";
    QTest::newRow("limited broadcast")
        << "255.255.255.255" << "255.255.255.0" << false
        << "Ip Address: 255.255.255.255 is the broadcast address of every network." + own << "m_ipAddress";
    QTest::newRow("loopback") << "127.0.0.1" << "255.0.0.0" << false
                              << "Ip Address: 127.0.0.1 is a loopback address." + own << "m_ipAddress";
    QTest::newRow("multicast") << "224.0.0.1" << "255.255.255.0" << false
                               << "Ip Address: 224.0.0.1 is a multicast address." + own << "m_ipAddress";
    QTest::newRow("network address")
        << "10.77.0.0" << "255.255.255.0" << false
        << "Ip Address: 10.77.0.0 is the address of its network itself (Subnet Mask 255.255.255.0)." + own
        << "m_ipAddress";
    QTest::newRow("broadcast address")
        << "010.077.000.255" << "255.255.255.0" << false
        << "Ip Address: 10.77.0.255 is the broadcast address of its network (Subnet Mask 255.255.255.0)." + own
        << "m_ipAddress";
    const QString ones = QStringLiteral("\nA subnet mask is ones, then zeros: from 128.0.0.0 to 255.255.255.252.");
    QTest::newRow("mask not contiguous")
        << "10.77.0.50" << "255.0.255.0" << false
        << "Subnet Mask: 255.0.255.0 is no mask: its ones do not all come before its zeros." + ones << "m_subnetMask";
    QTest::newRow("zero mask") << "10.77.0.50" << "0.0.0.0" << false
                               << "Subnet Mask: 0.0.0.0 leaves no network part." + ones << "m_subnetMask";
    QTest::newRow("mask of one host")
        << "10.77.0.50" << "255.255.255.255" << false
        << "Subnet Mask: 255.255.255.255 leaves no address for a controller beside its network's own and "
           "broadcast addresses." + ones
        << "m_subnetMask";
}

void SetDeviceIpDlgTest::refusedInputsSendNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(bool, checkNone);
    QFETCH(QString, message);
    QFETCH(QString, wrongField);
    const Controller controller = FindEthernet();
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    test::Child<QLineEdit>(dialog, "m_ipAddress")->setText(address);
    test::Child<QLineEdit>(dialog, "m_subnetMask")->setText(mask);
    if (checkNone) {
        // Radio buttons of one box uncheck only without their exclusivity.
        test::Child<QRadioButton>(dialog, "m_persRadio")->setAutoExclusive(false);
        test::Child<QRadioButton>(dialog, "m_persRadio")->setChecked(false);
        test::Child<QRadioButton>(dialog, "m_persRadio")->setAutoExclusive(true);
    }
    dialog.show();
    // Should the dialog ask, the answer No still keeps the device from hearing it.
    m_modal->answer = QMessageBox::No;
    ClickOk(dialog);
    // A warning that names the field and why, no question: nothing reaches
    // the library, and the focus waits in the wrong field.
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(m_modal->boxes[0].title, QStringLiteral("LuLibClient"));
    QCOMPARE(m_modal->boxes[0].text, message);
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), wrongField);
    QVERIFY(HeardOnlyTheMarker(*m_device));
}

void SetDeviceIpDlgTest::answerNoOrCancelSendsNothing()
{
    const Controller controller = FindEthernet();
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    m_modal->answer = QMessageBox::No;
    ClickOk(dialog);
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].text, kQuestion);
    QCOMPARE(dialog.result(), 0);
    test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_modal->boxes.size(), 1);
    QVERIFY(HeardOnlyTheMarker(*m_device));
}

void SetDeviceIpDlgTest::questionTakesNoReturn()
{
    const Controller controller = FindUnconfirmingEthernet();
    QVERIFY(!controller.IsNull());
    m_modal->showQuestionsWithoutDefault = true;
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    QVERIFY(test::ShowActive(dialog));
    QLineEdit* name = test::Child<QLineEdit>(dialog, "m_userName");
    name->setFocus(Qt::TabFocusReason);
    // Return in the dialog is its OK, which asks; Return and Return again
    // in the question send nothing.
    {
        test::CNextBoxAnswer answer(
            {test::PressKey(Qt::Key_Return), test::PressKey(Qt::Key_Return), test::PressKey(Qt::Key_Escape)});
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(answer.Seen().shown);
        QCOMPARE(answer.Seen().text, kQuestion);
        QVERIFY(HeardOnlyTheMarker(*m_device));
        QVERIFY2(answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    QCOMPARE(dialog.result(), 0);
    // Its own key sends the new address.
    {
        test::CNextBoxAnswer answer({test::PressKey(Qt::Key_Y)});
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY2(answer.Seen().shown && answer.Seen().fault.isEmpty(), qPrintable(answer.Seen().fault));
    }
    const QList<QByteArray> heard = m_device->SetAddressCommands().Entries();
    QVERIFY2(heard.size() >= 2 && heard[1].startsWith("Brivona#I#0012AB000000#F#10.77.0.10#"),
             heard.join(' ').constData());
    QCOMPARE(m_modal->boxes.last().text, kFailure);
}

Controller SetDeviceIpDlgTest::FindUnconfirmingEthernet()
{
    RestartDevice(false);
    if (!m_device)
        return Controller();
    m_library->SetOperationTimeout(0.3);
    return FindEthernet();
}

void SetDeviceIpDlgTest::refusedChangeKeepsTheDialogOpen()
{
    const Controller controller = FindUnconfirmingEthernet();
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    ClickOk(dialog);
    QCOMPARE(m_modal->boxes.size(), 2);
    QCOMPARE(m_modal->boxes[1].icon, QMessageBox::Information);
    QCOMPARE(m_modal->boxes[1].text, kFailure);
    QCOMPARE(dialog.result(), 0);
    QVERIFY(m_device->SetAddressCommands().Count() >= 1);
    QVERIFY(m_device->SetAddressCommands().Entries().first().startsWith("Brivona#I#0012AB000000#F#10.77.0.10#"));
}

void SetDeviceIpDlgTest::waitShowsWhatItDoes()
{
    // The call fails after its tries, and the dialog stays open.
    const Controller controller = FindUnconfirmingEthernet();
    QVERIFY(!controller.IsNull());
    // A window beneath, as the main window is, with a list of controllers
    // that draws itself (a repaint of its window does not draw it), and the
    // dialog beside it, so that each is grabbed alone; the question is wider
    // than the dialog and lies over both.
    QWidget beneath;
    beneath.setGeometry(0, 0, 400, 600);
    auto* list = new QTreeWidget(&beneath);
    list->setGeometry(10, 10, 380, 580);
    for (int row = 0; row < 30; ++row)
        new QTreeWidgetItem(list, {QStringLiteral("10.77.0.%1").arg(10 + row)});
    beneath.show();
    CWatchedSetDeviceIpDlg dialog(&beneath);
    dialog.SetController(controller);
    dialog.move(400, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath) && QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(test::OnScreen(beneath) && test::OnScreen(dialog));
    const QStringList enabledBefore = CWatchedSetDeviceIpDlg::EnabledControls(dialog);
    QCOMPARE(enabledBefore.size(), 7);
    QVERIFY(!test::Child<QLabel>(dialog, "m_statusLabel")->isVisible());

    // The question shown over the dialog as the real box shows it, until
    // its answer closes it.
    const auto record = Modal().messageBox;
    bool questionOnScreen = false;
    Modal().messageBox = [&](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
        if (icon == QMessageBox::Question) {
            QMessageBox box(icon, title, text, buttons, parent);
            box.show();
            // The box's button icons come out a pixel off its own drawing of them.
            questionOnScreen = QTest::qWaitForWindowExposed(&box) && test::OnScreen(box, 1)
                               && box.frameGeometry().intersects(beneath.frameGeometry());
            box.hide();
        }
        return record(parent, icon, title, text, buttons, defaultButton);
    };
    QPushButton* const ok = test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok);
    ok->setFocus(Qt::OtherFocusReason);
    ClickOk(dialog);
    QVERIFY(questionOnScreen);
    QVERIFY(dialog.called);
    QVERIFY(!dialog.questionVisible);
    QCOMPARE(dialog.enabledControls, QStringList());
    QCOMPARE(dialog.cursorShape, int(Qt::WaitCursor));
    QVERIFY(dialog.statusVisible);
    QCOMPARE(dialog.statusText, QStringLiteral("The controller is being given its new settings. Please wait."));
    QVERIFY(dialog.screenShowsTheWindows);

    // Afterwards all is as it was, and the failure is told.
    QCOMPARE(m_modal->boxes.size(), 2);
    QCOMPARE(m_modal->boxes[1].text, kFailure);
    QCOMPARE(CWatchedSetDeviceIpDlg::EnabledControls(dialog), enabledBefore);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!test::Child<QLabel>(dialog, "m_statusLabel")->isVisible());
    QCOMPARE(dialog.focusWidget(), ok);
    QCOMPARE(dialog.result(), 0);
}

void SetDeviceIpDlgTest::serialHighPowerControllerShowsItsReportedAddress()
{
    sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(1, QStringLiteral("HVLUX"));
    identity.dhcp = true;
    sim::CSerialNetworkDeviceSim device(identity);
    QVERIFY(device.Start());
    sim::CScopedSerialPortList ports({&device});
    const Controller controller = m_library->Find(LULIB_CONNECTION_TYPE_SERIAL, device.PortName());
    QVERIFY(!controller.IsNull());
    QCOMPARE(controller.GetConnectionType(), LULIB_CONNECTION_TYPE_SERIAL);

    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    QVERIFY(!test::Child<QLineEdit>(dialog, "m_ipAddress")->isEnabled());
    QVERIFY(!test::Child<QLineEdit>(dialog, "m_subnetMask")->isEnabled());
    QVERIFY(!test::Child<QRadioButton>(dialog, "m_DHCPRadio")->isEnabled()
            && !test::Child<QRadioButton>(dialog, "m_persRadio")->isEnabled());
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_ipAddress")->text(), QStringLiteral("10.77.0.11"));
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_subnetMask")->text(), QStringLiteral("255.255.255.0"));
    QVERIFY(test::Child<QRadioButton>(dialog, "m_DHCPRadio")->isChecked());
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_userName")->text(), QStringLiteral("Sim 1"));

    device.ClearReceived();
    test::Child<QLineEdit>(dialog, "m_userName")->setText(QStringLiteral("renamed"));
    ClickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(device.ReceivedBytes(), QByteArray("&Brivona#I#0012AB000001#D#10.77.0.11#255.255.255.0#renamed\r"));
}

void SetDeviceIpDlgTest::serialControllerWithoutAddressIsRefused()
{
    sim::CSerialLuxDeviceSim device("LU1");
    QVERIFY(device.Start());
    sim::CScopedSerialPortList ports({&device});
    const Controller controller = m_library->Find(LULIB_CONNECTION_TYPE_SERIAL, device.PortName());
    QVERIFY(!controller.IsNull());
    CSetDeviceIpDlg dialog;
    dialog.SetController(controller);
    QCOMPARE(test::Child<QLineEdit>(dialog, "m_ipAddress")->text(), QStringLiteral("..."));
    QVERIFY(!test::Child<QRadioButton>(dialog, "m_DHCPRadio")->isChecked()
            && !test::Child<QRadioButton>(dialog, "m_persRadio")->isChecked());
    device.ClearReceived();
    ClickOk(dialog);
    QCOMPARE(m_modal->boxes.size(), 1);
    QCOMPARE(m_modal->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(m_modal->boxes[0].text,
             QStringLiteral("Ip Address: the controller has not reported it, and the new name cannot be sent "
                            "without it."));
    QVERIFY(HeardOnlyTheMarker(*m_device));
    // On the controller's own line a read's requests are the first bytes the
    // device gets.
    QVERIFY(controller.Connect());
    QVERIFY(controller.BeginTransaction(LULIB_TRANSACTION_READ_ALL));
    QVERIFY(controller.WaitForTransaction());
    QCOMPARE(sim::RequestSequenceMismatch(device.ReceivedBytes(), {"*GA\r", "PC\r"}), std::string());
}

LULIB_CLIENT_TEST_MAIN(SetDeviceIpDlgTest)
#include "SetDeviceIpDlgTest.moc"
