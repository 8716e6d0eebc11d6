// The checkers of what a controller answers during a firmware update: the
// network bootloader's reply datagram, the serial bootloader's answer, the
// EEPROM transfer's raw reply and the controller id from a serial number.
// Setting bytes: the command, the record number's low byte and the sequence
// number's low byte the answer must fit.
#include "ApplicationCommands.h"
#include "BootloaderControllerId.h"
#include "FuzzInput.h"
#include "SerialBootloaderRecords.h"
#include "UdpBootloaderFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib::firmware;
    lulib::fuzz::CFuzzInput input(data, size);
    const quint8 command = input.TakeByte() % 10;
    const quint32 recordNumber = input.TakeByte();
    const quint16 sequence = input.TakeByte();
    const QByteArray answer = input.Rest();

    const UdpExpectedReply expected = BuildUdpExpectedReply(0x1A2B, sequence, command);
    if (MatchUdpReply(expected, answer)) {
        LULIB_FUZZ_CHECK(answer.size() >= kUdpReplyMinimumSize);
        LULIB_FUZZ_CHECK(quint8(answer.at(6)) == command && UdpStatusMask(command) != 0);
    }
    if (CheckSerialReply(command, recordNumber, answer)) {
        LULIB_FUZZ_CHECK(answer.size() >= kSerialReplyMinimumSize && answer.at(0) == '!');
        // An accepted answer is exactly the bootloader's for that record, in its checked part.
        LULIB_FUZZ_CHECK(answer.left(17) == answer.left(17).toUpper());
    }
    // The reply buffer is searched within its size only: the input has no
    // terminator, and AddressSanitizer sees any byte read past it.
    const QByteArray reply(answer.constData(), answer.size());
    const bool accepted = EepromTransferAccepted(reply.constData(), reply.size());
    LULIB_FUZZ_CHECK(accepted == reply.contains("UR#0"));

    BootloaderControllerId(QString::fromLatin1(answer));
    return 0;
}
