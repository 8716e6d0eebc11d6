/*
 * Carries an Ethernet controller's update over a shared UDP socket, which it polls without
 * blocking. Each exchange drops queued datagrams, sends the request, polls until the scaled
 * timeout and resends for each further try. Only an answer from the controller's address and the
 * request's port counts. Application commands are matched as text and echoed to the status.
 * Bootloader frames carry the controller id and a sequence number from m_sequence and are matched
 * by MatchUdpReply.
 */
#include "CUdpBootloaderLink.h"

#include "BootloaderControllerId.h"
#include "IFirmwareStatus.h"
#include "PollPause.h"
#include "UpdateSequenceTimes.h"
#include "transport/CUdpSocket.h"
#include "platform/Sleep.h"

#include <QElapsedTimer>

namespace lulib::firmware {

namespace {

// A flood of datagrams must not keep the drop going for ever.
const int kMaxDroppedDatagrams = 10000;

// A datagram shown to the user ends at its first NUL, as a C string would.
QString DatagramText(const QByteArray& data)
{
    // Latin-1 keeps each byte as one character, so no byte before the NUL is lost.
    const qsizetype end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end));
}

} // namespace

CUdpBootloaderLink::CUdpBootloaderLink(CUdpSocket& socket, const QHostAddress& host, const QString& serialNumber,
                                       IFirmwareStatus& status)
    : m_socket(socket)
    , m_host(host)
    , m_serialNumber(serialNumber)
    , m_controllerId(BootloaderControllerId(serialNumber))
    , m_status(status)
{
}

bool CUdpBootloaderLink::SendApplicationCommand(ApplicationCommand command, int tries)
{
    const QByteArray request = UdpApplicationRequest(command, m_serialNumber);
    const QString expected = DatagramText(UdpApplicationAnswer());
    // Dropped once before the first try, so a late answer to an earlier try still counts.
    DropPendingDatagrams();
    for (int attempt = 0; attempt < tries; ++attempt) {
        // With tries 0 nothing is sent and the result is false.
        m_status.AppendStatus(QStringLiteral("Sending command = ") + QString::fromLatin1(request));
        m_status.ProcessEvents();
        m_socket.writeDatagram(request, m_host, kApplicationPort);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ScaledMs(kUdpApplicationTimeoutMs)) {
            QByteArray data;
            QHostAddress sender;
            quint16 senderPort = 0;
            if (!ReadDatagram(data, sender, senderPort)) {
                Sleep(kPollPauseMs);
                continue;
            }
            const QString text = DatagramText(data);
            // Every datagram is shown, even one from another sender or port that cannot succeed.
            m_status.AppendStatus(QStringLiteral("Received message = ") + text);
            m_status.ProcessEvents();
            if (text == expected && IsFrom(sender, senderPort, kApplicationPort))
                return true;
        }
    }
    return false;
}

bool CUdpBootloaderLink::ConnectBootloader()
{
    return RunBootloaderCommand(kUdpConnect, QByteArray(), kUdpConnectStep.tries, kUdpConnectStep.timeoutMs);
}

bool CUdpBootloaderLink::EraseProgramMemory()
{
    return RunBootloaderCommand(kUdpEraseProgramMemory, QByteArray(), kUdpEraseStep.tries, kUdpEraseStep.timeoutMs);
}

bool CUdpBootloaderLink::ProgramMemory(const QByteArray& chunk1)
{
    for (qsizetype offset = 0; offset < chunk1.size(); offset += kProgramSliceSize) {
        if (!RunBootloaderCommand(kUdpProgramData, chunk1.mid(offset, kProgramSliceSize), kUdpSliceStep.tries,
                                  kUdpSliceStep.timeoutMs))
            return false;
    }
    return true;
}

bool CUdpBootloaderLink::ResetBootloader()
{
    return RunBootloaderCommand(kUdpReset, QByteArray(), kUdpResetStep.tries, kUdpResetStep.timeoutMs);
}

bool CUdpBootloaderLink::RunBootloaderCommand(quint8 command, const QByteArray& payload, int tries, int timeoutMs)
{
    // One number per command: all its tries resend the same frame, and the counter wraps from
    // 65535 to 0.
    const quint16 sequence = m_sequence++;
    return ExchangeUdpBootloader(BuildUdpFrame(m_controllerId, sequence, command, payload),
                                 BuildUdpExpectedReply(m_controllerId, sequence, command), timeoutMs, tries);
}

bool CUdpBootloaderLink::ExchangeUdpBootloader(const QByteArray& frame, const UdpExpectedReply& expected,
                                               int timeoutMs, int tries)
{
    DropPendingDatagrams();
    for (int attempt = 0; attempt < tries; ++attempt) {
        m_socket.writeDatagram(frame, m_host, kUdpBootloaderPort);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ScaledMs(timeoutMs)) {
            QByteArray data;
            QHostAddress sender;
            quint16 senderPort = 0;
            // Only an empty queue costs a pause; a datagram that does not match is discarded and
            // the next one is read at once.
            if (!ReadDatagram(data, sender, senderPort))
                Sleep(kPollPauseMs);
            else if (IsFrom(sender, senderPort, kUdpBootloaderPort) && MatchUdpReply(expected, data))
                return true;
        }
    }
    return false;
}

void CUdpBootloaderLink::DropPendingDatagrams()
{
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
    // A flood past the cap leaves the rest queued, where the exchange skips any that do not match.
    for (int dropped = 0; dropped < kMaxDroppedDatagrams && ReadDatagram(data, sender, senderPort); ++dropped) {
    }
}

bool CUdpBootloaderLink::ReadDatagram(QByteArray& data, QHostAddress& sender, quint16& senderPort)
{
    if (!m_socket.hasPendingDatagrams())
        return false;
    const qint64 size = m_socket.pendingDatagramSize();
    // A negative size or read result leaves data empty, yet a datagram still counts as read, so
    // the caller's loop moves on rather than pausing.
    data.resize(qMax<qint64>(size, 0));
    const qint64 read = m_socket.readDatagram(data.data(), data.size(), &sender, &senderPort);
    data.resize(qMax<qint64>(read, 0));
    return true;
}

bool CUdpBootloaderLink::IsFrom(const QHostAddress& sender, quint16 senderPort, quint16 port) const
{
    // Compares with IPv4-mapped addresses converted, so a reply from the mapped IPv6 form of the
    // host's IPv4 address counts.
    return senderPort == port && sender.isEqual(m_host, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace lulib::firmware
