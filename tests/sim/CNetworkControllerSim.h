#pragma once

#include "NetworkDeviceIdentity.h"
#include "ReceivedLog.h"

#include <QByteArray>
#include <QMutex>

class QThread;

namespace lulib::sim {

class CNetworkControllerSimWorker;

// A simulated Ethernet or high-power controller. It runs in a thread of its
// own inside the test process: it answers the discovery request "Brivona#D"
// on UDP port 30311 (every simulator receives every broadcast; datagrams to
// its own address reach it alone, and it answers from that address) and
// listens for commands on TCP port 30313 of its own address. It obeys the
// set-address command for its serial number (SetAddressCommand): it moves
// its sockets to the new address (adding it to the private namespace's
// loopback when it is outside the test network), takes the new name, and
// confirms; the next search finds it there. Every line received over TCP
// and every datagram is logged, so tests assert on what the device saw.
//
// The line protocol grows by overriding AnswerLine; the base answers the
// transaction handshakes "+" and "-". Several simulators run side by side
// when each has its own address and serial number (MakeNetworkDevice).
class CNetworkControllerSim
{
public:
    // Behaviour a test may change before Start.
    struct Options
    {
        bool acceptConnections = true;   // false: nothing listens on 30313
        bool answerDiscovery = true;
        bool answerHandshakes = true;
        int answersPerRequest = 1;       // more: the same answer sent repeatedly
        QByteArray discoveryAnswer;      // not empty: sent instead of the built answer
        bool takeNewSettings = true;     // false: set-address commands are logged, never obeyed or confirmed
    };

    explicit CNetworkControllerSim(const NetworkDeviceIdentity& identity);
    CNetworkControllerSim(const NetworkDeviceIdentity& identity, const Options& options);
    virtual ~CNetworkControllerSim();

    CNetworkControllerSim(const CNetworkControllerSim&) = delete;
    CNetworkControllerSim& operator=(const CNetworkControllerSim&) = delete;

    // Binds its sockets in its own thread; false (and nothing bound) outside
    // a private network namespace or when a bind fails.
    bool Start();
    void Stop();

    // Its identity now: a set-address command changes address, mask, mode
    // and name, a firmware update the firmware version.
    NetworkDeviceIdentity Identity() const;
    // The firmware version the discovery answer reports: the identity's
    // until a firmware update starts another one.
    QString FirmwareVersion() const;
    void SetFirmwareVersion(const QString& version);
    const Options& GetOptions() const { return m_options; }

    // Lines received over TCP, each without its CR.
    const ReceivedLog& ReceivedLines() const { return m_lines; }
    // Datagrams received on UDP port 30311, broadcast or addressed to it.
    const ReceivedLog& ReceivedDatagrams() const { return m_datagrams; }
    // Those of them that begin as a set-address command for this device.
    const ReceivedLog& SetAddressCommands() const { return m_setAddressCommands; }
    // Forgets the lines and datagrams received so far, so that a long loop's
    // own memory figure is not the device's record of it.
    void ClearReceived()
    {
        m_lines.Clear();
        m_datagrams.Clear();
        m_setAddressCommands.Clear();
    }
    // Shows every line and datagram to tap as it is received. Before Start.
    void SetReceiveTap(const ReceivedLog::Tap& tap)
    {
        m_lines.SetTap(tap);
        m_datagrams.SetTap(tap);
    }

    int DiscoveryRequestCount() const;
    int AcceptedConnectionCount() const;
    int OpenConnectionCount() const;
    // Polls (bounded) until the condition holds; false when the time ran out.
    bool WaitForOpenConnections(int count, int timeoutMs) const;
    bool WaitForLine(const QByteArray& line, int timeoutMs) const;

    // Closes every TCP connection from the device's side.
    void DropConnections();
    // Sends bytes to every connected client (unsolicited device output).
    void SendToClients(const QByteArray& data);

protected:
    // The reply to one received line (without its CR); empty: no reply.
    // Runs in the simulator's thread.
    virtual QByteArray AnswerLine(const QByteArray& line);
    // A request line can announce a block of raw bytes (which may hold CR):
    // while this is not 0 the received bytes go to AnswerRawBytes as they
    // come, at most that many, instead of being split into lines.
    virtual int ExpectedRawBytes() { return 0; }
    virtual QByteArray AnswerRawBytes(const QByteArray& bytes) { return QByteArray(); }
    // The reply to a datagram on UDP port 30311 that is no discovery
    // request (the firmware's own commands); empty: no reply.
    virtual QByteArray AnswerDatagram(const QByteArray& datagram) { return QByteArray(); }
    // Moves what else of the device listens on its address (a bootloader)
    // to the address a set-address command gives, before the device's own
    // sockets follow; false keeps everything on the old address. Runs in
    // the simulator's thread.
    virtual bool MoveToAddress(const QHostAddress& address) { return true; }

private:
    friend class CNetworkControllerSimWorker;

    void NoteDiscoveryRequest();
    QByteArray CurrentDiscoveryAnswer() const;
    void NoteConnection(int delta, bool accepted);
    void TakeIdentity(const NetworkDeviceIdentity& identity);

    const QString m_serialNumber;
    const Options m_options;
    ReceivedLog m_lines;
    ReceivedLog m_datagrams;
    ReceivedLog m_setAddressCommands;
    mutable QMutex m_stateLock;
    NetworkDeviceIdentity m_identity;   // guarded by m_stateLock
    int m_discoveryRequests = 0;
    int m_acceptedConnections = 0;
    int m_openConnections = 0;
    QThread* m_thread = nullptr;
    CNetworkControllerSimWorker* m_worker = nullptr;
};

} // namespace lulib::sim
