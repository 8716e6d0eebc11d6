/*
 * Tests CTcpSocket against a QTcpServer on a localhost port the kernel picks, with the accepted
 * socket standing in for the device. The fixture counts the transport's connection-state signals,
 * so a test can check that closing, whether by this side or by the peer, signals exactly once.
 * Other tests cover timeouts on Close and on Open, reads and writes across the connection, and the
 * keep-alive options set on the transport's socket.
 */
#include "transport/CTcpSocket.h"
#include "TimeBound.h"

#include "LoopbackPeer.h"
#include "platform/TcpKeepAlive.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace lulib {
namespace {

using test::EnsureApplication;
using test::ProcessEventsFor;

class CTcpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates the Qt application if needed, before any Qt socket is made.
        EnsureApplication();
        // Port 0 lets the kernel choose a free port, and serverPort() reads it back.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        m_transport = std::make_unique<CTcpSocket>(QHostAddress::LocalHost, m_server.serverPort());
        // Counts every state signal and keeps the last state, so tests can tell one emission from
        // two.
        QObject::connect(m_transport.get(), &CTcpSocket::signalConnectionStateChange,
                         [this](TCP_STATE state) {
                             ++m_stateSignals;
                             m_lastState = state;
                         });
    }

    // Opens the transport and takes the device end of the connection.
    QTcpSocket* Connect()
    {
        // nullptr when either Open or the accept fails. The socket returned belongs to m_server.
        if (!m_transport->Open(2.0) || !m_server.waitForNewConnection(2000))
            return nullptr;
        return m_server.nextPendingConnection();
    }

    QTcpServer m_server;
    std::unique_ptr<CTcpSocket> m_transport;
    int m_stateSignals = 0;
    // -1 so that any real state differs from it.
    TCP_STATE m_lastState = -1;
};

TEST_F(CTcpSocketTest, OpenConnectsAndCloseSignalsOnce)
{
    EXPECT_FALSE(m_transport->IsOpen());
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(m_transport->IsOpen());
    // A successful Open emits no state signal.
    EXPECT_EQ(m_stateSignals, 0);

    m_transport->Close(1.0);
    EXPECT_FALSE(m_transport->IsOpen());
    // Lets queued signals arrive, so a second emission would raise the count above 1.
    ProcessEventsFor(100);
    EXPECT_EQ(m_stateSignals, 1);
    EXPECT_EQ(m_lastState, static_cast<TCP_STATE>(QAbstractSocket::UnconnectedState));

    // The transport can be opened again.
    ASSERT_NE(Connect(), nullptr);
    EXPECT_TRUE(m_transport->IsOpen());
}

TEST_F(CTcpSocketTest, CloseOfNeverConnectedTransportReturnsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    // A generous 5 s timeout, but with nothing to close Close must return at once and emit
    // nothing.
    m_transport->Close(5.0);
    EXPECT_WITHIN_BUDGET("Close", clock.elapsed(), 0);
    EXPECT_FALSE(m_transport->IsOpen());
    EXPECT_EQ(m_stateSignals, 0);
}

TEST_F(CTcpSocketTest, CloseThatCannotWaitEndsTheConnectionAnyway)
{
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    // The device reads nothing, so the output can never drain.
    m_transport->Write(QByteArray(64 * 1024 * 1024, 'x'));
    QElapsedTimer clock;
    clock.start();
    // The 64 MiB written just above cannot drain because the peer reads nothing. Close(0.1) must
    // still return within 100 ms, end the connection, and signal once.
    m_transport->Close(0.1);
    EXPECT_WITHIN_BUDGET("Close", clock.elapsed(), 100);
    EXPECT_FALSE(m_transport->IsOpen());
    ProcessEventsFor(100);
    EXPECT_EQ(m_stateSignals, 1);
    // A reconnect afterwards shows that the forced close left the transport usable.
    ASSERT_NE(Connect(), nullptr);
}

TEST_F(CTcpSocketTest, PeerCloseIsSignalledOnce)
{
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    peer->disconnectFromHost();
    // A wait on the socket takes the close in.
    m_transport->WaitForReadyRead(1.0);
    // Processes events for up to 500 ms, stopping as soon as the state signal has arrived.
    ProcessEventsFor(500, [this] { return m_stateSignals > 0; });
    EXPECT_FALSE(m_transport->IsOpen());
    ProcessEventsFor(100);
    EXPECT_EQ(m_stateSignals, 1);
    // Reads on the lost connection simply return nothing.
    EXPECT_TRUE(m_transport->ReadAll().isEmpty());
}

TEST_F(CTcpSocketTest, PeekReadAndWrite)
{
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    peer->write("abc\r");
    peer->flush();
    ASSERT_TRUE(m_transport->WaitForReadyRead(1.0));
    // The four bytes can arrive in pieces, so events run until all are there.
    ProcessEventsFor(200, [this] { return m_transport->BytesAvailable() >= 4; });
    EXPECT_EQ(m_transport->Peek(4), QByteArray("abc\r"));
    EXPECT_EQ(m_transport->Read(4), QByteArray("abc\r"));
    EXPECT_EQ(m_transport->BytesAvailable(), 0);

    EXPECT_EQ(m_transport->Write("RA\r"), 3);
    ASSERT_TRUE(peer->waitForReadyRead(1000));
    EXPECT_EQ(peer->readAll(), QByteArray("RA\r"));
}

