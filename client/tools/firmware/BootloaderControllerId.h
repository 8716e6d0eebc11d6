#pragma once

#include <QString>
#include <QtGlobal>

namespace lulib::firmware {

// The 16-bit id by which the network bootloader knows its controller, formed
// from the serial-number text: the low byte is its last two characters, the
// high byte the last two once the characters at positions 10 and 11 are
// taken out, each read as hexadecimal (not hexadecimal: 0). A 12-character
// serial number gives the number its last four characters write.
quint16 BootloaderControllerId(const QString& serialNumber);

} // namespace lulib::firmware
