// The request helpers on a TCP connection that the device has closed: they
// end with false after their attempts, polling in their 20 ms steps rather
// than spinning on the dead connection.
#include "CLuLibAPI.h"
#include "TimeBound.h"
#include "transport/CTcpSocket.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace lulib::faults {

namespace {

double ThreadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A listening socket on loopback that takes one connection and closes it.
class CClosingPeer
{
public:
    CClosingPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~CClosingPeer()
    {
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 Port() const { return m_port; }
    bool AcceptAndClose()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return client >= 0 && ::close(client) == 0;
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
};

} // namespace

TEST(RequestHelperFaultTest, SendAndWaitOnAClosedConnectionPollsInSteps)
{
    CClosingPeer peer;
    ASSERT_NE(peer.Port(), 0);
    CTcpSocket connection(QHostAddress(QHostAddress::LocalHost), peer.Port());
    ASSERT_TRUE(connection.Open(2.0));
    ASSERT_TRUE(peer.AcceptAndClose());

    const int attempts = 5;
    const double attemptSeconds = 0.1;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ThreadCpuSeconds();
    EXPECT_FALSE(CLuLibAPI::SendAndWaitForText(attempts, attemptSeconds, &connection, QStringLiteral("+\r"),
                                               QStringLiteral("+")));
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const qint64 elapsed = clock.elapsed();
    const qint64 waitsMs = qint64(attempts * attemptSeconds * 1000);
    EXPECT_AT_LEAST_WAIT("SendAndWaitForText", elapsed, waitsMs - 20);
    EXPECT_WITHIN_BUDGET("SendAndWaitForText", elapsed, waitsMs);
    // Polling in 20 ms steps costs next to nothing; spinning costs it all.
    EXPECT_LT(cpu, 0.25 * elapsed / 1000.0) << "the wait spun on the closed connection";
}

} // namespace lulib::faults