TEST_F(CTcpSocketTest, OpenToClosedPortFails)
{
    // The port is taken from the live server, then the server is closed, so nothing listens on it.
    const quint16 port = m_server.serverPort();
    m_server.close();
    CTcpSocket transport(QHostAddress::LocalHost, port);
    EXPECT_FALSE(transport.Open(1.0));
    EXPECT_FALSE(transport.IsOpen());
    // A zero timeout must fail too, on a temporary transport.
    EXPECT_FALSE(CTcpSocket(QHostAddress::LocalHost, port).Open(0.0));
}

// A listening socket whose accept queue is full: connection attempts hang.
class CFullBacklog
{
public:
    // Listens with backlog 0 and fills the queue with one connection, so later connection attempts
    // are left waiting.
    CFullBacklog()
    {
        // The system calls' results go unchecked; filled, set below, shows whether the setup
        // worked.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        // bind gave port 0, so getsockname supplies the port the kernel chose.
        port = ntohs(address.sin_port);
        m_filler.connectToHost(QHostAddress::LocalHost, port);
        filled = m_filler.waitForConnected(1000);
    }
    ~CFullBacklog() { ::close(m_listener); }
    // Frees the queue; returns how many connections were waiting in it.
    int AcceptAll()
    {
        ::fcntl(m_listener, F_SETFL, O_NONBLOCK);
        int accepted = 0;
        // accept on the non-blocking listener fails once the queue is empty, which ends the loop.
        for (int fd; (fd = ::accept(m_listener, nullptr, nullptr)) >= 0; ++accepted)
            ::close(fd);
        return accepted;
    }
    quint16 port = 0;
    bool filled = false;

private:
    int m_listener;
    QTcpSocket m_filler;
};

TEST_F(CTcpSocketTest, OpenThatTimesOutLeavesNoPendingAttempt)
{
    CFullBacklog backlog;
    ASSERT_TRUE(backlog.filled);
    CTcpSocket transport(QHostAddress::LocalHost, backlog.port);
    QElapsedTimer clock;
    clock.start();
    // Open(0.3) must fail no sooner than 280 ms and within 300 ms.
    EXPECT_FALSE(transport.Open(0.3));
    EXPECT_AT_LEAST_WAIT("Open", clock.elapsed(), 280);
    EXPECT_WITHIN_BUDGET("Open", clock.elapsed(), 300);
    EXPECT_FALSE(transport.IsOpen());

    // Once the device accepts again, the abandoned attempt must not connect
    // (the kernel retries a lost SYN after about a second).
    EXPECT_EQ(backlog.AcceptAll(), 1);
    // Only the filler was waiting, so a count of 1 shows that the timed-out Open left no attempt
    // in the queue.
    ProcessEventsFor(1500);
    EXPECT_FALSE(transport.IsOpen());
    // Even after 1.5 s of events the transport stays closed, and nothing new reached the queue.
    EXPECT_EQ(backlog.AcceptAll(), 0);
}

// The descriptor of this process's TCP socket bound to the given local port.
int FindSocketByLocalPort(quint16 port)
{
    // Descriptors 0 to 2 are skipped. Both the address family and the socket type are checked, so
    // only an IPv4 stream socket with that local port matches.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port) {
            int type = 0;
            socklen_t typeSize = sizeof(type);
            if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == SOCK_STREAM)
                return fd;
        }
    }
    return -1;
}

// Returns -1 when getsockopt fails.
int SocketOption(int fd, int level, int option)
{
    int value = -1;
    socklen_t size = sizeof(value);
    ::getsockopt(fd, level, option, &value, &size);
    return value;
}

TEST_F(CTcpSocketTest, OpenTurnsOnShortKeepAlive)
{
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    // The server end's peer port is the transport's local port, which picks out the transport's
    // own socket.
    const int fd = FindSocketByLocalPort(peer->peerPort());
    ASSERT_GE(fd, 0);
    // After Open the transport's socket has keep-alive on, 5 s idle, 1 s between probes.
    EXPECT_EQ(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 5);
    EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 1);
}

TEST_F(CTcpSocketTest, KeepAliveSettings)
{
    QTcpSocket* peer = Connect();
    ASSERT_NE(peer, nullptr);
    const int fd = static_cast<int>(peer->socketDescriptor());
    // The last two arguments are milliseconds: 7000 and 2000 read back as 7 and 2 s, because the
    // TCP options count whole seconds.
    ASSERT_TRUE(SetTcpKeepAlive(fd, true, 7000, 2000));
    EXPECT_EQ(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 7);
    EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    // Turning keep-alive off is expected to succeed and clear SO_KEEPALIVE.
    ASSERT_TRUE(SetTcpKeepAlive(fd, false, 5000, 1000));
    EXPECT_EQ(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 0);

    // The test expects true for -1 and false for a descriptor number that is not open.
    EXPECT_TRUE(SetTcpKeepAlive(-1, true, 5000, 1000));
    EXPECT_FALSE(SetTcpKeepAlive(123456, true, 5000, 1000));
}

} // namespace
} // namespace lulib
