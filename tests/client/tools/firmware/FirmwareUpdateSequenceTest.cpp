// The whole update sequence without a window: against the simulated network
// controller inside the private network namespace, and the simulated serial
// controller on a pseudo-terminal. The library controller is a recording
// stand-in whose raw exchange answers the EEPROM chunk.
#include "CFirmwareUpdateSequence.h"
#include "CNetworkBootloaderSim.h"
#include "CSerialBootloaderSim.h"
#include "IUpdateSequenceHost.h"
#include "IUpdatedController.h"
#include "PrivateNetwork.h"
#include "RecordingStatus.h"
#include "SimulatedBootloaderTarget.h"
#include "transport/CUdpSocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <memory>

namespace lulib::firmware {
namespace {

using sim::BootloaderSimFaults;

// The library controller as the sequence sees it; every call is logged.
class CRecordingController : public IUpdatedController
{
public:
    // Read by Connect; false makes the reconnect before the EEPROM step fail.
    bool connectSucceeds = true;
    // Copied into the reply buffer by BeginRawSend; "UR#0U!" is taken as success and "UR#1U!" as a
    // refused chunk in the failure cases.
    QByteArray rawReply = "UR#0U!";
    // Reported by HasOpenTransaction and cleared by AbortTransaction, so a test can check that a
    // leftover transaction is ended.
    bool openTransaction = false;
    // Only BeginRawSend, AbortTransaction, Connect and Disconnect are logged; the queries are not.
    QStringList calls;
    // The whole request as the sequence built it, kept for comparison after the run.
    QByteArray rawRequest;

    // The terminator is ignored; the reply pointer and size are kept for BeginRawSend to fill.
    void SetBuffersForRawSend(const char* request, quint32 requestSize, char* reply, quint32 replySize,
                              const char*, quint32) override
    {
        rawRequest = QByteArray(request, int(requestSize));
        m_reply = reply;
        m_replySize = replySize;
    }
    bool BeginRawSend() override
    {
        calls << QStringLiteral("BeginRawSend");
        // Copies at most replySize bytes into the buffer given earlier, so it needs
        // SetBuffersForRawSend to have run first, m_reply being null until then.
        std::memcpy(m_reply, rawReply.constData(), size_t(qMin<qsizetype>(rawReply.size(), m_replySize)));
        return true;
    }
    // The exchange is complete as soon as BeginRawSend returns, so the sequence never waits here.
    bool IsTransactionDone() override { return true; }
    bool WaitForTransaction() override { return true; }
    void AbortTransaction() override
    {
        calls << QStringLiteral("AbortTransaction");
        openTransaction = false;
    }
    bool HasOpenTransaction() override { return openTransaction; }
    bool Connect() override
    {
        calls << QStringLiteral("Connect");
        m_connected = connectSucceeds;
        return m_connected;
    }
    bool IsConnected() override { return m_connected; }
    void Disconnect() override
    {
        calls << QStringLiteral("Disconnect");
        m_connected = false;
    }

    // Public so CRecordingHost can read it at the search; true at the start, as for a controller
    // connected before the update.
    bool m_connected = true;

private:
    char* m_reply = nullptr;
    quint32 m_replySize = 0;
};

// The main window's part: its calls in order, the search with whether the
// controller was still connected then.
class CRecordingHost : public IUpdateSequenceHost
{
public:
    // Keeps the controller by reference to sample its connection when the search happens.
    explicit CRecordingHost(const CRecordingController& controller)
        : m_controller(controller)
    {
    }
    void UpdateControllerActions() override { calls << QStringLiteral("UpdateControllerActions"); }
    void FindAllControllers(bool silent) override
    {
        calls << QStringLiteral("FindAllControllers(%1)").arg(silent ? "silent" : "shown");
        // Taken at each search, so it holds the state of the last one.
        connectedAtSearch = m_controller.m_connected;
    }

