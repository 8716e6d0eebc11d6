/*
 * Builds the network bootloader's request frames, with 16-bit fields most significant byte first.
 * It recognises a reply by reading fixed offsets of the datagram and comparing them with the
 * expectation built for the request.
 */
#include "UdpBootloaderFrames.h"

namespace lulib::firmware {

namespace {

void AppendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

quint16 WordAt(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes.at(offset)) << 8 | quint8(bytes.at(offset + 1)));
}

} // namespace

QByteArray BuildUdpFrame(quint16 controllerId, quint16 sequence, quint8 command, const QByteArray& payload)
{
    QByteArray frame;
    AppendWord(frame, kUdpFrameMarker);
    AppendWord(frame, controllerId);
    AppendWord(frame, sequence);
    frame.append(char(command));
    frame.append(payload);
    return frame;
}

// A command outside the four known ones has mask 0, so no reply to it can match.
quint16 UdpStatusMask(quint8 command)
{
    switch (command) {
    case kUdpConnect: return 0x4000;
    case kUdpProgramData: return 0x0038;
    case kUdpEraseProgramMemory: return 0x2000;
    case kUdpReset: return 0x4000;
    default: return 0;
    }
}

UdpExpectedReply BuildUdpExpectedReply(quint16 controllerId, quint16 sequence, quint8 command)
{
    UdpExpectedReply expected;
    expected.controllerId = controllerId;
    expected.sequence = sequence;
    expected.command = command;
    expected.statusMask = UdpStatusMask(command);
    return expected;
}

// Offsets: marker 0, sequence 4, command 6, controller id 10, status 16; the other bytes are not
// compared. Example: program data expects a status sharing a bit with 0x0038, so 0x0008 matches.
bool MatchUdpReply(const UdpExpectedReply& expected, const QByteArray& datagram)
{
    return datagram.size() >= kUdpReplyMinimumSize
           && WordAt(datagram, 0) == kUdpFrameMarker
           && WordAt(datagram, 4) == expected.sequence
           && quint8(datagram.at(6)) == expected.command
           && WordAt(datagram, 10) == expected.controllerId
           && (WordAt(datagram, 16) & expected.statusMask) != 0;
}

} // namespace lulib::firmware
