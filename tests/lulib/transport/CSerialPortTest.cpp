/*
 * Tests CSerialPort against CSerialDeviceSim, a simulated device whose port is a pseudo-terminal;
 * the fixture starts a fresh simulator for each test. The tests read back the line settings the
 * device sees while the port is open and after it closes, and check that other processes are kept
 * off the port, both those that take an flock and those that only open it. They also cover
 * discarding input at open, reads that never block, the timing of waits and writes, and the table
 * that turns setting codes into line settings. Timings are checked with the TimeBound.h macros
 * against lower bounds and budgets in milliseconds.
 */
#include "transport/CSerialPort.h"
#include "TimeBound.h"

#include "CSerialDeviceSim.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <linux/capability.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using lulib::CSerialPort;
using lulib::SerialPortSettings;
using lulib::sim::CSerialDeviceSim;
using lulib::sim::SerialLineState;

namespace {

// SerialLineSettingsTest below checks what this maps to: 9600 bit/s, 8 data bits, no parity, one
// stop bit, no flow control. The first field is the baud code, which is read back as
// settings.baudCode.
const SerialPortSettings k9600_8N1 = {12, 3, 0, 0, 0, 0, 0};

// Polls (bounded) until the condition holds.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so a condition that already holds returns true
    // even with a zero timeout.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Bytes the device sent that wait at the port, seen through a descriptor of
// the test's own (the port is a pseudo-terminal, so this takes no lock).
int QueuedAtPort(const QString& portName)
{
    // O_NOCTTY stops the port from becoming this process's controlling terminal. O_NONBLOCK keeps
    // the open from waiting, even after SetUnusualLine clears CLOCAL.
    const int fd = ::open(portName.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // Stays -1 when the open or the ioctl fails, so a caller that waits for ">= size" keeps
    // polling.
    int queued = -1;
    if (fd >= 0) {
        ::ioctl(fd, FIONREAD, &queued);
        ::close(fd);
    }
    return queued;
}

class SerialPortTest : public ::testing::Test
{
protected:
    // Each test needs a running simulator, so a failed Start stops the test here.
    void SetUp() override { ASSERT_TRUE(m_device.Start()); }

    // A line nobody would choose: cooked, echoing, odd stick parity, two stop
    // bits, both kinds of flow control, 19200 bit/s. Opening must change all
    // of it and closing must bring all of it back.
    SerialLineState SetUnusualLine()
    {
        // Starts from the device's current state, so any field not changed below keeps its value.
        SerialLineState state = m_device.LineState();
        state.inputFlags |= ICRNL | IXON | IXOFF | INPCK | ISTRIP;
        state.outputFlags |= OPOST | ONLCR;
        state.localFlags |= ECHO | ICANON | ISIG | IEXTEN;
        // The old speed bits are cleared first, because OR-ing B19200 onto another speed code
        // would give a third value.
        state.controlFlags &= ~(CBAUD | CLOCAL);
        state.controlFlags |= B19200 | CSTOPB | PARODD | CMSPAR | CRTSCTS;
        state.inputSpeed = state.outputSpeed = 19200;
        state.controlChars[VMIN] = 1;
        state.controlChars[VTIME] = 5;
        EXPECT_TRUE(m_device.SetLineState(state));
        // Returns the state as read back, not as requested, because the pseudo-terminal keeps only
        // some bits. Later tests compare against what the device really held.
        return m_device.LineState();
    }

    void SendAndWaitQueued(const QByteArray& data)
    {
        ASSERT_TRUE(m_device.Send(data));
        // Waits until the port itself reports the bytes queued, so a following Open or read cannot
        // run before the data has arrived.
        ASSERT_TRUE(WaitUntil([&] { return QueuedAtPort(m_device.PortName()) >= data.size(); }, 1000));
    }

    CSerialDeviceSim m_device;
};

TEST_F(SerialPortTest, OpensClosesAndReopens)
{
    CSerialPort port(m_device.PortName(), k9600_8N1);
    EXPECT_FALSE(port.IsOpen());
    port.Close(1.0); // closing a closed port does nothing
    EXPECT_FALSE(port.IsOpen());

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(port.Open(1.0));
        EXPECT_TRUE(port.IsOpen());
        port.Close(1.0);
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(SerialPortTest, MissingPortDoesNotOpen)
{
    // A path that does not exist, an empty name, and /dev/null, which exists but is not a
    // terminal. Open must fail for each one and leave the port closed.
    for (const char* name : {"/dev/lulib-no-such-port", "", "/dev/null"}) {
        CSerialPort port(QString::fromLatin1(name), k9600_8N1);
        EXPECT_FALSE(port.Open(1.0)) << name;
        EXPECT_FALSE(port.IsOpen()) << name;
    }
}

TEST_F(SerialPortTest, HeldLineIsRaw9600_8N1AndRestoredAtClose)
{
    const SerialLineState before = SetUnusualLine();
    {
        CSerialPort port(m_device.PortName(), k9600_8N1);
        ASSERT_TRUE(port.Open(1.0));
        // Read from the device's side while the port holds the line.
        const SerialLineState held = m_device.LineState();
        EXPECT_EQ(held.outputSpeed, 9600u);
        EXPECT_EQ(held.inputSpeed, 9600u);
        EXPECT_EQ(held.controlFlags & CBAUD, quint32(B9600));
        EXPECT_EQ(held.controlFlags & CSIZE, quint32(CS8));
        EXPECT_EQ(held.controlFlags & (PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), 0u);
        // CREAD turns the receiver on and CLOCAL ignores modem status lines.
        EXPECT_EQ(held.controlFlags & (CREAD | CLOCAL), quint32(CREAD | CLOCAL));
        EXPECT_EQ(held.inputFlags & (ICRNL | INLCR | IGNCR | IXON | IXOFF | INPCK | ISTRIP | PARMRK), 0u);
        EXPECT_EQ(held.outputFlags & OPOST, 0u);
        EXPECT_EQ(held.localFlags & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
        // VMIN and VTIME of 0 make a raw read return at once with whatever is queued.
        // ReadsReturnAtOnceWithWhatIsQueued depends on this.
        EXPECT_EQ(held.controlChars[VMIN], 0);
        EXPECT_EQ(held.controlChars[VTIME], 0);

        port.Close(1.0);
        EXPECT_EQ(m_device.LineState(), before);

        // The destructor of an open port restores the line as well.
        ASSERT_TRUE(port.Open(1.0));
        // Shows that the reopen changed the line again, so the check after the scope ends really
        // tests the destructor.
        EXPECT_NE(m_device.LineState(), before);
    }
    EXPECT_EQ(m_device.LineState(), before);
}

// One row per setting: the expected speed, and the bits expected under kControlMask and
// kInputMask.
struct LineCase
{
    SerialPortSettings settings;
    quint32 bitsPerSecond;
    // Bits of the line that a pseudo-terminal keeps (it forces CS8 and clears
    // PARENB itself): stick and odd parity, stop bits, flow control.
    quint32 controlBits;
    quint32 inputBits;
};

TEST_F(SerialPortTest, AppliesEachSpeedStopBitsParityAndFlowControl)
{
    // Only bits the pseudo-terminal keeps are compared. The data size and PARENB cannot be checked
    // here.
    const quint32 kControlMask = PARODD | CMSPAR | CSTOPB | CRTSCTS;
    const quint32 kInputMask = INPCK | IXON | IXOFF;
    // Traced through the code tables in CodesMapToTheLine: parity 1 (Odd) gives PARODD and INPCK,
    // and parity 2 (Even) gives INPCK alone. Parity 3 (Mark) gives CMSPAR|PARODD and parity 4
    // (Space) gives CMSPAR. Stop codes 1 and 2 both set CSTOPB, flow 1 sets CRTSCTS, and flow 2
    // sets IXON|IXOFF.
    const LineCase cases[] = {
        {{8, 3, 0, 0, 0, 0, 0}, 1200, 0, 0},
        {{9, 3, 0, 0, 0, 0, 0}, 1200, 0, 0},
        {{10, 3, 0, 0, 0, 0, 0}, 2400, 0, 0},
        {{11, 3, 0, 0, 0, 0, 0}, 4800, 0, 0},
        {{13, 3, 0, 0, 0, 0, 0}, 14400, 0, 0},
        {{14, 3, 0, 2, 0, 0, 0}, 19200, CSTOPB, 0},
        {{15, 3, 0, 1, 0, 0, 0}, 38400, CSTOPB, 0},
        {{16, 3, 1, 0, 0, 0, 0}, 56000, PARODD, INPCK},
        {{17, 3, 2, 0, 0, 0, 0}, 57600, 0, INPCK},
        {{19, 3, 3, 0, 0, 0, 0}, 115200, CMSPAR | PARODD, INPCK},
        {{20, 3, 4, 0, 1, 0, 0}, 128000, CMSPAR | CRTSCTS, INPCK},
        {{21, 3, 0, 0, 2, 0, 0}, 256000, 0, IXON | IXOFF},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "baud code " << c.settings.baudCode);
        CSerialPort port(m_device.PortName(), c.settings);
        ASSERT_TRUE(port.Open(1.0));
        const SerialLineState held = m_device.LineState();
        EXPECT_EQ(held.outputSpeed, c.bitsPerSecond);
        EXPECT_EQ(held.inputSpeed, c.bitsPerSecond);
        EXPECT_EQ(held.controlFlags & kControlMask, c.controlBits);
        EXPECT_EQ(held.inputFlags & kInputMask, c.inputBits);
        // Closing each round frees the port so the next case's port can open it.
        port.Close(1.0);
    }
}

TEST(SerialLineSettingsTest, CodesMapToTheLine)
{
    using lulib::SerialFlowControl;
    using lulib::SerialParity;
    using lulib::SerialStopBits;

    // No device is needed: this checks only the pure mapping from codes to settings.
    const lulib::SerialLineSettings line = lulib::SerialLineSettingsOf(k9600_8N1);
    EXPECT_EQ(line.bitsPerSecond, 9600u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, SerialParity::None);
    EXPECT_EQ(line.stopBits, SerialStopBits::One);
    EXPECT_EQ(line.flowControl, SerialFlowControl::None);

    // Data-bit codes 0 to 3 give 5 to 8 bits.
    for (quint32 code = 0; code <= 3; ++code)
        EXPECT_EQ(lulib::SerialLineSettingsOf({12, code, 0, 0, 0, 0, 0}).dataBits, int(5 + code));
    // Each table is indexed by its code, so parities[3] is what parity code 3 must give.
    const SerialParity parities[] = {SerialParity::None, SerialParity::Odd, SerialParity::Even,
                                     SerialParity::Mark, SerialParity::Space};
    for (quint32 code = 0; code < 5; ++code)
        EXPECT_EQ(lulib::SerialLineSettingsOf({12, 3, code, 0, 0, 0, 0}).parity, parities[code]);
    const SerialStopBits stops[] = {SerialStopBits::One, SerialStopBits::OneAndHalf, SerialStopBits::Two};
    for (quint32 code = 0; code < 3; ++code)
        EXPECT_EQ(lulib::SerialLineSettingsOf({12, 3, 0, code, 0, 0, 0}).stopBits, stops[code]);
    const SerialFlowControl flows[] = {SerialFlowControl::None, SerialFlowControl::Hardware,
                                       SerialFlowControl::Software, SerialFlowControl::Unchanged};
    // Flow code 3 is the only one that means "leave flow control as it is".
    for (quint32 code = 0; code < 4; ++code)
        EXPECT_EQ(lulib::SerialLineSettingsOf({12, 3, 0, 0, code, 0, 0}).flowControl, flows[code]);
}

TEST(SerialLineSettingsTest, CodeOutsideItsTableIsReportedAndLeavesTheLine)
{
    // Each row has exactly one field outside its table: baud 18 and 7 (17 and 19 are valid), data
    // 4, parity 5, stop 3.
    const SerialPortSettings bad[] = {
        {18, 3, 0, 0, 0, 0, 0}, {7, 3, 0, 0, 0, 0, 0}, {12, 4, 0, 0, 0, 0, 0},
        {12, 3, 5, 0, 0, 0, 0}, {12, 3, 0, 3, 0, 0, 0},
    };
    for (const SerialPortSettings& settings : bad) {
        // Captures stderr so the report can be checked: it must name CSerialPort and contain
        // "false".
        testing::internal::CaptureStderr();
        const lulib::SerialLineSettings line = lulib::SerialLineSettingsOf(settings);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("CSerialPort"), std::string::npos) << report;
        EXPECT_NE(report.find("false"), std::string::npos) << report;
        // At least one field must show its "keep the line" value: 0 speed, 0 data bits, or
        // Unchanged.
        const bool unchanged = line.bitsPerSecond == 0 || line.dataBits == 0
            || line.parity == lulib::SerialParity::Unchanged || line.stopBits == lulib::SerialStopBits::Unchanged;
        EXPECT_TRUE(unchanged);
    }
}

TEST_F(SerialPortTest, UnknownBaudCodeKeepsTheSpeed)
{
    testing::internal::CaptureStderr();
    // Baud code 18 is not in the table. Open must still succeed, with the speed left at 38400 and
    // the raw-mode changes still made, such as ICANON cleared.
    CSerialPort port(m_device.PortName(), {18, 3, 0, 0, 0, 0, 0});
    ASSERT_TRUE(port.Open(1.0));
    // The captured report is discarded; capturing only keeps it out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_device.LineState().outputSpeed, 38400u);
    EXPECT_EQ(m_device.LineState().localFlags & ICANON, 0u);
}

TEST_F(SerialPortTest, SecondOpenerIsRefusedUntilClose)
{
    CSerialPort first(m_device.PortName(), k9600_8N1);
    CSerialPort second(m_device.PortName(), k9600_8N1);
    // Two ports on the same name in one process: the second is refused while the first holds the
    // line, and opens once the first is closed.
    ASSERT_TRUE(first.Open(1.0));
    EXPECT_FALSE(second.Open(1.0));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsOpen());

    first.Close(1.0);
    EXPECT_TRUE(second.Open(1.0));
}

// Runs in a forked child: 0 when it could lock the port, 1 when not.
int TryLockInChild(const QByteArray& path)
{
    // The child ends with _exit, so gtest and static destructors do not run a second time in the
    // forked copy.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // -1 when the child did not exit normally, so it can never match 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SerialPortTest, HeldAgainstOtherProcesses)
{
    const QByteArray path = m_device.PortName().toLocal8Bit();
    CSerialPort port(m_device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));
    // While the port is open, the child's non-blocking exclusive flock must fail; after Close it
    // must succeed.
    EXPECT_EQ(TryLockInChild(path), 1);
    port.Close(1.0);
    EXPECT_EQ(TryLockInChild(path), 0);

    // And the other way round: a port another process holds does not open.
    int ready[2];
    // Two pipes set a strict order: the parent tries Open only after the child holds the lock, and
    // the child exits, dropping the lock, only after the parent has tried.
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // 'n' means the child failed to get the lock; the parent reports it through the EXPECT
        // below.
        const char locked = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &locked, 1);
        // Blocks on the release pipe, holding the lock until the parent writes.
        char done;
        (void)!::read(release[0], &done, 1);
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    // Opening must fail while another process holds the flock. The waitpid below makes sure the
    // lock is gone before the next Open.
    EXPECT_FALSE(port.Open(1.0));
    (void)!::write(release[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(port.Open(1.0));
    // Closes the parent's ends of both pipes.
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// Runs a plain open (no lock asked for) in a forked child that has given up
// CAP_SYS_ADMIN, the capability that lets root pass TIOCEXCL: 0 when the open
// succeeded, 1 when it was refused as busy, 2 when it failed otherwise.
int TryPlainOpenInChild(const QByteArray& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Version 3 header with pid 0, so capget and capset act on the calling child.
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] {};
        if (::syscall(SYS_capget, &header, caps) != 0)
            _exit(2);
        // Drops CAP_SYS_ADMIN from the effective set only, enough for the open below to meet
        // TIOCEXCL as an ordinary program would.
        caps[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
        if (::syscall(SYS_capset, &header, caps) != 0)
            _exit(2);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // errno is read at once after the failed open. EBUSY is what the kernel reports for an
        // exclusive terminal.
        _exit(fd >= 0 ? 0 : (errno == EBUSY ? 1 : 2));
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// False when the helper's own open fails as well as when the flag is clear.
bool IsTerminalExclusive(const QByteArray& path)
{
    // Opening as this test's process works here because the test runs with
    // CAP_SYS_ADMIN or the port is not held; TIOCGEXCL reads the flag.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // Stays 0 if the open or the ioctl fails.
    int exclusive = 0;
    if (fd >= 0) {
        ::ioctl(fd, TIOCGEXCL, &exclusive);
        ::close(fd);
    }
    return exclusive != 0;
}

// A program that never asks for the lock cannot open the port either while it
// is held. Root passes TIOCEXCL, so the refused open runs without that power.
TEST_F(SerialPortTest, PlainOpenByAnotherProgramIsRefusedWhileHeld)
{
    const QByteArray path = m_device.PortName().toLocal8Bit();
    CSerialPort port(m_device.PortName(), k9600_8N1);
    // A plain open must work before the port is held; otherwise a later 1 would not prove that
    // holding the port caused it.
    ASSERT_EQ(TryPlainOpenInChild(path), 0);
    ASSERT_TRUE(port.Open(1.0));
    // Checked only as root, because only then can the helper's own open pass the exclusive flag.
    if (::geteuid() == 0) {
        EXPECT_TRUE(IsTerminalExclusive(path));
    }
    EXPECT_EQ(TryPlainOpenInChild(path), 1);
    port.Close(1.0);
    EXPECT_EQ(TryPlainOpenInChild(path), 0);
    if (::geteuid() == 0) {
        EXPECT_FALSE(IsTerminalExclusive(path));
    }
}

TEST_F(SerialPortTest, OpenDiscardsPendingInput)
{
    // Bytes are already queued before Open, and Open must throw them away.
    SendAndWaitQueued("stale output");
    CSerialPort port(m_device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));
    EXPECT_EQ(port.BytesAvailable(), 0);
    EXPECT_TRUE(port.ReadAll().isEmpty());

    // Opening the open port again keeps it and discards again.
    SendAndWaitQueued("more");
    // Open on an open port returns true, keeps holding the line (the other opener is refused
    // below), and discards "more" again.
    EXPECT_TRUE(port.Open(1.0));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.BytesAvailable(), 0);
    CSerialPort other(m_device.PortName(), k9600_8N1);
    EXPECT_FALSE(other.Open(1.0));

    ASSERT_TRUE(m_device.Send("P#1\r"));
    ASSERT_TRUE(port.WaitForReadyRead(1.0));
    // Bytes can arrive in more than one piece, so the test polls until all 4 are there before
    // reading.
    ASSERT_TRUE(WaitUntil([&] { return port.BytesAvailable() >= 4; }, 1000));
    EXPECT_EQ(port.ReadAll(), QByteArray("P#1\r"));
}

TEST_F(SerialPortTest, OpenOfAPortThatKeepsSendingGivesUpAfterTenRounds)
{
    // The talker sends every 5 ms, so Open never finds the input quiet for long.
    std::atomic<bool> streaming {true};
    std::thread talker([&] {
        while (streaming) {
            m_device.Send("noise");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Makes sure input is already waiting before Open starts, whatever the talker's timing.
    SendAndWaitQueued("x");
    CSerialPort port(m_device.PortName(), k9600_8N1);
    QElapsedTimer timer;
    timer.start();
    const bool opened = port.Open(1.0);
    const qint64 elapsed = timer.elapsed();
    // The talker is stopped and joined before the checks, so a failed expectation cannot leave the
    // thread running.
    streaming = false;
    talker.join();
    EXPECT_TRUE(opened);
    // Open(1.0) must succeed anyway, taking at least 900 ms and staying within the 1000 ms budget:
    // it stops discarding rather than fail.
    EXPECT_AT_LEAST_WAIT("Open", elapsed, 900);
    EXPECT_WITHIN_BUDGET("Open", elapsed, 1000);
}

TEST_F(SerialPortTest, ReadsReturnAtOnceWithWhatIsQueued)
{
    CSerialPort port(m_device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));

    QElapsedTimer timer;
    timer.start();
    // On an empty input ReadAll, Read and Peek must return empty with no wait at all, which needs
    // VMIN and VTIME of 0.
    EXPECT_TRUE(port.ReadAll().isEmpty());
    EXPECT_TRUE(port.Read(16).isEmpty());
    EXPECT_TRUE(port.Peek(16).isEmpty());
    EXPECT_EQ(port.BytesAvailable(), 0);
    EXPECT_WITHIN_BUDGET("the reads", timer.elapsed(), 0);

    // CR and LF cross the line untranslated in both directions.
    SendAndWaitQueued("ab\r\ncd\nef\r");
    // Ten bytes: "ab", CR, LF, "cd", LF, "ef", CR. Raw input keeps CR as CR, so Read(3) ends on
    // "\r".
    EXPECT_EQ(port.BytesAvailable(), 10);
    EXPECT_EQ(port.Read(3), QByteArray("ab\r"));
    EXPECT_EQ(port.Peek(3), QByteArray("\ncd"));
    EXPECT_EQ(port.Read(3), QByteArray("\ncd"));
    EXPECT_EQ(port.BytesAvailable(), 4);
    EXPECT_EQ(port.ReadAll(), QByteArray("\nef\r"));
    EXPECT_EQ(port.BytesAvailable(), 0);
}

TEST_F(SerialPortTest, DeviceReadOfEmptyInputGivesZero)
{
    // The QIODevice the port works through, used here on its own.
    CSerialPort::CDevice device(m_device.PortName(), k9600_8N1);
    // Reports 0 before it is opened.
    EXPECT_EQ(device.bytesAvailable(), 0);
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    EXPECT_TRUE(device.isSequential());
    EXPECT_EQ(device.GetPortName(), m_device.PortName());
    char buffer[8];
    // An empty input gives 0 bytes read, not the -1 QIODevice uses for an error.
    EXPECT_EQ(device.read(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(device.size(), 0);

    SendAndWaitQueued("xyz");
    // size() follows the bytes queued at the port: 0 before the send, 3 after.
    EXPECT_EQ(device.size(), 3);
    EXPECT_EQ(device.read(buffer, sizeof(buffer)), 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("xyz"));
    // open(NotOpen) on an open device returns true and leaves it open. After close, the same call
    // returns false.
    EXPECT_TRUE(device.open(QIODevice::NotOpen));
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(device.open(QIODevice::NotOpen));
}

TEST_F(SerialPortTest, WaitForReadyReadPollsInTwentyMillisecondSteps)
{
    CSerialPort port(m_device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));
    QElapsedTimer timer;

    timer.start();
    // With a zero timeout and no input, the wait returns false without sleeping.
    EXPECT_FALSE(port.WaitForReadyRead(0.0));
    EXPECT_WITHIN_BUDGET("WaitForReadyRead(0.0)", timer.elapsed(), 0);

    // 0.05 s: three sleeps of 20 ms.
    timer.start();
    // 0.05 s takes sleeps ending at 20, 40 and 60 ms, because the first check at or past 50 ms
    // comes after the third sleep. Hence the bounds of 58 and 60 ms.
    EXPECT_FALSE(port.WaitForReadyRead(0.05));
    EXPECT_AT_LEAST_WAIT("WaitForReadyRead(0.05)", timer.elapsed(), 58);
    EXPECT_WITHIN_BUDGET("WaitForReadyRead(0.05)", timer.elapsed(), 3 * 20);

    // Data arrives about 100 ms in, so the 20 ms sleep ending near 100 ms is the first that can
    // see it.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_device.Send("Y#LU6\r");
    });
    timer.start();
    EXPECT_TRUE(port.WaitForReadyRead(2.0));
    const qint64 waited = timer.elapsed();
    later.join();
    EXPECT_AT_LEAST_WAIT("WaitForReadyRead(2.0)", waited, 95);
    EXPECT_WITHIN_BUDGET("WaitForReadyRead(2.0)", waited, 100);

    // Bytes already there: true without sleeping.
    timer.start();
    // The "Y#LU6\r" bytes are still unread, so the wait returns true without a sleep.
    EXPECT_TRUE(port.WaitForReadyRead(0.0));
    EXPECT_WITHIN_BUDGET("WaitForReadyRead(0.0)", timer.elapsed(), 0);
}

TEST_F(SerialPortTest, WriteFlushesAndTheDeviceSeesTheExactBytes)
{
    CSerialPort port(m_device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));
    // Write returns the bytes written, 1 + 3 + 8 = 12 in all, and an empty write returns 0.
    EXPECT_EQ(port.Write("*"), 1);
    EXPECT_EQ(port.Write("GA\r"), 3);
    EXPECT_EQ(port.Write("C#0#12\r\n"), 8);
    EXPECT_EQ(port.Write(QByteArray()), 0);
    EXPECT_TRUE(port.Flush());
    ASSERT_TRUE(m_device.WaitForReceivedBytes(12, 1000));
    EXPECT_EQ(m_device.ReceivedBytes(), QByteArray("*GA\rC#0#12\r\n"));
    // The device logs the lines just after the bytes.
    ASSERT_TRUE(m_device.WaitForLine("C#0#12", 1000));
    // The device ends a line at CR and takes "\r\n" as one end. So "*" and "GA" join into "*GA",
    // and no empty line follows "C#0#12".
    EXPECT_EQ(m_device.ReceivedLines().Entries(), (QList<QByteArray>{"*GA", "C#0#12"}));

    port.Close(1.0);
    // On a closed port Flush fails and Write returns -1. The report Write prints to stderr is
    // captured only to keep it out of the output.
    EXPECT_FALSE(port.Flush());
    testing::internal::CaptureStderr();
    EXPECT_EQ(port.Write("PC\r"), -1);
    testing::internal::GetCapturedStderr();
}

TEST(SerialPortWriteTimeoutTest, WriteGivesUpWithinItsPerByteTimeout)
{
    // A line whose far end reads nothing: fill its output queue through a
    // descriptor of the test's own, so the port's write finds no room.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The test keeps the master end and never reads from it, so nothing drains the line.
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString portName = QString::fromLocal8Bit(::ptsname(master));
    // A second descriptor on the slave end of the same pseudo-terminal; the port under test opens
    // the slave too.
    const int filler = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    termios raw {};
    ASSERT_EQ(::tcgetattr(filler, &raw), 0);
    ::cfmakeraw(&raw);
    // Raw mode, so no output processing changes the size of what the filler writes.
    ASSERT_EQ(::tcsetattr(filler, TCSANOW, &raw), 0);
    // The kernel moves written bytes on behind the writer's back: the queue
    // is full once it has stayed full for a while.
    const QByteArray chunk(4096, 'f');
    // At most 200 rounds of 20 ms. The first round always sleeps, and the loop stops at the first
    // later round whose writes were all refused.
    for (int round = 0; round < 200; ++round) {
        bool tookAny = false;
        while (::write(filler, chunk.constData(), chunk.size()) > 0)
            tookAny = true;
        if (!tookAny && round > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // 0 s and 5 ms per byte: 4 bytes may take 20 ms.
    CSerialPort port(portName, {12, 3, 0, 0, 0, 0, 5});
    ASSERT_TRUE(port.Open(1.0));
    QElapsedTimer timer;
    timer.start();
    // The queue has no room, so Write is expected to write 0 bytes and return after the per-byte
    // time for 4 bytes: at least 18 ms and within 4 × 5 = 20 ms.
    EXPECT_EQ(port.Write("PC\r\n"), 0);
    EXPECT_AT_LEAST_WAIT("Write", timer.elapsed(), 18);
    EXPECT_WITHIN_BUDGET("Write", timer.elapsed(), 4 * 5);
    port.Close(1.0);
    ::close(filler);
    ::close(master);
}

// A device that answers each line, as the controller models built on the
// simulator will.
class EchoingDevice : public CSerialDeviceSim
{
public:
    using CSerialDeviceSim::CSerialDeviceSim;
    // Stop runs here, while this class's AnswerLine override is still in place, not only from the
    // base destructor.
    ~EchoingDevice() override { Stop(); }

protected:
    // The answer is the line followed by "#ok\r"; the test below expects the line without its CR.
    QByteArray AnswerLine(const QByteArray& line) override { return line + "#ok\r"; }
};

TEST(SerialDeviceSimTest, SeveralDevicesAnswerOnTheirOwnPorts)
{
    std::vector<std::unique_ptr<EchoingDevice>> devices;
    std::vector<std::unique_ptr<CSerialPort>> ports;
    // Three simulators, each with its own pseudo-terminal and its own port.
    for (int i = 0; i < 3; ++i) {
        devices.push_back(std::make_unique<EchoingDevice>());
        ASSERT_TRUE(devices.back()->Start());
        ports.push_back(std::make_unique<CSerialPort>(devices.back()->PortName(), k9600_8N1));
        ASSERT_TRUE(ports.back()->Open(1.0));
    }
    // All writes go out before any read, so each answer must come back only on its own port.
    for (int i = 0; i < 3; ++i)
        ports[i]->Write("T" + QByteArray::number(i) + "\r");
    for (int i = 0; i < 3; ++i) {
        const QByteArray expected = "T" + QByteArray::number(i) + "#ok\r";
        ASSERT_TRUE(WaitUntil([&] { return ports[i]->BytesAvailable() >= expected.size(); }, 1000));
        EXPECT_EQ(ports[i]->ReadAll(), expected);
        EXPECT_EQ(devices[i]->ReceivedLines().Entries(), QList<QByteArray>{"T" + QByteArray::number(i)});
    }
}

TEST(SerialDeviceSimTest, PacingTakesACharacterTimePerByteBothWays)
{
    CSerialDeviceSim::Options options;
    // Paces the device's bytes at character time for 9600 bit/s in both directions.
    options.pace9600 = true;
    EchoingDevice device(options);
    ASSERT_TRUE(device.Start());
    CSerialPort port(device.PortName(), k9600_8N1);
    ASSERT_TRUE(port.Open(1.0));

    // 46 bytes out, 49 back: about 99 ms of line time at 9600 bit/s.
    const QByteArray request = QByteArray(45, 'x') + "\r";
    QElapsedTimer timer;
    timer.start();
    port.Write(request);
    // Time to receive all 46 bytes, checked below against a lower bound of 45 ms.
    ASSERT_TRUE(device.WaitForReceivedBytes(request.size(), 1000));
    const qint64 received = timer.elapsed();
    // The answer is the 45 'x's plus "#ok\r", 49 bytes. With the 46 sent, that is 95 bytes at 10
    // bits each, about 99 ms, so at least 95 ms in all.
    ASSERT_TRUE(WaitUntil([&] { return port.BytesAvailable() >= request.size() + 3; }, 1000));
    const qint64 answered = timer.elapsed();
    // The upper bound of 600 ms only catches a stalled device; there is no exact figure.
    EXPECT_GE(received, 45);
    EXPECT_GE(answered, 95);
    EXPECT_LT(answered, 600);
    EXPECT_EQ(port.ReadAll(), QByteArray(45, 'x') + "#ok\r");
}

} // namespace
