/*
 * A QUdpSocket that also keeps one extra socket on each non-loopback IPv4 address of the host.
 * These sockets are created by a successful bind and deleted by close. A write to the broadcast
 * address goes out through each bound extra socket, so it leaves from every interface address;
 * other writes use this socket. Reading looks at this socket first and then the extra ones, whose
 * readyRead is announced as this socket's own. m_pendingSocket holds the socket whose datagram
 * pendingDatagramSize reported, so the next readDatagram reads that same datagram.
 */
#include "CUdpSocket.h"

#include "LuAssert.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QVariant>

#include <poll.h>

#include <cerrno>
#include <vector>

namespace lulib {

CUdpSocket::CUdpSocket(QObject* parent)
    : QUdpSocket(parent)
    , m_pendingSocket(nullptr)
{
    // Searches and device requests stay on the host's own network.
    setProxy(QNetworkProxy::NoProxy);
}

CUdpSocket::~CUdpSocket()
{
    DeleteBroadcastSockets();
}

bool CUdpSocket::bind(const QHostAddress& address, quint16 port, BindMode mode)
{
    const bool bound = QUdpSocket::bind(address, port, mode);
    if (bound) {
        // A positive m_receiveBufferSize goes to this socket here and to each extra socket once it
        // binds.
        ApplyReceiveBufferSize(this);
        CreateBroadcastSockets();
    }
    return bound;
}

void CUdpSocket::close()
{
    // m_pendingSocket is cleared here, since DeleteBroadcastSockets keeps it when it points at
    // this socket.
    DeleteBroadcastSockets();
    m_pendingSocket = nullptr;
    QUdpSocket::close();
}

qint64 CUdpSocket::writeDatagram(const QByteArray& datagram, const QHostAddress& host, quint16 port)
{
    if (host == QHostAddress(QHostAddress::Broadcast))
        return SendBroadcastDatagram(datagram, port);
    return QUdpSocket::writeDatagram(datagram, host, port);
}

qint64 CUdpSocket::SendBroadcastDatagram(const QByteArray& datagram, quint16 port)
{
    // The result is that of the last bound socket's write, and 0 when no extra socket is bound.
    qint64 result = 0;
    for (QUdpSocket* socket : std::as_const(m_broadcastSockets)) {
        // Qt would bind a socket whose bind failed to any address on write,
        // and the broadcast would then leave from an address nobody chose.
        if (socket->state() != QAbstractSocket::BoundState)
            continue;
        result = socket->writeDatagram(datagram, QHostAddress(QHostAddress::Broadcast), port);
    }
    return result;
}

bool CUdpSocket::hasPendingDatagrams()
{
    if (QUdpSocket::hasPendingDatagrams())
        return true;
    for (QUdpSocket* socket : std::as_const(m_broadcastSockets)) {
        if (socket->state() == QAbstractSocket::BoundState && socket->hasPendingDatagrams())
            return true;
    }
    return false;
}

qint64 CUdpSocket::pendingDatagramSize()
{
    // A socket once chosen keeps being reported until readDatagram clears it, so the size and the
    // read refer to the same datagram.
    if (m_pendingSocket) {
        if (m_pendingSocket == this)
            return QUdpSocket::pendingDatagramSize();
        return m_pendingSocket->pendingDatagramSize();
    }
    // A datagram of 0 bytes counts as waiting, so that it can be read and removed.
    if (QUdpSocket::hasPendingDatagrams()) {
        m_pendingSocket = this;
        return QUdpSocket::pendingDatagramSize();
    }
    for (QUdpSocket* socket : std::as_const(m_broadcastSockets)) {
        if (socket->hasPendingDatagrams()) {
            m_pendingSocket = socket;
            return socket->pendingDatagramSize();
        }
    }
    // 0 with nothing waiting, the same as for a waiting empty datagram; hasPendingDatagrams tells
    // the two apart.
    return 0;
}

qint64 CUdpSocket::readDatagram(char* data, qint64 maxSize, QHostAddress* address, quint16* port)
{
    // Chooses a socket the same way the size query does, or keeps the one it already chose.
    pendingDatagramSize();
    if (!m_pendingSocket)
        return 0;
    qint64 result;
    if (m_pendingSocket == this)
        result = QUdpSocket::readDatagram(data, maxSize, address, port);
    else
        result = m_pendingSocket->readDatagram(data, maxSize, address, port);
    // Cleared after every read, so the next lookup starts again at this socket.
    m_pendingSocket = nullptr;
    return result;
}

void CUdpSocket::OnBroadcastReceive()
{
    // Any extra socket's readyRead reaches listeners as this socket's.
    emit readyRead();
}

void CUdpSocket::CreateBroadcastSockets()
{
    // A socket is bound once between closes.
    LU_ASSERT(m_broadcastSockets.size() == 0);
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress address = entry.ip();
            // IPv6 and loopback addresses get no extra socket.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address == loopback)
                continue;
            // An address that several interfaces share gets one socket.
            bool known = false;
            for (QUdpSocket* socket : std::as_const(m_broadcastSockets)) {
                if (socket->localAddress() == address) {
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
            // The extra sockets have no parent; DeleteBroadcastSockets deletes them. Binding to
            // port 0 lets the system pick a port for each address.
            QUdpSocket* socket = new QUdpSocket();
            socket->setProxy(QNetworkProxy::NoProxy);
            connect(socket, &QIODevice::readyRead, this, &CUdpSocket::OnBroadcastReceive);
            m_broadcastSockets.append(socket);
            // A failed bind leaves the socket unbound; sending skips it.
            if (socket->bind(address, 0))
                ApplyReceiveBufferSize(socket);
        }
    }
}

void CUdpSocket::DeleteBroadcastSockets()
{
    while (!m_broadcastSockets.isEmpty())
        delete m_broadcastSockets.takeFirst();
    // A pointer to a deleted extra socket is cleared; a pointer to this socket stays.
    if (m_pendingSocket != this)
        m_pendingSocket = nullptr;
}

void CUdpSocket::ApplyReceiveBufferSize(QUdpSocket* socket) const
{
    // A size of 0 or less leaves the system's default in place.
    if (m_receiveBufferSize > 0)
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_receiveBufferSize);
}

