#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lulib::firmware {

// Commands of the serial bootloader (115200 bit/s). Program data goes in data
// records: command 4 for every slice but the last, command 8 for the last.
enum SerialBootloaderCommand : quint8 {
    kSerialReset = 1,
    kSerialConnect = 3,
    kSerialProgramData = 4,
    kSerialEraseProgramMemory = 7,
    kSerialProgramLastData = 8,
    kSerialEraseContinue = 9,
};

// A bootloader answer is checked once this many bytes have come.
inline constexpr int kSerialReplyMinimumSize = 19;

// Two's complement of the 8-bit sum of the bytes.
quint8 RecordChecksum(const QByteArray& bytes);

// Commands 4 and 8 travel in data records, all others in command records.
bool IsSerialDataCommand(quint8 command);

// ":" + record number (low 16 bits) + 0x01 + type + checksum, in hexadecimal,
// then CR LF. Command 1 (reset) is sent as type 9.
QByteArray BuildSerialCommandRecord(quint8 command, quint32 recordNumber);
// "*" + record number (low 16 bits) + the data + checksum, in hexadecimal, then CR LF.
QByteArray BuildSerialDataRecord(quint32 recordNumber, const QByteArray& data);

// The collected answer acknowledges the record of this command and number.
bool CheckSerialReply(quint8 command, quint32 recordNumber, const QByteArray& answer);

// The bootloader's answer as it sends it (for the simulated device).
QByteArray BuildSerialReply(quint8 type, quint32 recordNumber, quint16 status);

} // namespace lulib::firmware
