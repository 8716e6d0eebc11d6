#pragma once

#include "IBootloaderLink.h"
#include "UdpBootloaderFrames.h"

#include <QHostAddress>
#include <QString>

namespace lulib {
class CUdpSocket;
}

namespace lulib::firmware {

class IFirmwareStatus;

// An Ethernet controller's update over UDP: the application commands to
// port 30311, the bootloader frames to port 16388 of its address. Answers
// count only from that address and port. The socket and the status belong
// to the caller.
class CUdpBootloaderLink : public IBootloaderLink
{
public:
    CUdpBootloaderLink(CUdpSocket& socket, const QHostAddress& host, const QString& serialNumber,
                       IFirmwareStatus& status);

    bool SendApplicationCommand(ApplicationCommand command, int tries) override;
    bool ConnectBootloader() override;
    bool EraseProgramMemory() override;
    bool ProgramMemory(const QByteArray& chunk1) override;
    bool ResetBootloader() override;

    // The sequence number of the next frame.
    quint16 NextSequence() const { return m_sequence; }

private:
    // Builds the frame with the next sequence number and exchanges it.
    bool RunBootloaderCommand(quint8 command, const QByteArray& payload, int tries, int timeoutMs);
    bool ExchangeUdpBootloader(const QByteArray& frame, const UdpExpectedReply& expected, int timeoutMs, int tries);
    void DropPendingDatagrams();
    // The next datagram on any of the socket's sockets; false when none waits.
    bool ReadDatagram(QByteArray& data, QHostAddress& sender, quint16& senderPort);
    bool IsFrom(const QHostAddress& sender, quint16 senderPort, quint16 port) const;

    CUdpSocket& m_socket;
    const QHostAddress m_host;
    const QString m_serialNumber;
    const quint16 m_controllerId;
    IFirmwareStatus& m_status;
    quint16 m_sequence = 0;
};

} // namespace lulib::firmware
