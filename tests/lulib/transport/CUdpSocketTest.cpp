/*
 * Tests CUdpSocket, which keeps broadcast sockets besides its own socket; the tests expect one
 * broadcast socket for each distinct non-loopback IPv4 address. Each test runs only inside the
 * private network namespace, may add addresses with RunIp, and talks to a CUdpDevice served from
 * its own thread. The fixture's WaitFor polls by sleeping and never turns the event loop, so the
 * readyRead test uses ProcessEventsFor instead. The tests check broadcast fan-out, unicast sends,
 * reading answers with their sender, empty datagrams, close and rebind, receive buffer sizes and
 * waiting across all sockets.
 */
#include "transport/CUdpSocket.h"
#include "TimeBound.h"

#include "LoopbackPeer.h"
#include "IpCommand.h"
#include "sim/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QSet>

#include <functional>

namespace lulib {
namespace {

using test::CUdpDevice;
using test::EnsureApplication;
using test::RunIp;

// net.core.rmem_max of this network namespace; -1 when unknown.
qint64 ReceiveBufferCap()
{
    // Gives -1 only when the file cannot be opened; contents that do not parse give 0, which also
    // falls below any wanted size.
    QFile file(QStringLiteral("/proc/sys/net/core/rmem_max"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : -1;
}

class CUdpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sim::InPrivateNetwork())
            GTEST_SKIP() << "binds broadcast sockets: runs only inside tests/netns-run.sh";
        EnsureApplication();
    }

    // Polls the socket until check() holds, at most one second.
    static bool WaitFor(const std::function<bool()>& check)
    {
        QElapsedTimer clock;
        clock.start();
        while (!check() && clock.elapsed() < 1000)
            QThread::msleep(5);
        // Runs check() once more after the loop, so a condition that becomes true at the last poll
        // still counts.
        return check();
    }
};

TEST_F(CUdpSocketTest, BroadcastLeavesOnceFromEveryLocalAddress)
{
    RunIp({"addr", "add", "10.77.1.1/24", "dev", "lo"});
    RunIp({"addr", "add", "10.77.2.1/24", "dev", "lo"});
    // Bound to any address so that it takes the broadcast from each sending address.
    CUdpDevice listener(QHostAddress::AnyIPv4);
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    EXPECT_EQ(socket.GetBroadcastSocketCount(), 3);

    // Expects 9, the payload length, even though the datagram leaves three times.
    EXPECT_EQ(socket.writeDatagram("Brivona#D", QHostAddress(QHostAddress::Broadcast), listener.Port()), 9);
    ASSERT_TRUE(WaitFor([&] { return listener.Received().size() >= 3; }));
    // Extra time for a stray duplicate to arrive before the count is checked as exactly 3.
    QThread::msleep(50);
    EXPECT_EQ(listener.Received().size(), 3);
    const QList<QHostAddress> senders = listener.Senders();
    const QSet<QString> expected{"10.77.0.1", "10.77.1.1", "10.77.2.1"};
    QSet<QString> seen;
    for (const QHostAddress& sender : senders)
        seen.insert(sender.toString());
    // Compared as a set: one datagram from each local address, in any order.
    EXPECT_EQ(seen, expected);
}

TEST_F(CUdpSocketTest, SameAddressOnTwoInterfacesGetsOneBroadcastSocket)
{
    ASSERT_TRUE(RunIp({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}));
    ASSERT_TRUE(RunIp({"addr", "add", "10.77.0.1/24", "dev", "v0"}));
    QSet<QString> addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress::LocalHost)
            addresses.insert(address.toString());
    }
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    EXPECT_EQ(socket.GetBroadcastSocketCount(), addresses.size());
}

TEST_F(CUdpSocketTest, DatagramToOneAddressLeavesThroughTheSocketOnly)
{
    CUdpDevice device(QHostAddress::LocalHost);
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GE(socket.GetBroadcastSocketCount(), 1);
    // A unicast datagram goes out on the socket itself; the check below wants exactly one copy, so
    // none goes through a broadcast socket.
    EXPECT_EQ(socket.writeDatagram("RA", QHostAddress::LocalHost, device.Port()), 2);
    ASSERT_TRUE(WaitFor([&] { return device.Received().size() >= 1; }));
    QThread::msleep(50);
    EXPECT_EQ(device.Received(), QList<QByteArray>{"RA"});
}

