#include "BareReadAll.h"

#include "CLibrarySession.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lulib::bench {

namespace {

class CScopedFd
{
public:
    explicit CScopedFd(int fd) : m_fd(fd) {}
    ~CScopedFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool SendAll(int fd, const QByteArray& data)
{
    return ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size();
}

// Reads until the input ends with the expected text.
bool ReceiveUntil(int fd, const QByteArray& expectedEnd, double deadlineMs)
{
    QByteArray input;
    char buffer[4096];
    while (!input.endsWith(expectedEnd)) {
        const int left = int(deadlineMs - NowMs());
        pollfd slot {fd, POLLIN, 0};
        if (left <= 0 || ::poll(&slot, 1, left) <= 0)
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        input.append(buffer, int(got));
    }
    return true;
}

} // namespace

double BareReadAllMs(const QHostAddress& address, quint16 port, int timeoutMs)
{
    CScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return -1.0;
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) != 0)
        return -1.0;

    const double start = NowMs();
    const double deadline = start + timeoutMs;
    const bool done = SendAll(fd.Get(), "+\r") && ReceiveUntil(fd.Get(), "+\r", deadline)
                      && SendAll(fd.Get(), "RA\r") && ReceiveUntil(fd.Get(), "A!\r", deadline)
                      && SendAll(fd.Get(), "-\r") && ReceiveUntil(fd.Get(), "-\r", deadline);
    return done ? NowMs() - start : -1.0;
}

} // namespace lulib::bench
