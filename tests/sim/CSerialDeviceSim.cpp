/*
 * Runs a simulated serial device over a pseudo-terminal. Start opens the master and slave and
 * launches Run, which polls the master and hands each chunk it reads to Deliver, paced to 9600
 * bit/s timing when that option is on. Deliver records the bytes under m_receivedLock and wakes
 * the Wait methods, then calls OnReceived; the default OnReceived, CollectLines, logs each line
 * and sends AnswerLine's reply through Send. Send serialises writes on m_sendLock, which
 * WaitUntilIdle also probes. Stop wakes the thread through a pipe, joins it and closes every
 * descriptor.
 */
#include "CSerialDeviceSim.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace lulib::sim {

namespace {

// Start bit, 8 data bits, stop bit at 9600 bit/s.
const std::chrono::nanoseconds kCharacterTime9600(10 * 1000000000LL / 9600);
// Each stall in Send waits up to this long for the master to take more bytes.
constexpr int kSendTimeoutMs = 1000;
constexpr char kPortListVariable[] = "LULIB_SERIAL_PORTS";

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

CSerialDeviceSim::CSerialDeviceSim()
    : CSerialDeviceSim(Options())
{
}

CSerialDeviceSim::CSerialDeviceSim(const Options& options)
    : m_options(options)
{
}

CSerialDeviceSim::~CSerialDeviceSim()
{
    Stop();
}

bool CSerialDeviceSim::Start()
{
    if (m_thread.joinable())
        return true;
    m_masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Any failure closes whatever was opened and leaves all descriptors at -1, so Start can be
    // called again.
    if (m_masterFd < 0 || ::grantpt(m_masterFd) != 0 || ::unlockpt(m_masterFd) != 0) {
        CloseDescriptors();
        return false;
    }
    char slaveName[128] = {};
    if (::ptsname_r(m_masterFd, slaveName, sizeof(slaveName)) != 0) {
        CloseDescriptors();
        return false;
    }
    m_portName = QString::fromLocal8Bit(slaveName);
    // Holding the slave open keeps the master readable while the library has
    // the port closed, and keeps the line's settings and pending input.
    m_slaveFd = ::open(slaveName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw {};
    if (m_slaveFd < 0 || ::tcgetattr(m_slaveFd, &raw) != 0 || ::pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        CloseDescriptors();
        return false;
    }
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B38400);
    if (::tcsetattr(m_slaveFd, TCSANOW, &raw) != 0) {
        CloseDescriptors();
        return false;
    }
    // The pacing clocks restart at now, so slots left from an earlier run do not delay the first
    // bytes.
    m_stopping = false;
    m_nextArrival = Clock::now();
    m_nextSendSlot = Clock::now();
    m_thread = std::thread(&CSerialDeviceSim::Run, this);
    return true;
}

void CSerialDeviceSim::Stop()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        // The byte on the wake pipe makes Run's blocking poll return so the join can finish; the
        // write's result is discarded.
        const char wake = 'x';
        (void)!::write(m_wakeFds[1], &wake, 1);
        m_thread.join();
    }
    CloseDescriptors();
}

