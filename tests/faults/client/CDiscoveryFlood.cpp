#include "CDiscoveryFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lulib::faults {

namespace {
const quint16 kDiscoveryPort = 30311;
const char kDiscoveryRequest[] = "Brivona#D";
// How often the thread looks whether it should stop.
const int kPollMs = 50;
}

CDiscoveryFlood::CDiscoveryFlood(QList<QByteArray> answers)
    : m_answers(std::move(answers))
{
}

CDiscoveryFlood::~CDiscoveryFlood()
{
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

bool CDiscoveryFlood::Start()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0)
        return false;
    // Shared like the simulators' discovery sockets, so they may run beside it.
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDiscoveryPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CDiscoveryFlood::Loop()
{
    bool answered = false;
    char buffer[512];
    while (!m_quit) {
        pollfd ready{m_socket, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0)
            continue;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t size = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender),
                                        &senderSize);
        if (answered || size <= 0 || !QByteArray(buffer, int(size)).startsWith(kDiscoveryRequest))
            continue;
        answered = true;
        for (const QByteArray& answer : m_answers) {
            if (::sendto(m_socket, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&sender),
                         senderSize)
                == answer.size())
                ++m_sent;
        }
    }
}

int CDiscoveryFlood::HeldByDefaultBuffer(const QList<QByteArray>& answers)
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t addressSize = sizeof address;
    int held = -1;
    if (receiver >= 0 && sender >= 0 && ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &addressSize) == 0) {
        for (const QByteArray& answer : answers)
            ::sendto(sender, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&address),
                     addressSize);
        char buffer[2048];
        held = 0;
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
