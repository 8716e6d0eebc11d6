#pragma once

#include "ReceivedLog.h"
#include "SerialLineState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace lulib::sim {

// A simulated device on the far end of a serial line: a pseudo-terminal pair
// whose slave path the library opens as its port, and a device thread that
// reads the master side. Every byte received is kept, every line (ended by
// CR or LF) is logged without its terminator, and each line is answered
// through AnswerLine. Devices that react to single bytes override OnReceived.
//
// The simulator holds the slave side open itself, so the line keeps its
// settings and buffers between the library's opens. It starts the line raw
// at 38400 bit/s, like an idle port that nobody has configured.
//
// Several run side by side; give their port names to CScopedSerialPortList.
// Derived classes call Stop() in their destructor, before their own members go.
class CSerialDeviceSim
{
public:
    struct Options
    {
        // Each byte takes one character time at 9600 bit/s, 8N1 (about
        // 1.04 ms), in both directions: the device sees received bytes at the
        // rate the line would carry them and sends its own at that rate.
        bool pace9600 = false;
    };

    CSerialDeviceSim();
    explicit CSerialDeviceSim(const Options& options);
    virtual ~CSerialDeviceSim();

    CSerialDeviceSim(const CSerialDeviceSim&) = delete;
    CSerialDeviceSim& operator=(const CSerialDeviceSim&) = delete;

    // Creates the pseudo-terminal pair and starts the device thread.
    bool Start();
    void Stop();

    // The device path the library opens (/dev/pts/N).
    QString PortName() const { return m_portName; }

    // The line settings as the port's opener has left them.
    SerialLineState LineState() const;
    bool SetLineState(const SerialLineState& state);

    // Everything the device received, in order.
    QByteArray ReceivedBytes() const;
    // Lines received, each without its terminator; empty lines are not logged.
    const ReceivedLog& ReceivedLines() const { return m_lines; }
    // Shows every line and one-byte command to tap as it is received. Before Start.
    void SetReceiveTap(const ReceivedLog::Tap& tap) { m_lines.SetTap(tap); }
    void ClearReceived();
    // Bounded waits for what the device receives; false when the time ran out.
    bool WaitForReceivedBytes(int count, int timeoutMs) const;
    bool WaitForLine(const QByteArray& line, int timeoutMs) const;
    // Waits until the device has nothing left to do: no request waiting to be
    // read, no answer on its way out (an answer of megabytes that nobody
    // reads is given up after 1 s). False when the time ran out.
    bool WaitUntilIdle(int timeoutMs);

    // Device output towards the port, paced when the option is on. Callable
    // from any thread; false when the line would not take the bytes within 1 s.
    bool Send(const QByteArray& data);

protected:
    // Received bytes as they arrive (one at a time when paced), in the device
    // thread. The default collects lines and answers each through AnswerLine.
    virtual void OnReceived(const QByteArray& bytes);
    // The reply to one received line (without its terminator); empty: none.
    // Runs in the device thread.
    virtual QByteArray AnswerLine(const QByteArray& line);
    // Logs and answers the complete lines in the bytes; for OnReceived overrides.
    void CollectLines(const QByteArray& bytes);
    // A one-byte command as received, for the tap only.
    void NoteByteCommand(char byte) { m_lines.TapOnly(QByteArray(1, byte)); }

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void Deliver(const QByteArray& bytes);
    void CloseDescriptors();

    const Options m_options;
    QString m_portName;
    int m_masterFd = -1;
    int m_slaveFd = -1;
    int m_wakeFds[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopping {false};

    Clock::time_point m_nextArrival;   // device thread only
    QByteArray m_pendingLine;          // device thread only

    mutable std::mutex m_receivedLock;
    mutable std::condition_variable m_receivedChanged;
    QByteArray m_receivedBytes;
    ReceivedLog m_lines;

    std::mutex m_sendLock;
    Clock::time_point m_nextSendSlot;
};

// Points LULIB_SERIAL_PORTS at the given ports for its lifetime and restores
// the variable (or its absence) afterwards, so the library sees these
// pseudo-terminals and never the machine's own serial ports.
class CScopedSerialPortList
{
public:
    explicit CScopedSerialPortList(const QStringList& portNames);
    CScopedSerialPortList(std::initializer_list<const CSerialDeviceSim*> devices);
    ~CScopedSerialPortList();

    CScopedSerialPortList(const CScopedSerialPortList&) = delete;
    CScopedSerialPortList& operator=(const CScopedSerialPortList&) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace lulib::sim
