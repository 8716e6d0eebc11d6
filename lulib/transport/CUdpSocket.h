#pragma once

#include <QHostAddress>
#include <QList>
#include <QUdpSocket>

namespace lulib {

// A UDP socket that reaches every local IPv4 network with one broadcast: beside
// itself it keeps one socket per local IPv4 address, bound to that address.
// A datagram to 255.255.255.255 leaves through each of them, and datagrams
// arriving on any of them are read as if they had arrived on this socket.
class CUdpSocket : public QUdpSocket
{
    Q_OBJECT

public:
    explicit CUdpSocket(QObject* parent = nullptr);
    ~CUdpSocket() override;

    // Every form of bind ends here; a successful bind creates the broadcast sockets.
    using QUdpSocket::bind;
    bool bind(const QHostAddress& address, quint16 port = 0, BindMode mode = DefaultForPlatform) override;
    void close() override;

    qint64 readDatagram(char* data, qint64 maxSize, QHostAddress* address = nullptr, quint16* port = nullptr);
    bool hasPendingDatagrams();
    // Also chooses the socket that the next readDatagram reads from.
    qint64 pendingDatagramSize();

    qint64 writeDatagram(const QByteArray& datagram, const QHostAddress& host, quint16 port);
    qint64 SendBroadcastDatagram(const QByteArray& datagram, quint16 port);

    int GetBroadcastSocketCount() const { return m_broadcastSockets.size(); }

    // The receive buffer each of the sockets asks the system for, from the
    // next bind on (0: the system's default). The system caps it
    // (net.core.rmem_max on Linux); the granted size is the smallest that a
    // bound socket got, 0 when none is bound.
    void SetReceiveBufferSize(int bytes) { m_receiveBufferSize = bytes; }
    int GetGrantedReceiveBufferSize();

    // Waits until a datagram waits on any of the sockets, at most the given
    // time, without the event loop; true when one does.
    bool WaitForDatagrams(double seconds);

public slots:
    void OnBroadcastReceive();

private:
    void CreateBroadcastSockets();
    void DeleteBroadcastSockets();
    void ApplyReceiveBufferSize(QUdpSocket* socket) const;
    QList<QUdpSocket*> BoundSockets();

    QList<QUdpSocket*> m_broadcastSockets;
    QUdpSocket* m_pendingSocket;
    int m_receiveBufferSize = 0;
};

} // namespace lulib
