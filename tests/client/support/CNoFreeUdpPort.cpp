/*
 * Narrows the current network namespace's local port range to a single port that this object keeps
 * bound, so any further request for a system-chosen UDP port fails. The destructor writes back the
 * range read at construction and closes the socket.
 */
#include "CNoFreeUdpPort.h"

#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lulib::test {

namespace {

const char kPortRange[] = "/proc/sys/net/ipv4/ip_local_port_range";

bool WriteRange(const QByteArray& range)
{
    QFile file(QString::fromLatin1(kPortRange));
    return file.open(QIODevice::WriteOnly) && file.write(range) == range.size() && file.flush();
}

} // namespace

CNoFreeUdpPort::CNoFreeUdpPort()
{
    QFile range(QString::fromLatin1(kPortRange));
    if (!range.open(QIODevice::ReadOnly))
        return;
    // Tabs become spaces, so the saved range has the same "LOW HIGH" form that is written below.
    m_previousRange = range.readAll().trimmed().replace('\t', ' ');
    // A port of the system's choosing, held without address reuse: no
    // socket can share it.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A zero port and a zero address make bind pick the port itself, and getsockname then reads
    // back which port it took.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    const QByteArray port = QByteArray::number(ntohs(address.sin_port));
    // For example, port 40000 is written as "40000 40000". m_active is true only if that write
    // succeeded, so the destructor restores only a range it actually changed.
    m_active = WriteRange(port + ' ' + port);
}

CNoFreeUdpPort::~CNoFreeUdpPort()
{
    if (m_active)
        WriteRange(m_previousRange);
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace lulib::test
