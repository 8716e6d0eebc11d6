// Devices that never stop talking: a stream of complete lines during a
// reply, device messages between and inside transactions at 10,000 lines a
// second, and many device messages in one reply to a slow host callback.
// No blocking call may overrun its budget, the handshakes are found among
// the chatter, and what the library keeps between transactions stays bounded.
#include "CCallTally.h"
#include "CLineStreamer.h"
#include "NetworkFaultFixture.h"

#include <QThread>

#include <malloc.h>

namespace lulib::faults {

namespace {

// Bounds every stream, so that a failing case still ends.
const int kMaxStreamMs = 4000;

// 10,000 device messages a second: 50 lines every 5 ms.
const int kChattyLinesPerChunk = 50;
const int kChattyIntervalMs = 5;

bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Bytes the process holds on its heap now.
qint64 HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

std::atomic<int> g_slowEvents{0};
const int kSlowCallbackMs = 4;

void SlowCallback(ILuLibAPI*, ILuController*, int event, const void*)
{
    if (event != LULIB_EVENT_LOG_MESSAGE)
        return;
    ++g_slowEvents;
    QThread::msleep(kSlowCallbackMs);
}

using ChattyDeviceFaultTest = ConnectedDeviceFixture;

// A peer that answers a read with lines as fast as it can, none of them
// the end of the reply, holds the worker no longer than the read's budget.
TEST_F(ChattyDeviceFaultTest, StreamOfLinesDuringAReplyKeepsTheBudget)
{
    m_device->SetFault("RA", DeviceFault::Silent);
    ASSERT_TRUE(TIMED([&] { return lulib_ILuController_BeginTransaction(m_controller, LULIB_TRANSACTION_READ_ALL); }));
    CLineStreamer stream(*m_device, NoiseLines(4000), 2, kMaxStreamMs);
    stream.Start();
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_WaitForTransaction(m_controller); }));
    // The worker is free again at once: another blocking call is served
    // within its own budget while the stream goes on.
    EXPECT_TRUE(TIMED([&] { return lulib_ILuController_IsConnected(m_controller); }));
    stream.Stop();
    ExpectUsable(m_controller, *m_device);
}

// At 10,000 device messages a second the opening and closing handshakes
// are still found, also after a while of idle chatter, and every read-all
// completes.
TEST_F(ChattyDeviceFaultTest, HandshakesFoundAmongDeviceMessages)
{
    CLineStreamer stream(*m_device, DeviceMessageLines(kChattyLinesPerChunk), kChattyIntervalMs, 3 * kMaxStreamMs);
    stream.Start();
    const int reads = 10;
    CCallTally tally;
    for (int i = 0; i < reads; ++i) {
        QThread::msleep(300);   // idle chatter piles up between the reads
        tally.Run("read-all among device messages (begin and wait)", 2 * kBudgetMs,
                  [&] { return RunTransaction(m_controller, LULIB_TRANSACTION_READ_ALL); });
    }
    stream.Stop();
    EXPECT_TRUE(tally.AllGood()) << tally.Report();
}

// What a chatty device sends between transactions is not kept without limit.
TEST_F(ChattyDeviceFaultTest, IdleChatterKeepsMemoryBounded)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory: the heap figure says nothing";
    // Ten times the rate of a chatty device, so that the figure stands out.
    CLineStreamer stream(*m_device, DeviceMessageLines(10 * kChattyLinesPerChunk), kChattyIntervalMs, kMaxStreamMs);
    QThread::msleep(200);
    const qint64 before = HeapInUse();
    stream.Start();
    QThread::msleep(2000);
    const qint64 grown = HeapInUse() - before;
    stream.Stop();
    ASSERT_GT(stream.BytesSent(), 1000000) << "the device talked too little to tell";
    EXPECT_LT(grown, stream.BytesSent() / 4) << "the library kept " << grown << " of " << stream.BytesSent()
                                             << " bytes of idle chatter";
    EXPECT_TRUE(RunTransaction(m_controller, LULIB_TRANSACTION_READ_ALL));
}

// Many device messages in one reply, each reported to a host callback
// that takes its time: the read still ends within its budget.
TEST_F(ChattyDeviceFaultTest, SlowCallbackWithManyDeviceMessagesKeepsTheBudget)
{
    const double budget = 2.0;
    lulib_ILuLibAPI_SetOperationTimeout(m_api, budget);
    QList<QByteArray> messages;
    for (int i = 0; i < 3000; ++i)
        messages.append("XL#1#1001#" + QByteArray::number(i % 4) + "#0");
    m_device->InjectLines("RA", messages);
    ASSERT_TRUE(ReplaceCallback(&SlowCallback));
    g_slowEvents = 0;

    const int budgetMs = int(budget * 1000);
    ASSERT_TRUE(TIMED([&] { return lulib_ILuController_BeginTransaction(m_controller, LULIB_TRANSACTION_READ_ALL); },
                      budgetMs));
    EXPECT_FALSE(TIMED([&] { return lulib_ILuController_WaitForTransaction(m_controller); }, budgetMs));
    // The messages that fitted into the budget reached the host.
    EXPECT_GT(g_slowEvents.load(), 0);
    lulib_ILuLibAPI_SetOperationTimeout(m_api, kTimeout);
    ExpectUsable(m_controller, *m_device);
}

} // namespace

} // namespace lulib::faults
