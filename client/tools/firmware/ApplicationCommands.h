#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace lulib::firmware {

// The controller application's commands that prepare an update: erase its
// EEPROM, and reset into the bootloader.
enum class ApplicationCommand { EraseEeprom, ResetToBootloader };

inline constexpr quint16 kApplicationPort = 30311;

// As a datagram: "Brivona#E#" or "Brivona#B#" and the serial number, no
// terminator; the controller answers exactly "Brivona!".
QByteArray UdpApplicationRequest(ApplicationCommand command, const QString& serialNumber);
QByteArray UdpApplicationAnswer();

// On the 9600 bit/s line: "&" + the command + CR; the controller echoes
// "&#1" + CR, the command without "&" + CR, then "Brivona!" + CR.
QByteArray SerialApplicationRequest(ApplicationCommand command, const QString& serialNumber);
QByteArray SerialApplicationAnswer(ApplicationCommand command, const QString& serialNumber);

// The EEPROM chunk through the controller's raw exchange: "UF#" + its length
// + "#" + CR, then the bytes as stored. The reply ends with "U!".
QByteArray EepromTransferRequest(const QByteArray& chunk2);
inline constexpr const char* kEepromTransferTerminator = "U!";
// The reply buffer holds "UR#0" within its size; the buffer need not end in NUL.
bool EepromTransferAccepted(const char* reply, qsizetype size);

} // namespace lulib::firmware
