/*
 * Builds the serial bootloader's text records and checks its answers. Command and data records
 * differ only in start character and content, and Record frames both with a trailing checksum. An
 * answer is checked by rebuilding, for each status the command accepts, the reply the bootloader
 * would send, and comparing the first characters; a command with no accepted status is never
 * acknowledged.
 */
#include "SerialBootloaderRecords.h"

#include <QList>

namespace lulib::firmware {

namespace {

// The start character, the seven reply bytes as 14 hex digits and the 2-digit checksum; the CR LF
// after them is not compared.
const int kCheckedReplyCharacters = 17;
const quint8 kReplyMarker = 0x30;

// Only the low 16 bits, high byte first: record 0x12345 gives 0x23, 0x45.
QByteArray RecordNumberBytes(quint32 recordNumber)
{
    QByteArray bytes;
    bytes.append(char((recordNumber >> 8) & 0xFF));
    bytes.append(char(recordNumber & 0xFF));
    return bytes;
}

// Start character, the bytes and their checksum in upper-case hexadecimal,
// CR LF.
QByteArray Record(char start, const QByteArray& bytes)
{
    return start + (bytes + char(RecordChecksum(bytes))).toHex().toUpper() + "\r\n";
}

// Command 8 is answered with type 4, and reset with type 9, the type its record was sent as.
quint8 ReplyType(quint8 command)
{
    switch (command) {
    case kSerialProgramLastData: return kSerialProgramData;
    case kSerialReset: return kSerialEraseContinue;
    default: return command;
    }
}

QList<quint16> AcceptedStatuses(quint8 command)
{
    switch (command) {
    case kSerialReset:
    case kSerialConnect: return {0x4000};
    case kSerialProgramData: return {0x4000, 0x4010};
    case kSerialEraseProgramMemory:
    case kSerialEraseContinue: return {0xE000};
    case kSerialProgramLastData: return {0x4008};
    default: return {};
    }
}

} // namespace

// Example: bytes 00 01 01 03 sum to 5, giving 0xFB, so the bytes plus checksum sum to 0 modulo
// 256.
quint8 RecordChecksum(const QByteArray& bytes)
{
    quint8 sum = 0;
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return quint8(0x100 - sum);
}

bool IsSerialDataCommand(quint8 command)
{
    return command == kSerialProgramData || command == kSerialProgramLastData;
}

QByteArray BuildSerialCommandRecord(quint8 command, quint32 recordNumber)
{
    const quint8 type = command == kSerialReset ? quint8(kSerialEraseContinue) : command;
    return Record(':', RecordNumberBytes(recordNumber) + char(0x01) + char(type));
}

QByteArray BuildSerialDataRecord(quint32 recordNumber, const QByteArray& data)
{
    return Record('*', RecordNumberBytes(recordNumber) + data);
}

QByteArray BuildSerialReply(quint8 type, quint32 recordNumber, quint16 status)
{
    QByteArray bytes;
    bytes.append(char(kReplyMarker));
    bytes.append(char(0x00));
    bytes.append(RecordNumberBytes(recordNumber));
    bytes.append(char(type));
    bytes.append(char(status >> 8));
    bytes.append(char(status & 0xFF));
    return Record('!', bytes);
}

bool CheckSerialReply(quint8 command, quint32 recordNumber, const QByteArray& answer)
{
    // 19 is the 17 compared characters plus CR LF.
    if (answer.size() < kSerialReplyMinimumSize)
        return false;
    const QByteArray received = answer.left(kCheckedReplyCharacters);
    for (const quint16 status : AcceptedStatuses(command)) {
        if (received == BuildSerialReply(ReplyType(command), recordNumber, status).left(kCheckedReplyCharacters))
            return true;
    }
    return false;
}

} // namespace lulib::firmware
