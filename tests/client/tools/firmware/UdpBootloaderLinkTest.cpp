// The UDP exchanges of an update against the simulated network controller,
// inside the private network namespace (10.77.0.0/24 on loopback).
#include "CNetworkBootloaderSim.h"
#include "CUdpBootloaderLink.h"
#include "PrivateNetwork.h"
#include "RecordingStatus.h"
#include "SimulatedBootloaderTarget.h"
#include "transport/CUdpSocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace lulib::firmware {
namespace {

using sim::BootloaderSimFaults;
using sim::CNetworkBootloaderSim;

// Each test gets a fresh fixture, so the socket, status recorder, device and link never carry over
// between tests. Members are destroyed in reverse order: the link first and the application last.
class UdpBootloaderLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // InPrivateNetwork fills this with why the namespace cannot be used, and the failed
        // assertion prints it.
        QString reason;
        ASSERT_TRUE(sim::InPrivateNetwork(&reason)) << qPrintable(reason);
        // Port 0 lets the system pick a free local port; the impostor test reads it back with
        // localPort().
        ASSERT_TRUE(m_socket.bind(QHostAddress::AnyIPv4, 0));
    }

    // The device, started, and a link to it.
    void StartDevice(const BootloaderSimFaults& faults = BootloaderSimFaults(), bool inBootloader = false)
    {
        // Assigning new pointers destroys any previous device and link, so a case loop may call
        // this again. The device and the link share SimAddress(0) and the serial number.
        m_device = std::make_unique<CNetworkBootloaderSim>(sim::SimAddress(0), kTargetSerialNumber, faults, inBootloader);
        ASSERT_TRUE(m_device->Start());
        m_link = std::make_unique<CUdpBootloaderLink>(m_socket, sim::SimAddress(0), kTargetSerialNumber, m_status);
    }

    // The bootloader's part of an update, as the updater chains it.
    bool RunBootloaderSteps(const QByteArray& chunk1)
    {
        // The && chain stops at the first failing step, so after a failed connect no erase,
        // program or reset frame goes out; the fault cases count frames on exactly that.
        return m_link->ConnectBootloader() && m_link->EraseProgramMemory() && m_link->ProgramMemory(chunk1)
               && m_link->ResetBootloader();
    }

    // argc is declared before m_application because members are built in declaration order, and
    // QCoreApplication takes argc by reference for its whole lifetime.
    int argc = 0;
    QCoreApplication m_application {argc, nullptr};
    CUdpSocket m_socket;
    CRecordingStatus m_status;
    std::unique_ptr<CNetworkBootloaderSim> m_device;
    std::unique_ptr<CUdpBootloaderLink> m_link;
};

TEST_F(UdpBootloaderLinkTest, FullUpdateFlashesExactlyChunk1)
{
    StartDevice();
    const QByteArray chunk1 = ProgramBytes(50);
    // The second argument is how many times the command may go out; here the device answers the
    // first try, so each command sends one datagram, as the datagram list below shows.
    EXPECT_TRUE(m_link->SendApplicationCommand(ApplicationCommand::EraseEeprom, 3));
    EXPECT_TRUE(m_link->SendApplicationCommand(ApplicationCommand::ResetToBootloader, 4));
    EXPECT_TRUE(RunBootloaderSteps(chunk1));

    const sim::BootloaderSimState state = m_device->State();
    EXPECT_EQ(state.programMemory, chunk1);
    EXPECT_EQ(state.eepromErases, 1);
    EXPECT_EQ(state.bootloaderEntries, 1);
    EXPECT_EQ(state.programErases, 1);
    EXPECT_EQ(state.resets, 1);
    EXPECT_FALSE(state.inBootloader);

    EXPECT_EQ(m_device->ApplicationDatagrams().Entries(),
              (QList<QByteArray> {"Brivona#E#0012AB001A2B", "Brivona#B#0012AB001A2B"}));
    // Connect, erase, slices of 24, 24 and 2 bytes, reset, numbered from 0.
    const QList<QByteArray> frames = m_device->BootloaderFrames().Entries();
    // 50 bytes split into 24, 24 and 2 give three programming frames; with connect, erase and
    // reset that makes 6, and NextSequence equals the number of frames sent.
    ASSERT_EQ(frames.size(), 6);
    EXPECT_EQ(frames[0], QByteArray::fromHex("5AA51A2B000003"));
    EXPECT_EQ(frames[1], QByteArray::fromHex("5AA51A2B000107"));
    EXPECT_EQ(frames[2], QByteArray::fromHex("5AA51A2B000204") + chunk1.left(24));
    EXPECT_EQ(frames[3], QByteArray::fromHex("5AA51A2B000304") + chunk1.mid(24, 24));
    EXPECT_EQ(frames[4], QByteArray::fromHex("5AA51A2B000404") + chunk1.mid(48));
    EXPECT_EQ(frames[5], QByteArray::fromHex("5AA51A2B000509"));
    EXPECT_EQ(m_link->NextSequence(), 6);

    // Only the application commands log to the status; the bootloader frames add nothing to it.
    EXPECT_EQ(m_status.Messages(),
              (QStringList {QStringLiteral("Sending command = Brivona#E#0012AB001A2B"),
                            QStringLiteral("Received message = Brivona!"),
                            QStringLiteral("Sending command = Brivona#B#0012AB001A2B"),
                            QStringLiteral("Received message = Brivona!")}));
}

