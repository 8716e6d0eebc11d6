#pragma once

#include "BootloaderSimState.h"
#include "CSimThread.h"
#include "ReceivedLog.h"

#include <QHostAddress>
#include <QMutex>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace lulib::sim {

// A network controller during a firmware update, in a thread of its own on
// its own address inside the private network namespace: its application
// obeys "Brivona#E#" (erase EEPROM) and "Brivona#B#" (reset into the
// bootloader) with its serial number on UDP port 30311, answering
// "Brivona!"; its bootloader answers the frames on UDP port 16388 (connect,
// erase, program data, reset) and keeps the program bytes it was sent.
// Every datagram received on either port is logged.
class CNetworkBootloaderSim
{
public:
    // Called in the bootloader's thread when its reset starts the program
    // it was sent, with the program bytes.
    using ProgramStartHandler = std::function<void(const QByteArray& programMemory)>;

    CNetworkBootloaderSim(const QHostAddress& address, const QString& serialNumber,
                          const BootloaderSimFaults& faults = BootloaderSimFaults(), bool startInBootloader = false);
    ~CNetworkBootloaderSim();

    CNetworkBootloaderSim(const CNetworkBootloaderSim&) = delete;
    CNetworkBootloaderSim& operator=(const CNetworkBootloaderSim&) = delete;

    // The application's commands reach it through the simulator that owns
    // UDP port 30311 on the address (AnswerApplicationCommand), which logs
    // them; Start then binds the bootloader's port only. Before Start.
    void ReceiveApplicationCommandsElsewhere() { m_bindApplicationPort = false; }
    void SetProgramStartHandler(const ProgramStartHandler& handler) { m_programStart = handler; }
    // Shows every bootloader frame to tap as it is received. Before Start.
    void SetReceiveTap(const ReceivedLog::Tap& tap) { m_bootloaderFrames.SetTap(tap); }

    // False outside a private network namespace or when a bind fails.
    bool Start();
    void Stop();
    // Listens on another address from now on (its controller took a new
    // one), keeping its state; false, still on the old one, when it cannot
    // bind there. Not from its own thread. Start, Stop and MoveTo take
    // turns, from any threads: a Stop that meets a move stops the
    // bootloader after it, and a move after a Stop only changes the address.
    bool MoveTo(const QHostAddress& address);
    bool IsRunning() const;

    // The id the frames must carry: the last four hexadecimal digits of a
    // 12-character serial number.
    quint16 ControllerId() const { return m_controllerId; }

    const ReceivedLog& ApplicationDatagrams() const { return m_applicationDatagrams; }
    const ReceivedLog& BootloaderFrames() const { return m_bootloaderFrames; }
    BootloaderSimState State() const;

    // The firmware's answer to one datagram on UDP port 30311; empty: none
    // (another command, or the controller runs its bootloader). Thread-safe.
    QByteArray AnswerApplicationCommand(const QByteArray& datagram);

private:
    // Start with m_threadLock held.
    bool StartThread();
    // What the application's port and the bootloader's port answer to one
    // datagram, which they log first.
    QList<QByteArray> OnApplicationDatagram(const QByteArray& datagram);
    QList<QByteArray> OnBootloaderFrame(const QByteArray& frame);
    // The answer to one frame; empty: none.
    QByteArray AnswerFrame(const QByteArray& frame);

    QHostAddress m_address;   // guarded by m_threadLock; changed only while the thread is stopped
    const QString m_serialNumber;
    const quint16 m_controllerId;
    const BootloaderSimFaults m_faults;
    ReceivedLog m_applicationDatagrams;
    ReceivedLog m_bootloaderFrames;

    mutable QMutex m_lock;
    BootloaderSimState m_state;
    int m_lastProgramSequence = -1;   // a repeated frame is not flashed twice
    bool m_bindApplicationPort = true;
    ProgramStartHandler m_programStart;
    std::optional<QByteArray> m_startedProgram;   // the program a reset has just started; sim thread only

    mutable std::mutex m_threadLock;
    CSimThread m_thread;   // started and stopped under m_threadLock
};

} // namespace lulib::sim
