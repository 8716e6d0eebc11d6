/*
 * Drives a CLuLibClient window through its named child widgets, as a user would. Rows of the
 * controller tree are found by serial number, selected and connected with the connect button, and
 * WaitForIdle then polls until the window holds no transaction controller. The remaining helpers
 * write test files, build a one-circuit definition file, choose a running mode by its data value
 * and pass log messages straight to the window's log slot.
 */
#include "ClientSimFixture.h"
#include "WindowChild.h"

namespace lulib::test {

QTreeWidgetItem* ControllerRow(CLuLibClient& window, const QString& serialNumber)
{
    for (int i = 0; i < test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItemCount(); ++i) {
        // Every top-level row is cast to a TTreeWidgetItem holding an ILuController, and the first
        // row whose serial number matches is returned.
        auto* row = static_cast<TTreeWidgetItem<ILuController>*>(
            test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItem(i));
        if (QString::fromStdString(row->GetValue().GetSerialNumber()) == serialNumber)
            return row;
    }
    return nullptr;
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    // mkpath creates every missing parent directory; a failed open or a short write returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray LightheadDefinitionFile(const QByteArray& vendor, const QByteArray& model)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_did>\n<lulib_did version=\"1.0\">"
           "<vendor>" + vendor + "</vendor><model>" + model + "</model><serial_number>7</serial_number>"
           "<circuit><circuit_index>0</circuit_index><description>LED 1</description>"
           "<joined_channel_count>1</joined_channel_count><serial_count>1</serial_count>"
           "<parallel_count>1</parallel_count><led_uf>3.2</led_uf><led_rf>0.5</led_rf>"
           "<led_max_dc_current>0.35</led_max_dc_current><led_max_pulse_current>1.5</led_max_pulse_current>"
           "<led_max_dc_power>1.2</led_max_dc_power><led_rc_thermal>0.0012</led_rc_thermal>"
           "<led_max_on_time>0.01</led_max_on_time></circuit></lulib_did>\n";
}

bool WaitForIdle(CLuLibClient& window, int timeoutMs)
{
    // qWaitFor processes events while it polls, so the transaction can run to its end; the result
    // is false if it is still running after the timeout.
    return QTest::qWaitFor([&] { return window.GetTransactionController().IsNull(); }, timeoutMs);
}

bool SelectAndConnect(CLuLibClient& window, QTreeWidgetItem* row)
{
    if (!row)
        return false;
    test::Child<QTreeWidget>(window, "m_controllersTree")->setCurrentItem(row);
    // Making the row current must also have made the window select a controller and enable the
    // connect button; otherwise nothing is clicked.
    if (window.GetSelectedController().IsNull() || !test::Child<QPushButton>(window, "m_connectButton")->isEnabled())
        return false;
    test::Child<QPushButton>(window, "m_connectButton")->click();
    // True only when the transaction the click started has ended and the selected controller then
    // reports itself connected.
    return WaitForIdle(window) && window.GetSelectedController().IsConnected();
}

bool FindAndConnect(CLuLibClient& window, const QString& serialNumber)
{
    window.FindAllControllers(true);
    return SelectAndConnect(window, ControllerRow(window, serialNumber));
}

bool SelectRunningMode(CLuLibClient& window, unsigned int mode)
{
    // findData returns -1 for a mode that is not in the box; setCurrentIndex(-1) then clears the
    // selection, and the call returns false.
    const int index = test::Child<QComboBox>(window, "m_modeCB")->findData(mode);
    test::Child<QComboBox>(window, "m_modeCB")->setCurrentIndex(index);
    return index >= 0;
}

void LogMessage(CLuLibClient& window, const ILuController& device, uint32_t priority, const QString& text)
{
    EventMessage message;
    message.time = 1700000000;
    message.priority = priority;
    message.text = text.toStdString();
    message.source = "LuLibAPI";
    window.OnLog(device, message);
}

} // namespace lulib::test
