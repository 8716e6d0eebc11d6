#include "CSerialPortHandle.h"

// The kernel's termios2 carries any line speed and is saved and restored as a
// whole; glibc's <termios.h> would clash with it, so it is not included here.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace lulib {

namespace {

struct SpeedCode
{
    quint32 bitsPerSecond;
    tcflag_t code;
};

// Speeds with a code of their own; any other speed is set as BOTHER.
const SpeedCode kSpeedCodes[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

tcflag_t SpeedCodeOf(quint32 bitsPerSecond)
{
    for (const SpeedCode& entry : kSpeedCodes) {
        if (entry.bitsPerSecond == bitsPerSecond)
            return entry.code;
    }
    return BOTHER;
}

void SetSpeed(termios2& config, quint32 bitsPerSecond)
{
    // The input speed follows the output speed (CIBAUD zero).
    config.c_cflag &= ~(CBAUD | CIBAUD);
    config.c_cflag |= SpeedCodeOf(bitsPerSecond);
    config.c_ispeed = bitsPerSecond;
    config.c_ospeed = bitsPerSecond;
}

void SetDataBits(termios2& config, int dataBits)
{
    tcflag_t size = 0;
    switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return;
    }
    config.c_cflag = (config.c_cflag & ~CSIZE) | size;
}

void SetParity(termios2& config, SerialParity parity)
{
    if (parity == SerialParity::Unchanged)
        return;
    config.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case SerialParity::Odd: config.c_cflag |= PARENB | PARODD; break;
    case SerialParity::Even: config.c_cflag |= PARENB; break;
    case SerialParity::Mark: config.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SerialParity::Space: config.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // Parity checking goes with any parity but none.
    if (parity == SerialParity::None)
        config.c_iflag &= ~INPCK;
    else
        config.c_iflag |= INPCK;
}

void SetStopBits(termios2& config, SerialStopBits stopBits)
{
    switch (stopBits) {
    case SerialStopBits::One: config.c_cflag &= ~CSTOPB; break;
    // A UART sends one and a half stop bits with 5 data bits and CSTOPB set;
    // Linux has no other way to ask for them.
    case SerialStopBits::OneAndHalf:
    case SerialStopBits::Two: config.c_cflag |= CSTOPB; break;
    default: break;
    }
}

void SetFlowControl(termios2& config, SerialFlowControl flowControl)
{
    config.c_iflag &= ~(IXON | IXOFF | IXANY);
    switch (flowControl) {
    case SerialFlowControl::None: config.c_cflag &= ~CRTSCTS; break;
    case SerialFlowControl::Hardware: config.c_cflag |= CRTSCTS; break;
    case SerialFlowControl::Software:
        config.c_cflag &= ~CRTSCTS;
        config.c_iflag |= IXON | IXOFF;
        break;
    default: break;
    }
}

void SetRawMode(termios2& config)
{
    config.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL);
    config.c_oflag &= ~OPOST;
    config.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Receiver on, modem status lines do not gate reading.
    config.c_cflag |= CREAD | CLOCAL;
    // A read returns at once with what is queued, possibly nothing.
    config.c_cc[VMIN] = 0;
    config.c_cc[VTIME] = 0;
}

} // namespace

CSerialPortHandle::CSerialPortHandle() = default;

CSerialPortHandle::~CSerialPortHandle()
{
    Close();
}

bool CSerialPortHandle::Open(const char* devicePath)
{
    if (IsOpen())
        return true;
    const int fd = ::open(devicePath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One opener at a time; the lock belongs to this open file, so a second
    // open in this process is refused as well. The lock binds only programs
    // that ask for it: TIOCEXCL makes the terminal refuse every further open
    // (except by a process with CAP_SYS_ADMIN), as the serial libraries do.
    std::unique_ptr<termios2> saved(new termios2());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TCGETS2, saved.get()) != 0
        || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_savedConfig = std::move(saved);
    return true;
}

void CSerialPortHandle::Close()
{
    if (!IsOpen())
        return;
    if (m_savedConfig)
        ::ioctl(m_fd, TCSETS2, m_savedConfig.get());
    // The exclusive flag belongs to the terminal, not to this descriptor: a
    // pseudo-terminal whose other side stays open would keep it.
    ::ioctl(m_fd, TIOCNXCL);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_savedConfig.reset();
}

bool CSerialPortHandle::Configure(const SerialLineSettings& settings)
{
    if (!IsOpen())
        return false;
    termios2 config {};
    if (::ioctl(m_fd, TCGETS2, &config) != 0)
        return false;
    SetRawMode(config);
    if (settings.bitsPerSecond != 0)
        SetSpeed(config, settings.bitsPerSecond);
    SetDataBits(config, settings.dataBits);
    SetStopBits(config, settings.stopBits);
    SetParity(config, settings.parity);
    SetFlowControl(config, settings.flowControl);
    return ::ioctl(m_fd, TCSETS2, &config) == 0;
}

qint64 CSerialPortHandle::QueuedInput() const
{
    int queued = 0;
    if (!IsOpen() || ::ioctl(m_fd, FIONREAD, &queued) != 0)
        return -1;
    return queued;
}

qint64 CSerialPortHandle::Read(char* buffer, qint64 maxSize)
{
    if (!IsOpen() || maxSize < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(maxSize));
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

qint64 CSerialPortHandle::Write(const char* data, qint64 size)
{
    if (!IsOpen() || size < 0)
        return -1;
    using Clock = std::chrono::steady_clock;
    const bool limited = m_writeTimeoutPerByteMs != 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<qint64>(m_writeTimeoutPerByteMs) * size);
    qint64 written = 0;
    while (written < size) {
        const ssize_t put = ::write(m_fd, data + written, static_cast<size_t>(size - written));
        if (put > 0) {
            written += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // The driver's output queue is full: wait for room within the budget.
        int waitMs = -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            waitMs = static_cast<int>(qMin<qint64>(left, 1000));
        }
        pollfd slot {m_fd, POLLOUT, 0};
        if (::poll(&slot, 1, waitMs) < 0 && errno != EINTR)
            return -1;
        if (slot.revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
    }
    return written;
}

bool CSerialPortHandle::Drain()
{
    if (!IsOpen())
        return false;
    // TCSBRK with a non-zero argument is tcdrain: no break is sent.
    while (::ioctl(m_fd, TCSBRK, 1) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace lulib
