#pragma once

#include <QByteArray>

namespace lulib::firmware {

class IRawSendController;

// Sends chunk 2 into the controller's EEPROM through the library's raw send
// ("UF#" + length + "#" + CR + the bytes, reply up to "U!"); true when the
// reply holds "UR#0". A transaction not done within the time is aborted.
bool ProgramEepromChunk(IRawSendController& controller, const QByteArray& chunk2, int timeoutMs = 10000);

} // namespace lulib::firmware