QList<QUdpSocket*> CUdpSocket::BoundSockets()
{
    QList<QUdpSocket*> sockets;
    // This socket counts only while bound, followed by each bound extra socket.
    if (state() == QAbstractSocket::BoundState)
        sockets.append(this);
    for (QUdpSocket* socket : std::as_const(m_broadcastSockets)) {
        if (socket->state() == QAbstractSocket::BoundState)
            sockets.append(socket);
    }
    return sockets;
}

int CUdpSocket::GetGrantedReceiveBufferSize()
{
    // The smallest size any bound socket reports: with 200000 and 400000 the result is 200000. It
    // is 0 when no socket is bound.
    int granted = 0;
    for (QUdpSocket* socket : BoundSockets()) {
        const int size = socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
        if (granted == 0 || size < granted)
            granted = size;
    }
    return granted;
}

bool CUdpSocket::WaitForDatagrams(double seconds)
{
    std::vector<pollfd> descriptors;
    for (QUdpSocket* socket : BoundSockets())
        descriptors.push_back(pollfd{int(socket->socketDescriptor()), POLLIN, 0});
    // Fractions of a millisecond are cut, so 0.0015 s waits 1 ms. Zero or a negative wait polls
    // without waiting.
    const int timeoutMs = seconds > 0.0 ? int(seconds * 1000.0) : 0;
    if (descriptors.empty()) {
        // Nothing can arrive; the caller's time passes all the same.
        ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    int ready;
    // A poll cut short by a signal starts again with the full timeout.
    do {
        ready = ::poll(descriptors.data(), descriptors.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // True when any socket has input; false on a timeout or another poll error.
    return ready > 0;
}

} // namespace lulib
