/*
 * Turns the callers' numeric line codes into a SerialLineSettings and runs one serial port as a
 * sequential QIODevice over a CSerialPortHandle. CSerialPort holds a CDevice as a member and hands
 * its address to CConnectionBase, so the inherited reads and writes reach the port through
 * CDevice's readData and writeData. Opening configures the line and the per-byte write timeout
 * before QIODevice counts as open, then discards pending input. Each write is drained before it
 * returns.
 */
#include "CSerialPort.h"

#include "LuAssert.h"
#include "platform/Sleep.h"

#include <QFile>

#include <limits>

namespace lulib {

namespace {

// Purging stops after 10 rounds with a 100 ms pause each, so a line that keeps sending adds about
// one second of pauses to an open.
const int kPurgeRounds = 10;
const unsigned int kPurgePauseMs = 100;
const unsigned int kReadyReadPollMs = 20;

// Codes 8 and 9 both give 1200. Code 18 and every code outside the table is asserted and gives 0.
quint32 BitsPerSecondOf(quint32 baudCode)
{
    switch (baudCode) {
    case 8:
    case 9: return 1200;
    case 10: return 2400;
    case 11: return 4800;
    case 12: return 9600;
    case 13: return 14400;
    case 14: return 19200;
    case 15: return 38400;
    case 16: return 56000;
    case 17: return 57600;
    case 19: return 115200;
    case 20: return 128000;
    case 21: return 256000;
    default:
        LU_ASSERT(false);
        return 0;
    }
}

int DataBitsOf(quint32 dataBitsCode)
{
    // Codes 0..3 map to 5..8 data bits, so code 3 gives 8.
    if (dataBitsCode <= 3)
        return 5 + static_cast<int>(dataBitsCode);
    LU_ASSERT(false);
    return 0;
}

SerialParity ParityOf(quint32 parity)
{
    switch (parity) {
    case 0: return SerialParity::None;
    case 1: return SerialParity::Odd;
    case 2: return SerialParity::Even;
    case 3: return SerialParity::Mark;
    case 4: return SerialParity::Space;
    default:
        LU_ASSERT(false);
        return SerialParity::Unchanged;
    }
}

SerialStopBits StopBitsOf(quint32 stopBits)
{
    switch (stopBits) {
    case 0: return SerialStopBits::One;
    case 1: return SerialStopBits::OneAndHalf;
    case 2: return SerialStopBits::Two;
    default:
        LU_ASSERT(false);
        return SerialStopBits::Unchanged;
    }
}

// Unknown values are no error: XON/XOFF goes off as on every open and RTS/CTS
// stay as the driver has them.
SerialFlowControl FlowControlOf(quint32 flowControl)
{
    switch (flowControl) {
    case 0: return SerialFlowControl::None;
    case 1: return SerialFlowControl::Hardware;
    case 2: return SerialFlowControl::Software;
    default: return SerialFlowControl::Unchanged;
    }
}

} // namespace

SerialLineSettings SerialLineSettingsOf(const SerialPortSettings& settings)
{
    SerialLineSettings line;
    line.bitsPerSecond = BitsPerSecondOf(settings.baudCode);
    line.dataBits = DataBitsOf(settings.dataBitsCode);
    line.parity = ParityOf(settings.parity);
    line.stopBits = StopBitsOf(settings.stopBits);
    line.flowControl = FlowControlOf(settings.flowControl);
    return line;
}

CSerialPort::CDevice::CDevice(const QString& portName, const SerialPortSettings& settings)
    : QIODevice(nullptr)
    , m_portName(portName)
    , m_settings(settings)
{
}

CSerialPort::CDevice::~CDevice()
{
    if (isOpen())
        close();
}

QString CSerialPort::CDevice::GetPortName() const
{
    return m_portName;
}

bool CSerialPort::CDevice::open(QIODevice::OpenMode mode)
{
    // NotOpen opens nothing and only reports the present state.
    if (mode == QIODevice::NotOpen)
        return isOpen();
    // The line and the timeout are set before QIODevice::open, so nothing is read at the wrong
    // settings. When the handle fails to open, the device stays closed and the purge below finds
    // nothing, since bytesAvailable is 0 when closed.
    if (!isOpen() && m_handle.Open(QFile::encodeName(m_portName).constData())) {
        ApplySettings();
        QIODevice::open(mode);
    }
    // Runs on every call, so a second open of an open port only discards input.
    PurgeInput();
    return isOpen();
}

void CSerialPort::CDevice::ApplySettings()
{
    m_handle.Configure(SerialLineSettingsOf(m_settings));
    // Seconds and milliseconds are summed in 64 bits: {2, 500} gives 2500 ms per byte. A sum above
    // the quint32 maximum is clamped.
    const quint64 perByteMs = quint64(m_settings.timeoutSeconds) * 1000u + m_settings.timeoutMilliseconds;
    m_handle.SetWriteTimeoutPerByte(
        static_cast<quint32>(qMin<quint64>(perByteMs, std::numeric_limits<quint32>::max())));
}

// Input that was waiting before the open (or keeps coming) belongs to nobody.
void CSerialPort::CDevice::PurgeInput()
{
    for (int round = 0; round < kPurgeRounds; ++round) {
        // bytesAvailable counts both the driver's queue and what QIODevice has buffered.
        if (bytesAvailable() <= 0)
            break;
        Flush();
        readAll();
        // The pause lets bytes still on the line arrive, so the next round drops them too.
        Sleep(kPurgePauseMs);
    }
}

void CSerialPort::CDevice::close()
{
    if (!isOpen())
        return;
    // Pending output goes out before the handle closes.
    Flush();
    m_handle.Close();
    QIODevice::close();
}

bool CSerialPort::CDevice::isSequential() const
{
    return true;
}

qint64 CSerialPort::CDevice::size() const
{
    // A negative count from the handle counts as nothing queued.
    const qint64 queued = m_handle.QueuedInput();
    return queued > 0 ? queued : 0;
}

qint64 CSerialPort::CDevice::bytesAvailable() const
{
    if (!isOpen())
        return 0;
    return size() + QIODevice::bytesAvailable();
}

qint64 CSerialPort::CDevice::readData(char* data, qint64 maxSize)
{
    LU_ASSERT(isOpen());
    // With nothing queued the read gives 0 bytes without calling Read. A result of 0 or less from
    // Read with input queued is then an error.
    if (m_handle.QueuedInput() == 0)
        return 0;
    const qint64 got = m_handle.Read(data, maxSize);
    if (got <= 0) {
        qWarning("readData() error");
        return -1;
    }
    return got;
}

qint64 CSerialPort::CDevice::writeData(const char* data, qint64 size)
{
    LU_ASSERT(isOpen());
    const qint64 written = m_handle.Write(data, size);
    if (written < 0) {
        qWarning("writeData() error");
        return -1;
    }
    // Each write waits for the drain before it returns.
    Flush();
    return written;
}

bool CSerialPort::CDevice::Flush()
{
    return isOpen() && m_handle.Drain();
}

// The base only stores the address of m_portDevice, which is constructed after it.
CSerialPort::CSerialPort(const QString& portName, const SerialPortSettings& settings)
    : CConnectionBase(&m_portDevice)
    , m_portDevice(portName, settings)
{
}

CSerialPort::~CSerialPort()
{
    if (m_portDevice.isOpen())
        m_portDevice.close();
}

bool CSerialPort::Open(double timeoutSeconds)
{
    return m_portDevice.open(QIODevice::ReadWrite);
}

void CSerialPort::Close(double timeoutSeconds)
{
    m_portDevice.close();
}

bool CSerialPort::IsOpen()
{
    return m_portDevice.isOpen();
}

bool CSerialPort::WaitForReadyRead(double seconds)
{
    // Input already there answers at once, even for a wait of 0.
    if (BytesAvailable() != 0)
        return true;
    // Counted in steps rather than measured: a wait of 0 returns at once.
    for (double elapsed = 0.0; elapsed < seconds; elapsed += 0.02) {
        // The count's 0.02 s step matches this 20 ms pause, so a 1 s wait polls about 50 times.
        Sleep(kReadyReadPollMs);
        if (BytesAvailable() != 0)
            return true;
    }
    return false;
}

bool CSerialPort::Flush()
{
    return m_portDevice.Flush();
}

} // namespace lulib
