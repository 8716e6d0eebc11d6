#pragma once

// A main window in process beside simulated controllers, inside the test's
// private network namespace: find, select and connect as a user would.
#include "CLuLibClient.h"
#include "CModalRecorder.h"
#include "TTreeWidgetItem.h"
#include "sim/CNetworkProtocolSim.h"
#include "sim/PrivateNetwork.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cstdint>
#include <memory>

namespace lulib::test {

// The window's row of the controller whose serial number is given (null when not listed).
QTreeWidgetItem* ControllerRow(CLuLibClient& window, const QString& serialNumber);

// Writes a file of the test's, making its directory first.
bool WriteFile(const QString& path, const QByteArray& content);

// A lighthead definition file (Load Definition File) of one LED circuit,
// serial number 7.
QByteArray LightheadDefinitionFile(const QByteArray& vendor, const QByteArray& model);

// Waits (bounded) until the window watches no transaction any more.
bool WaitForIdle(CLuLibClient& window, int timeoutMs = 15000);

// Selects the row and connects its controller; the read-all that follows
// has ended when this returns true.
bool SelectAndConnect(CLuLibClient& window, QTreeWidgetItem* row);

// Finds the controllers, then selects and connects the one with the serial number.
bool FindAndConnect(CLuLibClient& window, const QString& serialNumber);

// Selects a running mode in the window's box by its value.
bool SelectRunningMode(CLuLibClient& window, unsigned int mode);

// A log message of the library's kind, handed to the window's log slot at once.
void LogMessage(CLuLibClient& window, const ILuController& device, uint32_t priority, const QString& text);

} // namespace lulib::test
