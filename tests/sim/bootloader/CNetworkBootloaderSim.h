#pragma once

#include "BootloaderSimState.h"
#include "ReceivedLog.h"

#include <QHostAddress>
#include <QMutex>
#include <QString>

class QObject;
class QThread;
class QUdpSocket;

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
    CNetworkBootloaderSim(const QHostAddress& address, const QString& serialNumber,
                          const BootloaderSimFaults& faults = BootloaderSimFaults(), bool startInBootloader = false);
    ~CNetworkBootloaderSim();

    CNetworkBootloaderSim(const CNetworkBootloaderSim&) = delete;
    CNetworkBootloaderSim& operator=(const CNetworkBootloaderSim&) = delete;

    // False outside a private network namespace or when a bind fails.
    bool Start();
    void Stop();

    // The id the frames must carry: the last four hexadecimal digits of a
    // 12-character serial number.
    quint16 ControllerId() const { return m_controllerId; }

    const ReceivedLog& ApplicationDatagrams() const { return m_applicationDatagrams; }
    const ReceivedLog& BootloaderFrames() const { return m_bootloaderFrames; }
    BootloaderSimState State() const;

private:
    void OnApplicationDatagrams();
    void OnBootloaderFrames();
    // The answer to one frame; empty: none.
    QByteArray AnswerFrame(const QByteArray& frame);

    const QHostAddress m_address;
    const QString m_serialNumber;
    const quint16 m_controllerId;
    const BootloaderSimFaults m_faults;
    ReceivedLog m_applicationDatagrams;
    ReceivedLog m_bootloaderFrames;

    mutable QMutex m_lock;
    BootloaderSimState m_state;
    int m_lastProgramSequence = -1;   // a repeated frame is not flashed twice

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives in m_thread
    QUdpSocket* m_applicationSocket = nullptr;
    QUdpSocket* m_bootloaderSocket = nullptr;
};

} // namespace lulib::sim
