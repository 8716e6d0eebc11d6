#include "CLuLibAPI.h"
#include "TimeBound.h"
#include "transport/CTcpSocket.h"

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <memory>

namespace lulib {
namespace {

using test::CLoopbackTcpDevice;
using test::EnsureApplication;

// ReadLine against bytes that the device end has already sent.
class ReadLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        m_transport = std::make_unique<CTcpSocket>(QHostAddress::LocalHost, m_server.serverPort());
        ASSERT_TRUE(m_transport->Open(2.0));
        ASSERT_TRUE(m_server.waitForNewConnection(2000));
        m_peer = m_server.nextPendingConnection();
    }

    // Sends bytes from the device and waits until the transport holds them all.
    void DeviceSends(const QByteArray& bytes)
    {
        const qint64 expected = m_transport->BytesAvailable() + bytes.size();
        m_peer->write(bytes);
        m_peer->waitForBytesWritten(1000);
        QElapsedTimer clock;
        clock.start();
        while (m_transport->BytesAvailable() < expected && clock.elapsed() < 2000)
            m_transport->WaitForReadyRead(0.05);
        ASSERT_EQ(m_transport->BytesAvailable(), expected);
    }

    QTcpServer m_server;
    std::unique_ptr<CTcpSocket> m_transport;
    QTcpSocket* m_peer = nullptr;
};