TEST_F(CUdpSocketTest, AnswerToABroadcastSocketIsReadWithItsSender)
{
    CUdpDevice device(QHostAddress::AnyIPv4, [](const QByteArray&) { return QByteArray("VV#Brivona\r"); });
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GT(socket.SendBroadcastDatagram("Brivona#D", device.Port()), 0);
    // Each poll blocks up to 5 ms in waitForReadyRead before WaitFor's own 5 ms sleep.
    ASSERT_TRUE(WaitFor([&] { socket.waitForReadyRead(5); return socket.hasPendingDatagrams(); }));
    QByteArray data(64, '\0');
    QHostAddress sender;
    quint16 senderPort = 0;
    EXPECT_EQ(socket.readDatagram(data.data(), data.size(), &sender, &senderPort), 11);
    EXPECT_EQ(data.left(11), QByteArray("VV#Brivona\r"));
    // From a local address (the device answered a broadcast socket), never loopback.
    EXPECT_TRUE(QNetworkInterface::allAddresses().contains(sender)) << sender.toString().toStdString();
    EXPECT_NE(sender, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(senderPort, device.Port());
    // At most one answer per broadcast socket, each read once.
    QThread::msleep(50);
    int more = 0;
    while (socket.hasPendingDatagrams() && more < 10)
        more += socket.readDatagram(data.data(), data.size()) == 11 ? 1 : 100;
    EXPECT_LT(more, socket.GetBroadcastSocketCount());
    EXPECT_FALSE(socket.hasPendingDatagrams());
    // Nothing waiting: nothing read.
    EXPECT_EQ(socket.readDatagram(data.data(), data.size()), 0);
}

TEST_F(CUdpSocketTest, EmptyDatagramIsReadAndRemoved)
{
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    QUdpSocket sender;
    sender.writeDatagram(QByteArray(), QHostAddress::LocalHost, socket.localPort());
    ASSERT_TRUE(WaitFor([&] { return socket.hasPendingDatagrams(); }));
    // Size 0 marks an empty datagram; hasPendingDatagrams has already ruled out having none.
    EXPECT_EQ(socket.pendingDatagramSize(), 0);
    char byte = 0;
    // Reads 0 bytes into a one-byte buffer, and the next check wants the datagram removed all the
    // same.
    EXPECT_EQ(socket.readDatagram(&byte, 1), 0);
    EXPECT_FALSE(socket.hasPendingDatagrams());
}

TEST_F(CUdpSocketTest, CloseDropsTheBroadcastSocketsAndABindBuildsThemAgain)
{
    CUdpDevice device(QHostAddress::AnyIPv4, [](const QByteArray&) { return QByteArray("x"); });
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GT(socket.SendBroadcastDatagram("Brivona#D", device.Port()), 0);
    // Waits for an answer so that close has pending data to drop.
    ASSERT_TRUE(WaitFor([&] { return socket.hasPendingDatagrams(); }));
    socket.close();
    EXPECT_EQ(socket.GetBroadcastSocketCount(), 0);
    EXPECT_FALSE(socket.hasPendingDatagrams());
    // Without broadcast sockets a broadcast is not sent at all.
    EXPECT_EQ(socket.writeDatagram("Brivona#D", QHostAddress(QHostAddress::Broadcast), device.Port()), 0);

    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    EXPECT_GE(socket.GetBroadcastSocketCount(), 1);
}

TEST_F(CUdpSocketTest, ReadyReadAlsoTellsOfBroadcastSocketDatagrams)
{
    CUdpDevice device(QHostAddress::AnyIPv4, [](const QByteArray&) { return QByteArray("x"); });
    CUdpSocket socket;
    int readyReads = 0;
    // Connected before bind so that no signal is missed; the count rises only when the event loop
    // delivers readyRead.
    QObject::connect(&socket, &QIODevice::readyRead, [&] { ++readyReads; });
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GT(socket.SendBroadcastDatagram("Brivona#D", device.Port()), 0);
    // WaitFor only sleeps, but readyRead needs the event loop turning, hence ProcessEventsFor.
    test::ProcessEventsFor(1000, [&] { return readyReads > 0; });
    EXPECT_GT(readyReads, 0);
}

// The receive buffer asked for reaches the socket and each broadcast socket,
// within what the system grants.
TEST_F(CUdpSocketTest, ReceiveBufferAskedForIsGrantedUpToTheSystemsCap)
{
    const int wanted = 1024 * 1024;
    CUdpSocket plain;
    ASSERT_TRUE(plain.bind(QHostAddress::AnyIPv4, 0));
    // Baseline from a socket that never asked for a size, used when the system cap is below the
    // wanted 1 MiB.
    const int systemDefault = plain.GetGrantedReceiveBufferSize();
    CUdpSocket socket;
    socket.SetReceiveBufferSize(wanted);
    EXPECT_EQ(socket.GetGrantedReceiveBufferSize(), 0) << "nothing is bound yet";
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GE(socket.GetBroadcastSocketCount(), 1);
    const int granted = socket.GetGrantedReceiveBufferSize();
    // Linux grants up to net.core.rmem_max (doubled for its bookkeeping).
    if (ReceiveBufferCap() >= wanted)
        EXPECT_GE(granted, wanted);
    else
        EXPECT_GE(granted, systemDefault);
}

// The wait ends as soon as a datagram reaches any of the sockets, and at
// the end of its time when none comes.
TEST_F(CUdpSocketTest, WaitForDatagramsWatchesEverySocket)
{
    CUdpDevice device(QHostAddress::AnyIPv4, [](const QByteArray&) { return QByteArray("VV#Brivona\r"); });
    CUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    QElapsedTimer clock;
    clock.start();
    // The argument is in seconds. With nothing sent, 0.1 s must run out in full; the 90 ms bound
    // leaves 10 ms for timer coarseness.
    EXPECT_FALSE(socket.WaitForDatagrams(0.1));
    EXPECT_GE(clock.elapsed(), 90);

    // The answer reaches a broadcast socket, not the socket itself.
    ASSERT_GT(socket.SendBroadcastDatagram("Brivona#D", device.Port()), 0);
    clock.restart();
    EXPECT_TRUE(socket.WaitForDatagrams(2.0));
    // The answer comes at once over loopback.
    EXPECT_WITHIN_BUDGET("WaitForDatagrams", clock.elapsed(), 0);
    EXPECT_TRUE(socket.hasPendingDatagrams());
}

} // namespace
} // namespace lulib
