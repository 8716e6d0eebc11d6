/*
 * Checks CLuLibAPI::SendUdpAndWaitForReply against a CUdpDevice that records the requests it
 * receives and answers through the function it is given. SetUp gives each test a fresh CUdpSocket,
 * which the test passes to the call. Each test then asserts on the result, on what the device
 * received and, where it matters, on the elapsed time. A matching answer is accepted; an answer
 * from another port, or a datagram queued before the call, is not; a silent device gets one
 * request per attempt.
 */
#include "CLuLibAPI.h"
#include "TimeBound.h"
#include "transport/CUdpSocket.h"

#include "LoopbackPeer.h"
#include "sim/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkInterface>

namespace lulib {
namespace {

using test::CUdpDevice;

class SendUdpAndWaitForReplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sim::InPrivateNetwork())
            GTEST_SKIP() << "binds broadcast sockets: runs only inside tests/netns-run.sh";
        test::EnsureApplication();
        // Port 0 lets the system pick a free port, so the tests never compete for a fixed one.
        ASSERT_TRUE(m_socket.bind(QHostAddress::AnyIPv4, 0));
    }

    CUdpSocket m_socket;
};

// Answers only requests that begin with "Brivona#I#"; for any other request it returns an empty
// array.
QByteArray AnswerSetAddress(const QByteArray& request)
{
    return request.startsWith("Brivona#I#") ? QByteArray("ok Brivona#I#ACK\r") : QByteArray();
}

TEST_F(SendUdpAndWaitForReplyTest, AnswerContainingTheTextFromThePortMatches)
{
    CUdpDevice device(QHostAddress::LocalHost, AnswerSetAddress);
    EXPECT_TRUE(CLuLibAPI::SendUdpAndWaitForReply(QHostAddress::LocalHost, device.Port(), 3, 0.1, &m_socket,
                                                  "Brivona#I#1", "Brivona#I#ACK"));
    EXPECT_EQ(device.Received(), QList<QByteArray>{"Brivona#I#1"});
    // The datagrams examined are consumed.
    EXPECT_FALSE(m_socket.hasPendingDatagrams());
}

TEST_F(SendUdpAndWaitForReplyTest, AnswerFromAnotherPortIsIgnored)
{
    CUdpDevice device(QHostAddress::LocalHost, AnswerSetAddress, true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CLuLibAPI::SendUdpAndWaitForReply(QHostAddress::LocalHost, device.Port(), 3, 0.05, &m_socket,
                                                   "Brivona#I#1", "Brivona#I#ACK"));
    // Three attempts of 0.05 s each take at least 150 ms when nothing matches. The lower bound
    // leaves 10 ms of slack, so it is 140.
    EXPECT_AT_LEAST_WAIT("SendUdpAndWaitForReply", clock.elapsed(), 3 * 50 - 10);
    EXPECT_WITHIN_BUDGET("SendUdpAndWaitForReply", clock.elapsed(), 3 * 50);
    EXPECT_EQ(device.Received().size(), 3);
}

TEST_F(SendUdpAndWaitForReplyTest, SilentDeviceGetsOneRequestPerAttempt)
{
    struct Case {
        int retries;
        double timeout;
        int requests;
    };
    // Three retries with a 0.05 s timeout give three requests; zero retries with a zero timeout
    // still send one.
    const Case cases[] = {{3, 0.05, 3}, {0, 0.0, 1}};
    for (const Case& c : cases) {
        CUdpDevice device(QHostAddress::LocalHost);
        EXPECT_FALSE(CLuLibAPI::SendUdpAndWaitForReply(QHostAddress::LocalHost, device.Port(), c.retries, c.timeout,
                                                       &m_socket, "Brivona#D", "VV#Brivona"));
        // Gives the last request time to reach the device before its count is read.
        QThread::msleep(50);
        EXPECT_EQ(device.Received().size(), c.requests) << c.retries;
    }
}

TEST_F(SendUdpAndWaitForReplyTest, BroadcastRequestIsAnsweredThroughABroadcastSocket)
{
    CUdpDevice device(QHostAddress::AnyIPv4, AnswerSetAddress);
    EXPECT_TRUE(CLuLibAPI::SendUdpAndWaitForReply(QHostAddress(QHostAddress::Broadcast), device.Port(), 3, 0.1,
                                                  &m_socket, "Brivona#I#1", "Brivona#I#ACK"));
    // The request left through the broadcast sockets, from the local addresses.
    ASSERT_FALSE(device.Senders().isEmpty());
    for (const QHostAddress& sender : device.Senders()) {
        EXPECT_TRUE(QNetworkInterface::allAddresses().contains(sender)) << sender.toString().toStdString();
        EXPECT_NE(sender, QHostAddress(QHostAddress::LocalHost));
    }
}

TEST_F(SendUdpAndWaitForReplyTest, EarlierDatagramsOnTheSocketDoNotCount)
{
    CUdpDevice device(QHostAddress::LocalHost);
    QUdpSocket stale;
    stale.bind(QHostAddress::LocalHost, 0);
    // The expected text is queued on the socket before the call. The request then goes to the
    // stale socket's port, which never answers, so a true result could only come from that earlier
    // datagram.
    stale.writeDatagram("Brivona#I#ACK", QHostAddress::LocalHost, m_socket.localPort());
    ASSERT_TRUE(m_socket.waitForReadyRead(1000));
    EXPECT_FALSE(CLuLibAPI::SendUdpAndWaitForReply(QHostAddress::LocalHost, stale.localPort(), 1, 0.05, &m_socket,
                                                   "Brivona#I#1", "Brivona#I#ACK"));
}

} // namespace
} // namespace lulib