TEST_F(ReadLineTest, LinesInOrder)
{
    struct Case {
        const char* name;
        QByteArray input;
        QString terminators;
        QStringList lines;
    };
    const Case cases[] = {
        {"two CR lines", "P#1\rH#1\r", "\r", {"P#1\r", "H#1\r"}},
        {"CR LF gives a line of the LF", "x\r\n", "\r\n", {"x\r", "\n"}},
        {"LF alone ends a line when asked", "ab\ncd\r", "\r\n", {"ab\n", "cd\r"}},
        {"a terminator character is literal", "a]b^c\r", "]^", {"a]", "b^"}},
        {"a zero byte ends the text, not the line", QByteArray("A\0B\rC\r", 6), "\r", {"A", "C\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_transport->ReadAll();
        DeviceSends(c.input);
        for (const QString& expected : c.lines) {
            QString line;
            EXPECT_TRUE(CLuLibAPI::ReadLine(m_transport.get(), line, c.terminators));
            EXPECT_EQ(line, expected);
        }
    }
    QString line = "left over";
    EXPECT_FALSE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(ReadLineTest, NothingThereFailsAtOnce)
{
    QString line = "x";
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_WITHIN_BUDGET("ReadLine", clock.elapsed(), 0);
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(ReadLineTest, IncompleteLineStaysUntilItsEndArrives)
{
    DeviceSends("Y#LU");
    QString line;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    // Two polls of 20 ms for the rest of the line.
    EXPECT_WITHIN_BUDGET("ReadLine", clock.elapsed(), 2 * 20);
    EXPECT_EQ(m_transport->BytesAvailable(), 4);
    DeviceSends("6\r");
    EXPECT_TRUE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_EQ(line, "Y#LU6\r");
}

TEST_F(ReadLineTest, OverlongRunIsDroppedSoLaterLinesCanBeRead)
{
    // Without a terminator at all.
    DeviceSends(QByteArray(1100, 'z'));
    QString line;
    EXPECT_FALSE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_EQ(m_transport->BytesAvailable(), 0);
    DeviceSends("OK\r");
    EXPECT_TRUE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_EQ(line, "OK\r");

    // With its terminator beyond the first 1024 bytes: dropped through it.
    DeviceSends(QByteArray(1100, 'z') + "\rS!\r");
    EXPECT_FALSE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_TRUE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_EQ(line, "S!\r");

    // A line of 1023 bytes and its terminator is still a line.
    const QByteArray longest = QByteArray(1023, 'a') + "\r";
    DeviceSends(longest);
    EXPECT_TRUE(CLuLibAPI::ReadLine(m_transport.get(), line, "\r"));
    EXPECT_EQ(line, QString::fromLatin1(longest));
}

// SendAndWaitForText against a device served in its own thread.
class SendAndWaitForTextTest : public ::testing::Test
{
protected:
    // An attempt of the cases that find their answer: 100 ms, stretched by
    // the machine's margin, so that a loaded machine still delivers the whole
    // reply (up to 300,000 bytes of chatter) within the first attempt and the
    // request is sent once. The attempt ends as soon as the answer is there.
    static constexpr double kFoundAttemptSeconds = test::TimeBoundMs(100) / 1000.0;

    void SetUp() override { EnsureApplication(); }

    std::unique_ptr<CTcpSocket> ConnectTo(CLoopbackTcpDevice& device)
    {
        auto transport = std::make_unique<CTcpSocket>(QHostAddress::LocalHost, device.Port());
        EXPECT_TRUE(transport->Open(2.0));
        EXPECT_TRUE(device.WaitForConnection(2000));
        return transport;
    }
};

TEST_F(SendAndWaitForTextTest, ExpectedTextAfterOtherBytesIsFoundAndLeftInTheInput)
{
    CLoopbackTcpDevice device([](const QByteArray& received) {
        return received.endsWith("PC\r") ? QByteArray("xx+P#0\ryy") : QByteArray();
    });
    auto transport = ConnectTo(device);
    EXPECT_TRUE(CLuLibAPI::SendAndWaitForText(10, kFoundAttemptSeconds, transport.get(), "PC\r", "P#0"));
    EXPECT_EQ(device.Received(), QByteArray("PC\r"));
    EXPECT_EQ(transport->Peek(100), QByteArray("xx+P#0\ryy"));
}

// A device that talks all the time puts its messages ahead of the answer:
// the answer is found behind any amount of them, also where it straddles
// the end of the first 1024 bytes.
TEST_F(SendAndWaitForTextTest, ExpectedTextBehindManyDeviceMessagesIsFound)
{
    for (const int chatter : {1021, 1022, 1023, 1024, 5000, 300000}) {
        SCOPED_TRACE(chatter);
        const QByteArray messages = QByteArray("XL#0#9#0#0\r").repeated(chatter / 11 + 1).left(chatter);
        CLoopbackTcpDevice device([&messages](const QByteArray& received) {
            return received.endsWith("PC\r") ? messages + "P#0\r" : QByteArray();
        });
        auto transport = ConnectTo(device);
        EXPECT_TRUE(CLuLibAPI::SendAndWaitForText(10, kFoundAttemptSeconds, transport.get(), "PC\r", "P#0"));
        EXPECT_EQ(device.Received(), QByteArray("PC\r"));
    }
}

TEST_F(SendAndWaitForTextTest, SilentDeviceGetsTheRequestOncePerAttempt)
{
    struct Case {
        int retries;
        double timeout;
        int writes;
        int waitsMs;   // the attempts' time, at least one poll of 20 ms
    };
    // At least one attempt and one poll, even with retries 0 or timeout 0.
    const Case cases[] = {{3, 0.1, 3, 300}, {0, 0.0, 1, 20}, {1, 0.05, 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        CLoopbackTcpDevice device;
        auto transport = ConnectTo(device);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(CLuLibAPI::SendAndWaitForText(c.retries, c.timeout, transport.get(), "RA\r", "A!"));
        const qint64 elapsed = clock.elapsed();
        EXPECT_AT_LEAST_WAIT("SendAndWaitForText", elapsed, c.waitsMs - 10);
        EXPECT_WITHIN_BUDGET("SendAndWaitForText", elapsed, c.waitsMs);
        QElapsedTimer settle;
        settle.start();
        while (device.Received().count("RA\r") < c.writes && settle.elapsed() < 1000)
            QThread::msleep(5);
        EXPECT_EQ(device.Received(), QByteArray("RA\r").repeated(c.writes));
    }
}

TEST_F(SendAndWaitForTextTest, AnswersReceivedBeforeTheRequestDoNotCount)
{
    CLoopbackTcpDevice device;
    device.Send("P#0\r");
    auto transport = ConnectTo(device);
    ASSERT_TRUE(transport->WaitForReadyRead(1.0));
    EXPECT_FALSE(CLuLibAPI::SendAndWaitForText(1, 0.05, transport.get(), "PC\r", "P#0"));
}

TEST_F(SendAndWaitForTextTest, ZeroByteBeforeTheAnswerDoesNotHideIt)
{
    CLoopbackTcpDevice device([](const QByteArray& received) {
        return received.endsWith("T\r") ? QByteArray("\0Y#LU1\r", 7) : QByteArray();
    });
    auto transport = ConnectTo(device);
    EXPECT_TRUE(CLuLibAPI::SendAndWaitForText(10, kFoundAttemptSeconds, transport.get(), "T\r", "Y#LU1"));
}

TEST_F(SendAndWaitForTextTest, ClosedConnectionEndsWithFalse)
{
    CTcpSocket transport(QHostAddress::LocalHost, 1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CLuLibAPI::SendAndWaitForText(2, 0.05, &transport, "RA\r", "A!"));
    EXPECT_WITHIN_BUDGET("SendAndWaitForText", clock.elapsed(), 2 * 50);
}

} // namespace
} // namespace lulib