void CSerialDeviceSim::CloseDescriptors()
{
    for (int* fd : {&m_masterFd, &m_slaveFd, &m_wakeFds[0], &m_wakeFds[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

SerialLineState CSerialDeviceSim::LineState() const
{
    SerialLineState state;
    ReadSerialLineState(m_slaveFd, state);
    return state;
}

bool CSerialDeviceSim::SetLineState(const SerialLineState& state)
{
    return WriteSerialLineState(m_slaveFd, state);
}

QByteArray CSerialDeviceSim::ReceivedBytes() const
{
    std::lock_guard<std::mutex> locker(m_receivedLock);
    return m_receivedBytes;
}

// Only the record is cleared; a partial line still in m_pendingLine stays and is completed by
// later bytes.
void CSerialDeviceSim::ClearReceived()
{
    std::lock_guard<std::mutex> locker(m_receivedLock);
    m_receivedBytes.clear();
    m_lines.Clear();
}

bool CSerialDeviceSim::WaitForReceivedBytes(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> locker(m_receivedLock);
    // The count is of bytes since the last ClearReceived; the predicate is tested first, so a
    // count already reached returns true at once.
    return m_receivedChanged.wait_for(locker, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_receivedBytes.size() >= count; });
}

bool CSerialDeviceSim::WaitForLine(const QByteArray& line, int timeoutMs) const
{
    std::unique_lock<std::mutex> locker(m_receivedLock);
    return m_receivedChanged.wait_for(locker, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_lines.Entries().contains(line); });
}

bool CSerialDeviceSim::WaitUntilIdle(int timeoutMs)
{
    // Idle a few times in a row: between reading a request and sending its
    // answer the device looks idle for a moment.
    const int kIdleChecks = 3;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int idleChecks = 0;
    while (Clock::now() < deadline) {
        bool idle = false;
        // A held send lock means an answer is still being written; no input waiting on the master
        // means no request is unread. Three such checks 20 ms apart take at least about 40 ms.
        if (m_sendLock.try_lock()) {
            pollfd slot {m_masterFd, POLLIN, 0};
            idle = m_masterFd >= 0 && ::poll(&slot, 1, 0) == 0;
            m_sendLock.unlock();
        }
        idleChecks = idle ? idleChecks + 1 : 0;
        if (idleChecks >= kIdleChecks)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool CSerialDeviceSim::Send(const QByteArray& data)
{
    std::lock_guard<std::mutex> locker(m_sendLock);
    if (m_masterFd < 0)
        return false;
    // A paced send writes one byte per slot; an unpaced send offers the whole rest of the array to
    // each write.
    const qsizetype step = m_options.pace9600 ? 1 : data.size();
    for (qsizetype offset = 0; offset < data.size();) {
        if (m_options.pace9600) {
            std::this_thread::sleep_until(m_nextSendSlot);
            // Taking the later of the slot and now keeps idle time from building credit: after 10
            // ms of silence the next byte goes at once and the one after it 1.04 ms later.
            m_nextSendSlot = std::max(m_nextSendSlot, Clock::now()) + kCharacterTime9600;
        }
        const ssize_t put = ::write(m_masterFd, data.constData() + offset, size_t(qMin(step, data.size() - offset)));
        if (put > 0) {
            offset += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        // Other errors fail at once; only EAGAIN or a zero-byte write go on to wait up to 1 s for
        // room, and a false result can leave part of the data written.
        if (put < 0 && errno != EAGAIN)
            return false;
        pollfd slot {m_masterFd, POLLOUT, 0};
        if (::poll(&slot, 1, kSendTimeoutMs) <= 0)
            return false;
    }
    return true;
}

void CSerialDeviceSim::Run()
{
    char buffer[4096];
    while (!m_stopping) {
        pollfd watched[2] = {{m_masterFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A readable wake pipe means Stop was called.
        if (watched[1].revents != 0)
            break;
        if (!(watched[0].revents & POLLIN)) {
            // A condition other than input, such as an error, would make poll return at once
            // again, so a short sleep keeps the loop from spinning.
            if (watched[0].revents != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const ssize_t got = ::read(m_masterFd, buffer, sizeof(buffer));
        if (got > 0)
            Deliver(QByteArray(buffer, int(got)));
    }
}

void CSerialDeviceSim::Deliver(const QByteArray& bytes)
{
    // Unpaced chunks are recorded and the waiters woken before OnReceived, so a test can see the
    // request before its answer is sent.
    if (!m_options.pace9600) {
        {
            std::lock_guard<std::mutex> locker(m_receivedLock);
            m_receivedBytes.append(bytes);
        }
        m_receivedChanged.notify_all();
        OnReceived(bytes);
        return;
    }
    // The bytes were written all at once; on the line each one ends a
    // character time after the one before.
    m_nextArrival = std::max(m_nextArrival, Clock::now());
    for (char byte : bytes) {
        // Checked for each byte, so Stop abandons the rest of a long chunk.
        if (m_stopping)
            return;
        m_nextArrival += kCharacterTime9600;
        std::this_thread::sleep_until(m_nextArrival);
        const QByteArray one(1, byte);
        {
            std::lock_guard<std::mutex> locker(m_receivedLock);
            m_receivedBytes.append(one);
        }
        m_receivedChanged.notify_all();
        OnReceived(one);
    }
}

void CSerialDeviceSim::OnReceived(const QByteArray& bytes)
{
    CollectLines(bytes);
}

QByteArray CSerialDeviceSim::AnswerLine(const QByteArray& line)
{
    return QByteArray();
}

void CSerialDeviceSim::CollectLines(const QByteArray& bytes)
{
    for (char byte : bytes) {
        if (!IsLineEnd(byte)) {
            m_pendingLine.append(byte);
            continue;
        }
        // A CR LF pair yields one line: the second terminator meets an empty pending line and is
        // skipped.
        if (m_pendingLine.isEmpty())
            continue;
        const QByteArray line = m_pendingLine;
        m_pendingLine.clear();
        {
            std::lock_guard<std::mutex> locker(m_receivedLock);
            // The line is logged before AnswerLine runs, so WaitForLine can see it while its reply
            // is built; the reply is sent from the device thread and waits for pacing.
            m_lines.Append(line);
        }
        m_receivedChanged.notify_all();
        const QByteArray answer = AnswerLine(line);
        if (!answer.isEmpty())
            Send(answer);
    }
}

// Records whether the variable existed, apart from its value, so the destructor can unset it
// instead of leaving a value behind.
CScopedSerialPortList::CScopedSerialPortList(const QStringList& portNames)
    : m_wasSet(qEnvironmentVariableIsSet(kPortListVariable))
    , m_previous(qgetenv(kPortListVariable))
{
    qputenv(kPortListVariable, portNames.join(QLatin1Char(':')).toLocal8Bit());
}

CScopedSerialPortList::CScopedSerialPortList(std::initializer_list<const CSerialDeviceSim*> devices)
    : CScopedSerialPortList([&] {
        QStringList names;
        for (const CSerialDeviceSim* device : devices)
            names.append(device->PortName());
        return names;
    }())
{
}

CScopedSerialPortList::~CScopedSerialPortList()
{
    if (m_wasSet)
        qputenv(kPortListVariable, m_previous);
    else
        qunsetenv(kPortListVariable);
}

} // namespace lulib::sim
