#pragma once

#include <QByteArray>
#include <QString>

namespace lulib::sim {

// The firmware that the simulated network controllers run. Its program
// image (chunk 1 of an update file) starts with a line that names its
// version; a simulated controller whose bootloader was sent such an image
// reports that version once it runs it. Everything after that line is
// filler that stands for the encrypted program.

// Letters, digits and dots, 1 to 16 of them: what the discovery answer's
// "#"-separated field can carry.
bool IsSimFirmwareVersion(const QString& text);

// The program image of a version.
QByteArray SimProgramImage(const QString& version);
// An EEPROM image (chunk 2) for the controller's application.
QByteArray SimEepromImage();
// The version a flashed program image names; empty when it is not one of
// these images (the controller then keeps reporting its old version).
QString SimProgramVersion(const QByteArray& programMemory);

// The update file for the simulated controllers whose model text is model
// ("ENLU1", "ENLU4", "HVLU1"), bringing version; empty when no simulated
// controller has that model.
QByteArray SimFirmwareUpdateFile(const QString& model, const QString& version);

} // namespace lulib::sim
