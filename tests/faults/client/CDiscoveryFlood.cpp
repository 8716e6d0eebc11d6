/*
 * Floods one discovery search from a worker thread: it answers the first matching request on the
 * shared discovery port with the whole answer list, once, and counts the datagrams sent. It also
 * measures on loopback how many back-to-back answers an unread default buffer keeps.
 */
#include "CDiscoveryFlood.h"

#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lulib::faults {

namespace {
const quint16 kDiscoveryPort = 30311;
const char kDiscoveryRequest[] = "Brivona#D";
}

CDiscoveryFlood::CDiscoveryFlood(QList<QByteArray> answers)
    : m_answers(std::move(answers))
{
}

CDiscoveryFlood::~CDiscoveryFlood()
{
    m_thread.Stop();
}

bool CDiscoveryFlood::Start()
{
    return m_thread.Start([this](QObject* context) {
        auto* socket = new QUdpSocket(context);
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [this, socket]() {
            m_sent += sim::AnswerDatagrams(*socket, [this](const QByteArray& request) { return Answer(request); });
        });
        // Shared like the simulators' discovery sockets, so they may run beside it.
        return sim::BindSharedPort(*socket, QHostAddress::AnyIPv4, kDiscoveryPort);
    });
}

QList<QByteArray> CDiscoveryFlood::Answer(const QByteArray& request)
{
    // Only the first request that starts with the discovery prefix is answered; later or other
    // requests get no answer.
    if (m_answered || !request.startsWith(kDiscoveryRequest))
        return {};
    m_answered = true;
    return m_answers;
}

int CDiscoveryFlood::HeldByDefaultBuffer(const QList<QByteArray>& answers)
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free loopback port, and getsockname writes it back into
    // address as the send target.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t addressSize = sizeof address;
    // The result stays -1 when a socket, bind or getsockname fails.
    int held = -1;
    if (receiver >= 0 && sender >= 0 && ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &addressSize) == 0) {
        for (const QByteArray& answer : answers)
            ::sendto(sender, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&address),
                     addressSize);
        char buffer[2048];
        held = 0;
        // MSG_DONTWAIT drains the queue without blocking, so only the datagrams the buffer kept
        // are counted.
        while (::recv(receiver, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            ++held;
    }
    if (receiver >= 0)
        ::close(receiver);
    if (sender >= 0)
        ::close(sender);
    return held;
}

} // namespace lulib::faults