    QStringList calls;
    // Starts true, so a test expecting false fails unless a search happened while disconnected.
    bool connectedAtSearch = true;

private:
    const CRecordingController& m_controller;
};

class FirmwareUpdateSequenceTest : public ::testing::Test
{
protected:
    // The ASSERTs stop a test that cannot run in the private network or bind its socket; chunk 1
    // is 50 bytes and chunk 2 300, which sets the size in the EEPROM request.
    void SetUp() override
    {
        QString reason;
        ASSERT_TRUE(sim::InPrivateNetwork(&reason)) << qPrintable(reason);
        // Port 0 lets the system choose a free port.
        ASSERT_TRUE(m_socket.bind(QHostAddress::AnyIPv4, 0));
        m_image.chunk1 = ProgramBytes(50, 5);
        m_image.chunk2 = ProgramBytes(300, 7);
        m_sequence.SetTimeScale(kShortBootloaderTimes);
    }

    // inBootloader true starts the simulator already in its bootloader, where the application
    // commands fail.
    void StartNetworkDevice(const BootloaderSimFaults& faults = BootloaderSimFaults(), bool inBootloader = false)
    {
        m_network = std::make_unique<sim::CNetworkBootloaderSim>(sim::SimAddress(0), kTargetSerialNumber, faults,
                                                                 inBootloader);
        ASSERT_TRUE(m_network->Start());
        m_target.hostAddress = sim::SimAddress(0);
        m_target.serialNumber = kTargetSerialNumber;
    }

    void StartSerialDevice(const BootloaderSimFaults& faults = BootloaderSimFaults())
    {
        // The serial simulator is told chunk 1's size, so it knows how many program bytes to
        // expect.
        m_serial = std::make_unique<sim::CSerialBootloaderSim>(kTargetSerialNumber, m_image.chunk1.size(), faults);
        ASSERT_TRUE(m_serial->Start());
        // serialPath makes the sequence take the serial route, which has no EEPROM step.
        m_target.serialPath = true;
        m_target.comPortName = m_serial->PortName();
        m_target.serialNumber = kTargetSerialNumber;
    }

    // The run, bounded: every wait at the short scale, with a margin.
    void Run(int boundMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        m_sequence.Run(m_target, m_image);
        // The bound catches waits that ignored the short time scale.
        EXPECT_LT(clock.elapsed(), boundMs) << "CFirmwareUpdateSequence::Run took " << clock.elapsed()
                                            << " ms, bound " << boundMs << " ms";
    }

    // The sequence's own paragraphs, without the links' command echoes.
    QStringList Steps() const
    {
        QStringList steps;
        for (const QString& message : m_status.Messages()) {
            if (!message.startsWith(QLatin1String("Sending command = "))
                && !message.startsWith(QLatin1String("Received message = ")))
                steps << message;
        }
        return steps;
    }

