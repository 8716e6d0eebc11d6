/*
 * Runs a controller's read-all exchange straight on a TCP socket or a terminal device, with no
 * library in between, so that the benchmarks have a baseline to compare against. Both clients
 * write a request and then call ReceiveUntil, which polls and reads until everything read so far
 * ends with the expected text or one shared deadline passes. CScopedFd closes the descriptor on
 * every return path. The TCP client times its whole exchange, and the serial client times each of
 * its three exchanges on its own.
 */
#include "BareReadAll.h"

#include "CLibrarySession.h"

#include <QByteArray>

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <termios.h>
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
    // Closes only a valid descriptor, so a socket() or open() that returned -1 is held without any
    // close call.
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
    // A send that writes fewer bytes than given counts as failure, and nothing is resent;
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
    return ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size();
}

bool WriteAll(int fd, const QByteArray& data)
{
    return ::write(fd, data.constData(), size_t(data.size())) == data.size();
}

// Reads until the input ends with the expected text.
bool ReceiveUntil(int fd, const QByteArray& expectedEnd, double deadlineMs)
{
    QByteArray input;
    char buffer[4096];
    // The answer must end exactly with the expected text: a byte arriving after it keeps the loop
    // waiting until the deadline.
    while (!input.endsWith(expectedEnd)) {
        // Recomputed on each pass from the one deadline: with a deadline 2000 ms after start and
        // 1500 ms already spent, the poll waits at most 500 ms.
        const int left = int(deadlineMs - NowMs());
        pollfd slot {fd, POLLIN, 0};
        if (left <= 0 || ::poll(&slot, 1, left) <= 0)
            return false;
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        // Zero means the peer closed before the expected text arrived.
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

    // The clock starts after connect, so connection setup is not in the figure.
    const double start = NowMs();
    const double deadline = start + timeoutMs;
    // The && chain stops at the first failed send or receive, and each request is sent only after
    // the previous answer has ended.
    const bool done = SendAll(fd.Get(), "+\r") && ReceiveUntil(fd.Get(), "+\r", deadline)
                      && SendAll(fd.Get(), "RA\r") && ReceiveUntil(fd.Get(), "A!\r", deadline)
                      && SendAll(fd.Get(), "-\r") && ReceiveUntil(fd.Get(), "-\r", deadline);
    return done ? NowMs() - start : -1.0;
}

} // namespace lulib::bench

namespace lulib::bench {

namespace {
const double kLinePauseMs = 20.0;   // the read's own pause before "GA"
}

SerialExchangeMs BareSerialReadAll(const QString& portName, const QByteArray& reportEnd, int timeoutMs)
{
    SerialExchangeMs times;
    // O_NOCTTY keeps the device from becoming the process's controlling terminal.
    CScopedFd fd(::open(QFile::encodeName(portName).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios line {};
    if (fd.Get() < 0 || ::tcgetattr(fd.Get(), &line) != 0)
        return times;
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, B9600);
    // The flush drops bytes left from earlier use of the line, so ReceiveUntil sees only this
    // exchange's answers.
    if (::tcsetattr(fd.Get(), TCSANOW, &line) != 0 || ::tcflush(fd.Get(), TCIOFLUSH) != 0)
        return times;

    const double deadline = NowMs() + timeoutMs;
    double start = NowMs();
    // An early return leaves this step and every later time at -1, so Complete() is false.
    if (!WriteAll(fd.Get(), "*") || !ReceiveUntil(fd.Get(), "P#1\r", deadline))
        return times;
    times.probe = NowMs() - start;
    ::usleep(useconds_t(kLinePauseMs * 1000.0));
    start = NowMs();
    if (!WriteAll(fd.Get(), "GA\r") || !ReceiveUntil(fd.Get(), reportEnd, deadline))
        return times;
    times.report = NowMs() - start;
    start = NowMs();
    if (!WriteAll(fd.Get(), "PC\r") || !ReceiveUntil(fd.Get(), "P#0\r", deadline))
        return times;
    times.close = NowMs() - start;
    return times;
}

} // namespace lulib::bench
