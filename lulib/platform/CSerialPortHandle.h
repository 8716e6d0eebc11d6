#pragma once

#include <QtGlobal>

#include <memory>

struct termios2;

namespace lulib {

enum class SerialParity { Unchanged, None, Odd, Even, Mark, Space };
enum class SerialStopBits { Unchanged, One, OneAndHalf, Two };
// Unchanged: XON/XOFF off as on every open, RTS/CTS left as the driver has them.
enum class SerialFlowControl { Unchanged, None, Hardware, Software };

// Line settings of a serial terminal. A zero speed or data-bit count and the
// Unchanged values leave that part of the line as the driver reported it.
struct SerialLineSettings
{
    quint32 bitsPerSecond = 0;
    int dataBits = 0;
    SerialParity parity = SerialParity::Unchanged;
    SerialStopBits stopBits = SerialStopBits::Unchanged;
    SerialFlowControl flowControl = SerialFlowControl::Unchanged;
};

// An open serial terminal device (/dev/ttyUSB0, /dev/ttyS0, a pseudo-terminal).
// While open the port is held exclusively (flock, which also holds against
// other processes and root, and TIOCEXCL, which refuses a plain open by any
// program without CAP_SYS_ADMIN), reads never block, and the line configuration
// found at open is written back at close.
class CSerialPortHandle
{
public:
    CSerialPortHandle();
    ~CSerialPortHandle();
    CSerialPortHandle(const CSerialPortHandle&) = delete;
    CSerialPortHandle& operator=(const CSerialPortHandle&) = delete;

    // Opens the existing device and takes the lock; false when it does not
    // exist, is no terminal, or another opener holds it.
    bool Open(const char* devicePath);
    // Restores the saved configuration, releases the lock and closes.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Raw mode (no echo, no canonical input, no CR/LF translation, no
    // signals), reads that return at once, and the given line settings.
    bool Configure(const SerialLineSettings& settings);
    // Time a write may take per byte before it gives up with what has left;
    // 0: writes wait until every byte is queued.
    void SetWriteTimeoutPerByte(quint32 milliseconds) { m_writeTimeoutPerByteMs = milliseconds; }

    // Bytes waiting in the driver's input queue, -1 when the query fails.
    qint64 QueuedInput() const;
    // What is queued, at most maxSize bytes, without waiting; 0 when nothing
    // is there, -1 on failure.
    qint64 Read(char* buffer, qint64 maxSize);
    // The number of bytes handed to the driver, -1 on failure.
    qint64 Write(const char* data, qint64 size);
    // Waits until the output has been transmitted.
    bool Drain();

private:
    int m_fd = -1;
    quint32 m_writeTimeoutPerByteMs = 0;
    std::unique_ptr<termios2> m_savedConfig;
};

} // namespace lulib
