/*
 * Tests CConnectionBase through CBufferConnection, which gives the base an in-memory buffer as its
 * device. Peek must leave bytes in place, Write must flush even an empty write, and waits given in
 * seconds must reach the device as whole milliseconds. CRecordingBuffer logs every wait it is
 * asked for, so the conversion can be checked without any real waiting.
 */
#include "transport/CConnectionBase.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <limits>
#include <vector>

namespace lulib {
namespace {

// An input buffer that records the waits it is asked for.
class CRecordingBuffer : public QBuffer
{
public:
    // Returns at once and never sleeps. It is true only when unread bytes already sit in the
    // buffer.
    bool waitForReadyRead(int msecs) override
    {
        readWaits.push_back(msecs);
        return bytesAvailable() > 0;
    }
    bool waitForBytesWritten(int msecs) override
    {
        writeWaits.push_back(msecs);
        return true;
    }
    // One entry per call. A test reads the entry to see the millisecond value the base passed
    // down.
    std::vector<int> readWaits;
    std::vector<int> writeWaits;
};

// The base gets its device pointer in the initialiser, before m_buffer is constructed. The buffer
// is only opened in the body, so the base must not use the device while it is being constructed.
class CBufferConnection : public CConnectionBase
{
public:
    CBufferConnection()
        : CConnectionBase(&m_buffer)
    {
        m_buffer.open(QIODevice::ReadWrite);
    }
    // Open, Close and IsOpen are fixed stubs so that each test can only reach the base's own read,
    // write and wait code.
    bool Open(double) override { return true; }
    void Close(double) override {}
    bool IsOpen() override { return true; }
    // Counts calls so tests can check that every Write ends in one Flush.
    bool Flush() override
    {
        ++flushes;
        return true;
    }
    // Puts bytes into the input, as a device would.
    void Receive(const QByteArray& bytes)
    {
        const qint64 position = m_buffer.pos();
        m_buffer.buffer().append(bytes);
        // Moves back to the old read position after the append. Bytes not yet read stay first, and
        // the new bytes follow them.
        m_buffer.seek(position);
    }

    CRecordingBuffer m_buffer;
    int flushes = 0;
};

TEST(CConnectionBaseTest, PeekLeavesBytesThatReadThenRemoves)
{
    CBufferConnection connection;
    connection.Receive("abcdef");
    EXPECT_EQ(connection.Peek(3), QByteArray("abc"));
    // Peek(3) leaves all 6 bytes in place; the later Read(3) is what takes "abc" away.
    EXPECT_EQ(connection.BytesAvailable(), 6);
    EXPECT_EQ(connection.Read(3), QByteArray("abc"));
    EXPECT_EQ(connection.BytesAvailable(), 3);
    EXPECT_EQ(connection.ReadAll(), QByteArray("def"));
    EXPECT_EQ(connection.BytesAvailable(), 0);
}

TEST(CConnectionBaseTest, WriteFlushesEvenWhenEmpty)
{
    CBufferConnection connection;
    // An empty write returns 0 and still calls Flush once.
    EXPECT_EQ(connection.Write(QByteArray()), 0);
    EXPECT_EQ(connection.flushes, 1);
    EXPECT_EQ(connection.Write("xy"), 2);
    EXPECT_EQ(connection.flushes, 2);
}

TEST(CConnectionBaseTest, WaitsBecomeWholeMilliseconds)
{
    struct Case {
        double seconds;
        int milliseconds;
    };
    // Negative and NaN waits would mean "wait forever" to the device.
    const Case cases[] = {{0.0, 0}, {0.0205, 20}, {0.0999, 99}, {1.5, 1500}, {-0.5, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}, {1e12, std::numeric_limits<int>::max()}};
    // A fresh connection each round, so readWaits has exactly one entry from this case.
    for (const Case& c : cases) {
        CBufferConnection connection;
        connection.WaitForReadyRead(c.seconds);
        connection.WaitForBytesWritten(c.seconds);
        // Examples: 0.0205 s becomes 20 and 0.0999 s becomes 99, so the value is cut, not rounded.
        // -0.5 s and NaN give 0, and 1e12 s is held at INT_MAX.
        ASSERT_EQ(connection.m_buffer.readWaits.size(), 1u);
        EXPECT_EQ(connection.m_buffer.readWaits[0], c.milliseconds) << c.seconds;
        EXPECT_EQ(connection.m_buffer.writeWaits[0], c.milliseconds) << c.seconds;
    }
}

} // namespace
} // namespace lulib