TEST_F(UdpBootloaderLinkTest, DeviceAlreadyInItsBootloaderIsUpdated)
{
    BootloaderSimFaults faults;
    StartDevice(faults, true);
    m_link->SetTimeScale(kShortBootloaderTimes);
    // A device already in its bootloader leaves application datagrams unanswered, so every try
    // goes out: 3 + 4 datagrams, and the reset command is logged 4 times.
    EXPECT_FALSE(m_link->SendApplicationCommand(ApplicationCommand::EraseEeprom, 3));
    EXPECT_FALSE(m_link->SendApplicationCommand(ApplicationCommand::ResetToBootloader, 4));
    EXPECT_EQ(m_device->ApplicationDatagrams().Count(), 3 + 4);
    EXPECT_EQ(m_status.Messages().count(QStringLiteral("Sending command = Brivona#B#0012AB001A2B")), 4);

    const QByteArray chunk1 = ProgramBytes(30);
    EXPECT_TRUE(RunBootloaderSteps(chunk1));
    EXPECT_EQ(m_device->State().programMemory, chunk1);
    // The EEPROM erase command was never answered, so the device never erased.
    EXPECT_EQ(m_device->State().eepromErases, 0);
}

TEST_F(UdpBootloaderLinkTest, BootloaderFaultsEndInFailure)
{
    struct Case
    {
        const char* name;
        BootloaderSimFaults faults;
        int framesSeen;   // the device saw exactly these
    };
    BootloaderSimFaults silent;
    silent.silentBootloader = true;
    BootloaderSimFaults badReplies;
    badReplies.badReplies = true;
    const std::vector<Case> cases = {
        {"silent bootloader", silent, 5},   // connect, 5 tries
        {"replies that do not match", badReplies, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own device in the bootloader; m_device.reset() at the end of the
        // iteration destroys it before the next case starts another at the same address.
        StartDevice(c.faults, true);
        m_link->SetTimeScale(kShortBootloaderTimes);
        EXPECT_FALSE(RunBootloaderSteps(ProgramBytes(30)));
        EXPECT_EQ(m_device->BootloaderFrames().Count(), c.framesSeen);
        EXPECT_EQ(m_device->State().programErases, 0);
        m_device.reset();
    }
}

TEST_F(UdpBootloaderLinkTest, RefusedSliceStopsTheProgramming)
{
    BootloaderSimFaults faults;
    // The device refuses the second slice; 72 bytes make three slices of 24.
    faults.failedSlice = 1;
    StartDevice(faults, true);
    m_link->SetTimeScale(kShortBootloaderTimes);
    const QByteArray chunk1 = ProgramBytes(72);
    ASSERT_TRUE(m_link->ConnectBootloader());
    ASSERT_TRUE(m_link->EraseProgramMemory());
    EXPECT_FALSE(m_link->ProgramMemory(chunk1));
    // Slice 0, then slice 1 three times; slice 2 never goes out.
    EXPECT_EQ(m_device->BootloaderFrames().Count(), 2 + 1 + 3);
    // Only slice 0 was written before the refusal.
    EXPECT_EQ(m_device->State().programMemory, chunk1.left(24));
}

TEST_F(UdpBootloaderLinkTest, SilentApplicationTriesAndGivesUp)
{
    BootloaderSimFaults faults;
    faults.silentApplication = true;
    StartDevice(faults);
    // At 0.2 the waits are a fifth of their full length. The 10 ms below is slack for timer
    // granularity, so three unanswered tries must take at least 590 ms.
    m_link->SetTimeScale(0.2);
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    EXPECT_FALSE(m_link->SendApplicationCommand(ApplicationCommand::EraseEeprom, 3));
    // Process CPU time from clock(), compared below with the wall time from QElapsedTimer.
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GE(timer.elapsed(), 3 * 200 - 10);
    // The waits pause between polls instead of spinning a core.
    EXPECT_LT(cpuMs, timer.elapsed() / 4.0);
    EXPECT_EQ(m_device->ApplicationDatagrams().Count(), 3);
    // Nothing answered, so no received message was logged.
    EXPECT_TRUE(m_status.Messages().filter(QStringLiteral("Received message")).isEmpty());
}

TEST_F(UdpBootloaderLinkTest, AnswersFromElsewhereDoNotCount)
{
    // The device stays silent while a matching connect reply keeps arriving
    // from another address and from another port of the device's address.
    BootloaderSimFaults faults;
    faults.silentBootloader = true;
    StartDevice(faults, true);
    m_link->SetTimeScale(kShortBootloaderTimes);
    // A connect reply that the link would accept if it came from the device itself.
    const QByteArray reply = QByteArray::fromHex("5AA51A2B0000030000001A2B000000004000");
    const quint16 clientPort = m_socket.localPort();
    // Atomic because the main thread sets it while the impostor thread reads it in its loop.
    std::atomic<bool> done {false};
    std::thread impostors([&]() {
        QUdpSocket otherAddress;
        QUdpSocket otherPort;
        // SimAddress(1) is another address; port 16389 is another port on the device's own
        // address.
        if (!otherAddress.bind(sim::SimAddress(1), 16388) || !otherPort.bind(sim::SimAddress(0), 16389))
            return;
        while (!done) {
            otherAddress.writeDatagram(reply, QHostAddress(QString::fromLatin1(sim::kTestHostAddress)), clientPort);
            otherPort.writeDatagram(reply, QHostAddress(QString::fromLatin1(sim::kTestHostAddress)), clientPort);
            // A 5 ms pause keeps replies arriving throughout the connect tries.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The connect fails because only replies from the device's own address and port count.
    EXPECT_FALSE(m_link->ConnectBootloader());
    done = true;
    // Joining before the test returns keeps the lambda's references to done, reply and clientPort
    // valid.
    impostors.join();
}

} // namespace
} // namespace lulib::firmware
