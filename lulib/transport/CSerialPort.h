#pragma once

#include "CConnectionBase.h"
#include "platform/CSerialPortHandle.h"
#include "platform/SerialPortEnumeration.h"

#include <QIODevice>
#include <QString>

namespace lulib {

// Line settings of a serial port, in the codes that callers pass:
//   baud code        8, 9 1200; 10 2400; 11 4800; 12 9600; 13 14400; 14 19200;
//                    15 38400; 16 56000; 17 57600; 19 115200; 20 128000; 21 256000
//   data-bits code   0..3 for 5..8 data bits
//   parity           0 none, 1 odd, 2 even, 3 mark, 4 space
//   stop bits        0 one, 1 one and a half, 2 two
//   flow control     0 none, 1 hardware (RTS/CTS), 2 software (XON/XOFF)
//   write time-out per byte, seconds and milliseconds (both 0: none)
// {12, 3, 0, 0, 0, 0, 0} is 9600 baud 8N1 without flow control.
struct SerialPortSettings
{
    quint32 baudCode;
    quint32 dataBitsCode;
    quint32 parity;
    quint32 stopBits;
    quint32 flowControl;
    quint32 timeoutSeconds;
    quint32 timeoutMilliseconds;
};

// The line that the codes stand for. A baud, data-bits, parity or stop-bits
// code outside its table is a programming error: it is reported and leaves
// that part of the line as the driver has it.
SerialLineSettings SerialLineSettingsOf(const SerialPortSettings& settings);

// The byte stream over one serial port, named by its device path.
class CSerialPort : public CConnectionBase
{
public:
    // The port as an I/O device, so that Qt's buffered reading sits on top of
    // the terminal device.
    class CDevice : public QIODevice
    {
    public:
        CDevice(const QString& portName, const SerialPortSettings& settings);
        ~CDevice() override;

        // Opens the port with its settings and discards pending input; with
        // the port already open only the input is discarded.
        bool open(QIODevice::OpenMode mode) override;
        // Flushes, restores the configuration found at open and closes.
        void close() override;
        bool isSequential() const override;
        qint64 size() const override;
        qint64 bytesAvailable() const override;

        virtual QString GetPortName() const;
        // Waits until the written bytes have been sent; false when not open.
        virtual bool Flush();

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char* data, qint64 size) override;

    private:
        void ApplySettings();
        void PurgeInput();

        QString m_portName;
        SerialPortSettings m_settings;
        CSerialPortHandle m_handle;
    };

    CSerialPort(const QString& portName, const SerialPortSettings& settings);
    ~CSerialPort() override;

    bool Open(double timeoutSeconds) override;
    void Close(double timeoutSeconds) override;
    bool IsOpen() override;
    // Polls every 20 ms instead of waiting on the driver.
    bool WaitForReadyRead(double seconds) override;
    bool Flush() override;

private:
    CDevice m_portDevice;
};

} // namespace lulib
