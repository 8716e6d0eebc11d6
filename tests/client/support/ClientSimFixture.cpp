#include "ClientSimFixture.h"
#include "WindowChild.h"

namespace lulib::test {

QTreeWidgetItem* ControllerRow(CLuLibClient& window, const QString& serialNumber)
{
    for (int i = 0; i < test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItemCount(); ++i) {
        auto* row = static_cast<TTreeWidgetItem<ILuController>*>(
            test::Child<QTreeWidget>(window, "m_controllersTree")->topLevelItem(i));
        if (QString::fromStdString(row->GetValue().GetSerialNumber()) == serialNumber)
            return row;
    }
    return nullptr;
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool WaitForIdle(CLuLibClient& window, int timeoutMs)
{
    return QTest::qWaitFor([&] { return window.GetTransactionController().IsNull(); }, timeoutMs);
}

bool SelectAndConnect(CLuLibClient& window, QTreeWidgetItem* row)
{
    if (!row)
        return false;
    test::Child<QTreeWidget>(window, "m_controllersTree")->setCurrentItem(row);
    if (window.GetSelectedController().IsNull() || !test::Child<QPushButton>(window, "m_connectButton")->isEnabled())
        return false;
    test::Child<QPushButton>(window, "m_connectButton")->click();
    return WaitForIdle(window) && window.GetSelectedController().IsConnected();
}

bool FindAndConnect(CLuLibClient& window, const QString& serialNumber)
{
    window.FindAllControllers(true);
    return SelectAndConnect(window, ControllerRow(window, serialNumber));
}

bool SelectRunningMode(CLuLibClient& window, unsigned int mode)
{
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