    // QCoreApplication keeps a reference to argc, so it is declared first and outlives the
    // application object.
    int argc = 0;
    QCoreApplication m_application {argc, nullptr};
    CUdpSocket m_socket;
    CRecordingStatus m_status;
    // Declaration order is construction order: the controller exists before m_host and m_sequence
    // take references to it, and m_sequence is built last from members already built.
    CRecordingController m_controller;
    CRecordingHost m_host {m_controller};
    CFirmwareUpdateSequence m_sequence {m_socket, m_controller, m_status, &m_host};
    FirmwareImage m_image;
    UpdateTarget m_target;
    std::unique_ptr<sim::CNetworkBootloaderSim> m_network;
    std::unique_ptr<sim::CSerialBootloaderSim> m_serial;
};

TEST_F(FirmwareUpdateSequenceTest, RefusalsNeedOffModeAndAPersistentAddress)
{
    // An empty text means the update may go ahead: a true second argument accepts "DHCP", while a
    // false first argument is refused whatever the address mode.
    EXPECT_TRUE(CFirmwareUpdateSequence::Refusal(true, false, QStringLiteral("PERSISTENT")).isEmpty());
    EXPECT_TRUE(CFirmwareUpdateSequence::Refusal(true, true, QStringLiteral("DHCP")).isEmpty());
    EXPECT_EQ(CFirmwareUpdateSequence::Refusal(false, true, QString()),
              QStringLiteral("Can not update firmware while controller not in OFF mode.\n"
                             "Please set running mode to OFF.\nFAILED"));
    EXPECT_EQ(CFirmwareUpdateSequence::Refusal(true, false, QStringLiteral("DHCP")),
              QStringLiteral("Can not update firmware while controller uses DHCP IP configuration protocol.\n"
                             "Please set persistent IP address.\nFAILED"));
}

TEST_F(FirmwareUpdateSequenceTest, NetworkUpdateFlashesBothChunksAndSearchesDisconnected)
{
    StartNetworkDevice();
    // A leftover transaction, which the sequence must abort before it disconnects.
    m_controller.openTransaction = true;
    Run();

    EXPECT_EQ(Steps(), (QStringList {
                           QStringLiteral("Erasing device EEPROM memory successfull."),
                           QStringLiteral("Reseting device..."),
                           QStringLiteral("Reseting device successfull."),
                           QStringLiteral("Connecting to bootloader..."),
                           QStringLiteral("Connected to bootloader."),
                           QStringLiteral("Erasing device program memory..."),
                           QStringLiteral("Device program memory erased."),
                           QStringLiteral("Programming device program memory..."),
                           QStringLiteral("Device program memory programmed successfully."),
                           QStringLiteral("Reseting device..."),
                           QStringLiteral("Device reseted successfully."),
                           QStringLiteral("Connecting to controller..."),
                           QStringLiteral("Programming controller EEPROM memory..."),
                           QStringLiteral("Device EEPROM memory programmed successfully."),
                           QStringLiteral("Programming PASSED..."),
                       }));
    EXPECT_EQ(m_network->State().programMemory, m_image.chunk1);
    // The request is "UF#", the chunk 2 size 300, "#", CR, then the chunk bytes themselves.
    EXPECT_EQ(m_controller.rawRequest, "UF#300#\r" + m_image.chunk2);
    // A transaction left set is ended before the disconnect; the controller
    // is disconnected again before the closing search.
    EXPECT_EQ(m_controller.calls, (QStringList {QStringLiteral("AbortTransaction"), QStringLiteral("Disconnect"),
                                                QStringLiteral("Connect"), QStringLiteral("BeginRawSend"),
                                                QStringLiteral("Disconnect")}));
    EXPECT_EQ(m_host.calls, (QStringList {QStringLiteral("UpdateControllerActions"),
                                          QStringLiteral("UpdateControllerActions"),
                                          QStringLiteral("FindAllControllers(silent)")}));
    EXPECT_FALSE(m_host.connectedAtSearch);
}

TEST_F(FirmwareUpdateSequenceTest, DeviceInItsBootloaderIsUpdatedAfterTheCommandsFail)
{
    StartNetworkDevice(BootloaderSimFaults(), true);
    Run();
    const QStringList steps = Steps();
    ASSERT_GE(steps.size(), 4);
    // The EEPROM erase and reset commands fail, as the device is already in its bootloader, yet
    // the run goes on to pass.
    EXPECT_EQ(steps[0], QStringLiteral("Erasing device EEPROM memory failed. Device might already be in bootloader "
                                       "mode. Continuing..."));
    EXPECT_EQ(steps[2], QStringLiteral("Reseting device failed. Device might already be in bootloader mode. "
                                       "Continuing..."));
    EXPECT_EQ(steps.last(), QStringLiteral("Programming PASSED..."));
    EXPECT_EQ(m_network->State().programMemory, m_image.chunk1);
}

TEST_F(FirmwareUpdateSequenceTest, NetworkFailuresEndTheRunFailedWithASearch)
{
    struct Case
    {
        const char* name;
        BootloaderSimFaults faults;
        bool connectSucceeds;
        QByteArray rawReply;
        QString failure;
        bool eepromSent;
    };
    BootloaderSimFaults silent;
    silent.silentBootloader = true;
    BootloaderSimFaults badReplies;
    badReplies.badReplies = true;
    BootloaderSimFaults refusedSlice;
    refusedSlice.failedSlice = 1;
    // Only the refused chunk reaches BeginRawSend; a failed reconnect ends the EEPROM step before
    // anything is sent.
    const QList<Case> cases {
        {"silent bootloader", silent, true, "UR#0U!", QStringLiteral("Connecting to bootloader failed!"), false},
        {"malformed answers", badReplies, true, "UR#0U!", QStringLiteral("Connecting to bootloader failed!"), false},
        {"refused slice", refusedSlice, true, "UR#0U!", QStringLiteral("Device program memory programming failed!"),
         false},
        {"no reconnect", {}, false, "UR#0U!", QStringLiteral("Device EEPROM memory programming failed!"), false},
        {"chunk refused", {}, true, "UR#1U!", QStringLiteral("Device EEPROM memory programming failed!"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning in place keeps the references held by m_sequence and m_host bound to the same
        // objects while their contents are reset.
        m_status = CRecordingStatus();
        m_host.calls.clear();
        m_controller = CRecordingController();
        m_controller.connectSucceeds = c.connectSucceeds;
        m_controller.rawReply = c.rawReply;
        StartNetworkDevice(c.faults);
        Run();
        const QStringList steps = Steps();
        ASSERT_GE(steps.size(), 2);
        EXPECT_EQ(steps.mid(steps.size() - 2),
                  (QStringList {c.failure, QStringLiteral("Programming FAILED! Please check device and retry...")}));
        EXPECT_EQ(m_controller.calls.contains(QStringLiteral("BeginRawSend")), c.eepromSent);
        EXPECT_EQ(m_host.calls.last(), QStringLiteral("FindAllControllers(silent)"));
        EXPECT_FALSE(m_host.connectedAtSearch);
        // The previous simulator is destroyed before the next case builds its own at the same
        // address.
        m_network.reset();
    }
}

TEST_F(FirmwareUpdateSequenceTest, SerialUpdateGetsNoEepromStep)
{
    StartSerialDevice();
    Run();
    const QStringList steps = Steps();
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.first(), QStringLiteral("Erasing device EEPROM memory successfull."));
    EXPECT_EQ(steps.mid(steps.size() - 2),
              (QStringList {QStringLiteral("Device reseted successfully."), QStringLiteral("Programming PASSED...")}));
    EXPECT_EQ(m_serial->State().programMemory, m_image.chunk1);
    // One reset: the sequence's reset at the end of the bootloader steps.
    EXPECT_EQ(m_serial->State().resets, 1);
    // The serial route only disconnects the library controller, never reconnects or sends a raw
    // request.
    EXPECT_EQ(m_controller.calls, QStringList {QStringLiteral("Disconnect")});
    // Once at the start, once when the port is closed at the end.
    EXPECT_EQ(m_host.calls, (QStringList {QStringLiteral("UpdateControllerActions"),
                                          QStringLiteral("UpdateControllerActions"),
                                          QStringLiteral("FindAllControllers(silent)")}));
}

TEST_F(FirmwareUpdateSequenceTest, SerialFailuresEndTheRunFailed)
{
    struct Case
    {
        const char* name;
        // Record types the simulator leaves unanswered: silencing 7 and 9 together fails the
        // erase, while 9 alone fails only the reset.
        QSet<int> silentRecordTypes;
        QString failure;
    };
    const QList<Case> cases {
        {"silent connect", {3}, QStringLiteral("Connecting to bootloader failed!")},
        {"silent erase", {7, 9}, QStringLiteral("Erasing device program memory failed!")},
        {"silent reset", {9}, QStringLiteral("Device reseting failed!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_status = CRecordingStatus();
        BootloaderSimFaults faults;
        faults.silentRecordTypes = c.silentRecordTypes;
        StartSerialDevice(faults);
        Run();
        const QStringList steps = Steps();
        ASSERT_GE(steps.size(), 2);
        EXPECT_EQ(steps.mid(steps.size() - 2),
                  (QStringList {c.failure, QStringLiteral("Programming FAILED! Please check device and retry...")}));
        m_serial.reset();
    }
}

} // namespace
} // namespace lulib::firmware
