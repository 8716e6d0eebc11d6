// The EEPROM step through the real library's raw send, against a simulated
// network controller over TCP, inside the private network namespace.
#include "EepromChunkTransfer.h"
#include "IRawSendController.h"
#include "lulib/families/network/NetworkFamilyFixture.h"

#include <QElapsedTimer>

namespace lulib::test {
namespace {

using firmware::ProgramEepromChunk;

// The library controller behind the interface, as the updater passes it.
class CLibraryRawSend : public firmware::IRawSendController
{
public:
    explicit CLibraryRawSend(ILuController* controller)
        : m_controller(controller)
    {
    }

    void SetBuffersForRawSend(const char* request, quint32 requestSize, char* reply, quint32 replySize,
                              const char* terminator, quint32 terminatorSize) override
    {
        lulib_ILuController_SetBuffersForRawSend(m_controller, request, requestSize, reply, replySize, terminator,
                                                 terminatorSize);
    }
    bool BeginRawSend() override { return lulib_ILuController_BeginTransaction(m_controller, LULIB_TRANSACTION_RAW); }
    bool IsTransactionDone() override { return lulib_ILuController_IsTransactionDone(m_controller); }
    bool WaitForTransaction() override { return lulib_ILuController_WaitForTransaction(m_controller); }
    void AbortTransaction() override { lulib_ILuController_AbortTransaction(m_controller); }

private:
    ILuController* m_controller;
};

// Binary, with CR, LF, NUL and "U!" inside: the device must take it whole.
QByteArray Chunk2(int size)
{
    QByteArray chunk;
    for (int i = 0; i < size; ++i)
        chunk.append(char(i * 11));
    return chunk + "\rU!\n";
}

class EepromChunkTransferTest : public NetworkFamilyFixture
{
};

TEST_F(EepromChunkTransferTest, DeviceTakesExactlyChunk2)
{
    sim::CNetworkProtocolSim& device = AddDevice(sim::MakeNetworkDevice(0));
    ILuController* controller = Connected(device);
    ASSERT_NE(controller, nullptr);
    TakeLines(device);
    CLibraryRawSend rawSend(controller);
    const QByteArray chunk2 = Chunk2(296);
    EXPECT_TRUE(ProgramEepromChunk(rawSend, chunk2));
    EXPECT_EQ(device.EepromImages(), QList<QByteArray> {chunk2});
    EXPECT_EQ(TakeLines(device), (QList<QByteArray> {"+", "UF#300#", "-"}));
}

TEST_F(EepromChunkTransferTest, RefusalsAndSilenceFail)
{
    sim::CNetworkProtocolSim& device = AddDevice(sim::MakeNetworkDevice(0));
    ILuController* controller = Connected(device);
    ASSERT_NE(controller, nullptr);
    CLibraryRawSend rawSend(controller);

    device.SetEepromAnswer("UR#1\rU!\r");
    EXPECT_FALSE(ProgramEepromChunk(rawSend, Chunk2(20)));

    // Never a terminator: the transaction is aborted when the time is up
    // (a short one: the device's answer comes at once).
    device.SetEepromAnswer("UR#0\r");
    const int timeoutMs = 300;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ProgramEepromChunk(rawSend, Chunk2(20), timeoutMs));
    EXPECT_GE(timer.elapsed(), timeoutMs);
    EXPECT_EQ(lulib_ILuController_GetTransaction(controller), LULIB_TRANSACTION_NONE);

    // A transaction already open: the raw send cannot begin, nothing is sent.
    device.SetEepromAnswer("UR#0\rU!\r");
    const int images = device.EepromImages().size();
    ASSERT_TRUE(lulib_ILuController_BeginTransaction(controller, LULIB_TRANSACTION_READ_STATUS));
    EXPECT_FALSE(ProgramEepromChunk(rawSend, Chunk2(20)));
    EXPECT_TRUE(lulib_ILuController_WaitForTransaction(controller));
    EXPECT_EQ(device.EepromImages().size(), images);
}

} // namespace
} // namespace lulib::test
