#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lulib::firmware {

// Commands of the network bootloader (UDP port 16388).
enum UdpBootloaderCommand : quint8 {
    kUdpConnect = 3,
    kUdpProgramData = 4,
    kUdpEraseProgramMemory = 7,
    kUdpReset = 9,
};

inline constexpr quint16 kUdpBootloaderPort = 16388;
inline constexpr quint16 kUdpFrameMarker = 0x5AA5;
// The most program bytes one frame carries.
inline constexpr int kProgramSliceSize = 24;
// A reply is checked up to its status field, which ends here.
inline constexpr int kUdpReplyMinimumSize = 18;

// A request frame: marker, controller id, sequence number and command (all
// 16-bit fields most significant byte first), then the payload.
QByteArray BuildUdpFrame(quint16 controllerId, quint16 sequence, quint8 command,
                         const QByteArray& payload = QByteArray());

// What the reply to one request must hold.
struct UdpExpectedReply
{
    quint16 controllerId = 0;
    quint16 sequence = 0;
    quint8 command = 0;
    quint16 statusMask = 0;   // the status must share a bit with it
};

// The status bits that acknowledge a command; 0 for an unknown command.
quint16 UdpStatusMask(quint8 command);
UdpExpectedReply BuildUdpExpectedReply(quint16 controllerId, quint16 sequence, quint8 command);

// The datagram's bytes answer the request (the sender is checked by the caller).
bool MatchUdpReply(const UdpExpectedReply& expected, const QByteArray& datagram);

} // namespace lulib::firmware
