#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace lulib::sim {

class CNetworkControllerSim;

// The part of a simulated network controller that lives in its thread: the
// sockets and the line assembly. Created, used and destroyed in that thread.
class CNetworkControllerSimWorker : public QObject
{
    Q_OBJECT

public:
    explicit CNetworkControllerSimWorker(CNetworkControllerSim* sim);

public slots:
    bool Open();
    void Close();
    void DropConnections();
    void SendToClients(const QByteArray& data);

private:
    void OnDatagrams(QUdpSocket* socket);
    // Obeys a set-address command for this device; true when it took the
    // settings (and so confirms them).
    bool TakeSetAddressCommand(const QByteArray& datagram);
    // Listens on the address from now on; false (nothing changed) when it cannot.
    bool MoveTo(const QHostAddress& address);
    bool BindOwnSocket(QUdpSocket& socket, const QHostAddress& address);
    void OnNewConnection();
    void OnClientData(QTcpSocket* client);
    void OnClientGone(QTcpSocket* client);

    CNetworkControllerSim* m_sim;
    QUdpSocket* m_udp = nullptr;     // any address: hears every broadcast
    QUdpSocket* m_udpOwn = nullptr;  // the device's address: its unicasts, and where it answers from
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_pending;  // bytes of a line not yet ended by CR
    QHostAddress m_addedAddress;     // added to loopback for this device; taken back when it leaves
};

} // namespace lulib::sim
