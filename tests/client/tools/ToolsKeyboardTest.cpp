// The tool dialogs with the keyboard and a screen reader: each Tab chain is
// one loop in the order its form gives, and every text field and spin box
// is named by the caption beside it.
#include "ClientTestMain.h"
#include "FocusChainWalk.h"
#include "CCircuitWidget.h"
#include "CDidDlg.h"
#include "CSetDeviceIpDlg.h"
#include "CUdpDlg.h"

#include <QAccessible>
#include <QTabBar>
#include <QUdpSocket>

using namespace lulib;
using namespace lulib::test;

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
    dialog.SetController(lulib::ILuController());
    dialog.AddCircuit();
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    CCircuitWidget* circuit = dialog.GetCircuitPage(0);
    QVERIFY(circuit);
    const QList<QWidget*> order = {dialog.m_dataTab->tabBar(), dialog.m_vendorEdit, dialog.m_modelEdit,
                                   dialog.m_serialEdit, dialog.m_addButton, dialog.m_removeButton,
                                   dialog.m_circuitsTab->tabBar(), circuit->m_description};
    const QString fault = CheckFocusChain(dialog.m_dataTab->tabBar(), order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The raw page's table follows the tab bar when that page is shown.
    dialog.m_dataTab->setCurrentIndex(1);
    const QString rawFault =
        CheckFocusChain(dialog.m_dataTab->tabBar(), {dialog.m_dataTab->tabBar(), dialog.m_dataTable}, {dialog.m_dataTable});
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
    const QList<QWidget*> order = {form.m_description,     form.m_joinedChannelsCount, form.n_serialCount,
                                   form.m_parallelCount,   form.m_ledTypeId,           form.m_ledWavelength,
                                   form.m_ledUf,           form.m_ledRf,               form.m_ledMaxDCCurrent,
                                   form.m_maxPulsedCurrent, form.m_ledMaxDCPower,      form.m_ledRCThermal,
                                   form.m_ledMaxOnTime,    form.m_userData};
    const QString fault = CheckFocusChain(form.m_description, order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ToolsKeyboardTest::setAddressTabOrder()
{
    CSetDeviceIpDlg dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QList<QWidget*> order = {dialog.m_ipAddress, dialog.m_subnetMask, dialog.m_buttonBox->buttons().value(0)};
    const QString fault = CheckFocusChain(dialog.m_ipAddress, order, order + QList<QWidget*>{dialog.m_userName});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void ToolsKeyboardTest::consoleTabLeavesTheMessage()
{
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    CUdpDlg console(nullptr, QStringLiteral("127.0.0.1"));
    console.m_port->setText(QString::number(device.localPort()));
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    const QList<QWidget*> order = {console.m_address,    console.m_port,    console.m_portList,
                                   console.m_sendButton, console.m_sendtoSerial, console.m_message,
                                   console.m_clearRecievedWindow, console.m_received};
    const QString fault = CheckFocusChain(console.m_address, order, order);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // Typed, left with Tab and Shift+Tab, and typed on: the message holds no tab.
    console.m_message->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(console.m_message, QStringLiteral("A"));
    QTest::keyClick(console.m_message, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), console.m_clearRecievedWindow);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), console.m_message);
    QTest::keyClick(console.m_message, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), console.m_sendtoSerial);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(console.m_message, QStringLiteral("B"));
    console.m_sendButton->click();
    QVERIFY(QTest::qWaitFor([&] { return device.hasPendingDatagrams(); }, 3000));
    QByteArray datagram(int(device.pendingDatagramSize()), '\0');
    device.readDatagram(datagram.data(), datagram.size());
    QCOMPARE(datagram, QByteArray("AB"));
}

void ToolsKeyboardTest::fieldsAreNamedByTheirCaptions()
{
    CSetDeviceIpDlg address;
    CDidDlg signature;
    CCircuitWidget circuit;
    const struct
    {
        QWidget* field;
        QString name;
    } fields[] = {{address.m_ipAddress, "Ip Address"},
                  {address.m_subnetMask, "Subnet Mask"},
                  {address.m_userName, "Name"},
                  {signature.m_vendorEdit, "Vendor"},
                  {signature.m_modelEdit, "Model"},
                  {signature.m_serialEdit, "Serial Number"},
                  {circuit.m_description, "Circuit Description"},
                  {circuit.m_userData, "User Data"},
                  {circuit.m_ledUf, "Forward Voltage (Uf)"},
                  {circuit.m_ledMaxOnTime, "Max On Time"}};
    for (const auto& entry : fields) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry.field);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), entry.name);
    }
}

LULIB_CLIENT_TEST_MAIN(ToolsKeyboardTest)
#include "ToolsKeyboardTest.moc"
