/*
 * Stands in for many controllers answering one UDP discovery request. The constructor builds all
 * answers up front. Start binds the port on every interface and runs Loop in a thread, which
 * answers each exact request with all answers at once and counts the bursts. Stop sets the flag,
 * joins the thread and closes the socket.
 */
#include "CBurstDiscoveryResponder.h"

#include "NetworkDeviceIdentity.h"
#include "PrivateNetwork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lulib::faults {

namespace {
const quint16 kDiscoveryPort = 30311;
const char kDiscoveryRequest[] = "Brivona#D";
const int kPollMs = 20;
}

CBurstDiscoveryResponder::CBurstDiscoveryResponder(int controllers)
{
    for (int i = 0; i < controllers; ++i) {
        sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0);
        identity.serialNumber = QString::fromLatin1(SerialNumber(i));
        // Addresses nobody listens on: the search only has to find them.
        identity.address = QHostAddress(quint32(0x0A4D0000u + 0x100u + quint32(i)));
        identity.userDefinedName = QStringLiteral("Burst %1").arg(i);
        m_answers.append(sim::DiscoveryAnswer(identity));
    }
}

CBurstDiscoveryResponder::~CBurstDiscoveryResponder()
{
    Stop();
}

QByteArray CBurstDiscoveryResponder::SerialNumber(int index)
{
    // Index 26 gives "1A", padded to "00001A", so the serial is "0012AC00001A".
    return QByteArray("0012AC") + QByteArray::number(index, 16).toUpper().rightJustified(6, '0');
}

bool CBurstDiscoveryResponder::Start()
{
    if (!sim::InPrivateNetwork())
        return false;
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDiscoveryPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // On failure the socket is closed and reset to -1, so Stop and the destructor do not close it
    // again.
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    // Cleared before the thread starts, so Start works again after a Stop.
    m_stop = false;
    m_thread = std::thread(&CBurstDiscoveryResponder::Loop, this);
    return true;
}

void CBurstDiscoveryResponder::Stop()
{
    m_stop = true;
    // The thread is joined before the socket closes, so Loop never polls a closed descriptor.
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void CBurstDiscoveryResponder::Loop()
{
    char request[64];
    while (!m_stop) {
        pollfd waiting = {m_socket, POLLIN, 0};
        // Polling every 20 ms rather than blocking lets Loop see m_stop soon after Stop sets it.
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        sockaddr_in sender = {};
        socklen_t senderSize = sizeof sender;
        const ssize_t size = ::recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&sender),
                                        &senderSize);
        // Only a datagram of exactly the request's nine bytes matches; longer ones arrive cut to
        // 64 bytes and fail the length test.
        if (size != ssize_t(sizeof kDiscoveryRequest - 1) || QByteArray(request, int(size)) != kDiscoveryRequest)
            continue;
        for (const QByteArray& answer : m_answers)
            ::sendto(m_socket, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&sender),
                     senderSize);
        ++m_bursts;
    }
}

} // namespace lulib::faults
