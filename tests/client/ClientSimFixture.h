#pragma once

// A main window in process beside simulated controllers, inside the test's
// private network namespace: find, select and connect as a user would.
#include "CLuLibClient.h"
#include "ModalSeam.h"
#include "TTreeWidgetItem.h"
#include "sim/CNetworkProtocolSim.h"
#include "sim/PrivateNetwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace lulib::test {

// The window's row of the controller whose serial number is given (null when not listed).
inline QTreeWidgetItem* ControllerRow(CLuLibClient& window, const QString& serialNumber)
{
    for (int i = 0; i < window.m_controllersTree->topLevelItemCount(); ++i) {
        auto* row = static_cast<TTreeWidgetItem<ILuController>*>(window.m_controllersTree->topLevelItem(i));
        if (QString::fromStdString(row->GetValue().GetSerialNumber()) == serialNumber)
            return row;
    }
    return nullptr;
}

// Writes a file of the test's, making its directory first.
inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Waits (bounded) until the window watches no transaction any more.
inline bool WaitForIdle(CLuLibClient& window, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return window.GetTransactionController().IsNull(); }, timeoutMs);
}

// Selects the row and connects its controller; the read-all that follows
// has ended when this returns true.
inline bool SelectAndConnect(CLuLibClient& window, QTreeWidgetItem* row)
{
    if (!row)
        return false;
    window.m_controllersTree->setCurrentItem(row);
    if (window.GetSelectedController().IsNull() || !window.m_connectButton->isEnabled())
        return false;
    window.m_connectButton->click();
    return WaitForIdle(window) && window.GetSelectedController().IsConnected();
}

// Finds the controllers, then selects and connects the one with the serial number.
inline bool FindAndConnect(CLuLibClient& window, const QString& serialNumber)
{
    window.FindAllControllers(true);
    return SelectAndConnect(window, ControllerRow(window, serialNumber));
}

// Selects a running mode in the window's box by its value.
inline bool SelectRunningMode(CLuLibClient& window, unsigned int mode)
{
    const int index = window.m_modeCB->findData(mode);
    window.m_modeCB->setCurrentIndex(index);
    return index >= 0;
}

// Every message box answered at once with Yes (the send question) or OK; the titles are kept.
inline void AnswerBoxesWithYes(QStringList* titles)
{
    Modal().messageBox = [titles](QWidget*, QMessageBox::Icon, const QString& title, const QString&,
                                  QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        if (titles)
            *titles << title;
        return QMessageBox::Yes;
    };
}

// A log message of the library's kind, handed to the window's log slot at once.
inline void LogMessage(CLuLibClient& window, const ILuController& device, uint32_t priority, const QString& text)
{
    EventMessage message;
    message.time = 1700000000;
    message.priority = priority;
    message.text = text.toStdString();
    message.source = "LuLibAPI";
    window.OnLog(device, message);
}

} // namespace lulib::test
