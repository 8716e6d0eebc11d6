// The tool dialogs with the keyboard and a screen reader: each Tab chain is
// one loop in the order its form gives, and every text field and spin box
// is named by the caption beside it.
#include "ClientTestMain.h"
#include "FocusChainWalk.h"
#include "CCircuitWidget.h"
#include "CDidDlg.h"
#include "CSetDeviceIpDlg.h"
#include "CUdpDlg.h"
#include "WindowChild.h"

#include <QAccessible>
#include <QTabBar>
#include <QUdpSocket>

using namespace lulib;
using namespace lulib::test;

// Qt Test runs each private slot as a separate case. Each slot builds its widgets on the stack, so
// no state carries from one case to the next.
class ToolsKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void signatureEditorTabOrder();
    void circuitFormTabOrder();
    void setAddressTabOrder();
    void consoleTabLeavesTheMessage();
    void fieldsAreNamedByTheirCaptions();
};

void ToolsKeyboardTest::signatureEditorTabOrder()
{
    CDidDlg dialog;
    // The dialog gets a default-constructed controller first. AddCircuit then creates the page
    // that GetCircuitPage(0) returns, and without it the pointer checked below would be null.
    dialog.SetController(lulib::ILuController());
    dialog.AddCircuit();
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus only moves inside the active window. The case therefore waits for activation
    // and fails at once if the window never becomes active, instead of reporting a wrong chain.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    CCircuitWidget* circuit = dialog.GetCircuitPage(0);
    QVERIFY(circuit);
    // The chain crosses from the dialog's own widgets into the first circuit page. After the
    // circuits tab bar comes that page's description field.
    const QList<QWidget*> order = {test::Child<QTabWidget>(dialog, "m_dataTab")->tabBar(),
                                   test::Child<QLineEdit>(dialog, "m_vendorEdit"),
                                   test::Child<QLineEdit>(dialog, "m_modelEdit"),
                                   test::Child<QLineEdit>(dialog, "m_serialEdit"),
                                   test::Child<QPushButton>(dialog, "m_addButton"),
                                   test::Child<QPushButton>(dialog, "m_removeButton"),
                                   test::Child<QTabWidget>(dialog, "m_circuitsTab")->tabBar(),
                                   test::Child<QLineEdit>(*circuit, "m_description")};
    // The walk starts at the data tab bar, and the same list is passed both as the order and as
    // the third argument. An empty returned string means the walk matched, and any other text
    // becomes the failure message.
    const QString fault = CheckFocusChain(test::Child<QTabWidget>(dialog, "m_dataTab")->tabBar(), order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The raw page's table follows the tab bar when that page is shown.
    test::Child<QTabWidget>(dialog, "m_dataTab")->setCurrentIndex(1);
    // Once the raw page is current, the order is the tab bar followed by the table, while the
    // third list names the table alone.
    const QString rawFault = CheckFocusChain(
        test::Child<QTabWidget>(dialog, "m_dataTab")->tabBar(),
        {test::Child<QTabWidget>(dialog, "m_dataTab")->tabBar(), test::Child<QTableWidget>(dialog, "m_dataTable")},
        {test::Child<QTableWidget>(dialog, "m_dataTable")});
    QVERIFY2(rawFault.isEmpty(), qPrintable(rawFault));
}

void ToolsKeyboardTest::circuitFormTabOrder()
{
    CCircuitWidget form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Every field is listed, so each step of the round is checked: User Data
    // comes last, after Max On Time.
    const QList<QWidget*> order = {test::Child<QLineEdit>(form, "m_description"),
                                   test::Child<QSpinBox>(form, "m_joinedChannelsCount"),
                                   test::Child<QSpinBox>(form, "n_serialCount"),
                                   test::Child<QSpinBox>(form, "m_parallelCount"),
                                   test::Child<QSpinBox>(form, "m_ledTypeId"),
                                   test::Child<QSpinBox>(form, "m_ledWavelength"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledUf"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledRf"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledMaxDCCurrent"),
                                   test::Child<QDoubleSpinBox>(form, "m_maxPulsedCurrent"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledMaxDCPower"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledRCThermal"),
                                   test::Child<QDoubleSpinBox>(form, "m_ledMaxOnTime"),
                                   test::Child<QSpinBox>(form, "m_userData")};
    // The walk starts at the description field, the first entry of the order, so the whole round
    // from description to User Data and back is compared.
    const QString fault = CheckFocusChain(test::Child<QLineEdit>(form, "m_description"), order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ToolsKeyboardTest::setAddressTabOrder()
{
    CSetDeviceIpDlg dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QList<QWidget*> order = {test::Child<QLineEdit>(dialog, "m_ipAddress"),
                                   test::Child<QLineEdit>(dialog, "m_subnetMask"),
                                   test::Child<QDialogButtonBox>(dialog, "m_buttonBox")->buttons().value(0)};
    // The third argument is the order plus m_userName, a field that the order itself leaves out.
    const QString fault = CheckFocusChain(test::Child<QLineEdit>(dialog, "m_ipAddress"), order,
                                          order + QList<QWidget*>{test::Child<QLineEdit>(dialog, "m_userName")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ToolsKeyboardTest::consoleTabLeavesTheMessage()
{
    QUdpSocket device;
    // Port 0 lets the system pick a free local port. The console's port field is then set to that
    // port, so the send below reaches this socket.
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    CUdpDlg console(nullptr, QStringLiteral("127.0.0.1"));
    test::Child<QLineEdit>(console, "m_port")->setText(QString::number(device.localPort()));
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    const QList<QWidget*> order = {test::Child<QLineEdit>(console, "m_address"),
                                   test::Child<QLineEdit>(console, "m_port"),
                                   test::Child<lulib::CLeftElidedComboBox>(console, "m_portList"),
                                   test::Child<QPushButton>(console, "m_sendButton"),
                                   test::Child<QPushButton>(console, "m_sendtoSerial"),
                                   test::Child<QTextEdit>(console, "m_message"),
                                   test::Child<QPushButton>(console, "m_clearRecievedWindow"),
                                   test::Child<QTextEdit>(console, "m_received")};
    // The console's chain runs from the address field through the buttons and the message to the
    // received pane, with the message sitting between m_sendtoSerial and the clear button.
    const QString fault = CheckFocusChain(test::Child<QLineEdit>(console, "m_address"), order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // Typed, left with Tab and Shift+Tab, and typed on: the message holds no tab.
    test::Child<QTextEdit>(console, "m_message")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(test::Child<QTextEdit>(console, "m_message"), QStringLiteral("A"));
    // Tab must move focus out of the message to the clear button rather than insert a tab
    // character into the text.
    QTest::keyClick(test::Child<QTextEdit>(console, "m_message"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), test::Child<QPushButton>(console, "m_clearRecievedWindow"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), test::Child<QTextEdit>(console, "m_message"));
    // Shift+Tab from the message goes back to m_sendtoSerial, the widget listed just before it in
    // the order.
    QTest::keyClick(test::Child<QTextEdit>(console, "m_message"), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), test::Child<QPushButton>(console, "m_sendtoSerial"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // keyClicks sends its keys to the message widget directly, so B lands in the message whatever
    // holds focus after the Tab.
    QTest::keyClicks(test::Child<QTextEdit>(console, "m_message"), QStringLiteral("B"));
    test::Child<QPushButton>(console, "m_sendButton")->click();
    // The case waits up to 3000 ms for a datagram and fails if none arrives.
    QVERIFY(QTest::qWaitFor([&] { return device.hasPendingDatagrams(); }, 3000));
    // The buffer is sized from the pending datagram so that readDatagram takes it whole. Receiving
    // exactly AB shows that neither Tab nor Shift+Tab left a character in the message.
    QByteArray datagram(int(device.pendingDatagramSize()), '\0');
    device.readDatagram(datagram.data(), datagram.size());
    QCOMPARE(datagram, QByteArray("AB"));
}

void ToolsKeyboardTest::fieldsAreNamedByTheirCaptions()
{
    // None of the three widgets is shown: the accessible names are read from widgets that have
    // only been constructed.
    CSetDeviceIpDlg address;
    CDidDlg signature;
    CCircuitWidget circuit;
    const struct
    {
        // The widget looked up by its object name in one of the three forms.
        QWidget* field;
        // The caption text that the widget's accessible Name must equal exactly.
        QString name;
    } fields[] = {{test::Child<QLineEdit>(address, "m_ipAddress"), "Ip Address"},
                  {test::Child<QLineEdit>(address, "m_subnetMask"), "Subnet Mask"},
                  {test::Child<QLineEdit>(address, "m_userName"), "Name"},
                  {test::Child<QLineEdit>(signature, "m_vendorEdit"), "Vendor"},
                  {test::Child<QLineEdit>(signature, "m_modelEdit"), "Model"},
                  {test::Child<QLineEdit>(signature, "m_serialEdit"), "Serial Number"},
                  {test::Child<QLineEdit>(circuit, "m_description"), "Circuit Description"},
                  {test::Child<QSpinBox>(circuit, "m_userData"), "User Data"},
                  {test::Child<QDoubleSpinBox>(circuit, "m_ledUf"), "Forward Voltage (Uf)"},
                  {test::Child<QDoubleSpinBox>(circuit, "m_ledMaxOnTime"), "Max On Time"}};
    // Each of the ten entries is checked in turn. A missing accessible interface fails the case
    // before the name is compared.
    for (const auto& entry : fields) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry.field);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), entry.name);
    }
}

LULIB_CLIENT_TEST_MAIN(ToolsKeyboardTest)
#include "ToolsKeyboardTest.moc"
