#include "CTcpSocket.h"

#include "platform/TcpKeepAlive.h"

#include <QNetworkProxy>

namespace lulib {

namespace {
const quint32 KEEP_ALIVE_IDLE_MS = 5000;
const quint32 KEEP_ALIVE_INTERVAL_MS = 1000;
// The most input kept unread: beyond it Qt leaves the bytes to the system,
// whose window then holds a device back that talks while nobody reads.
const qint64 READ_BUFFER_LIMIT = 4 * 1024 * 1024;
}

CTcpSocket::CTcpSocket(const QHostAddress& host, quint16 port)
    : CConnectionBase(&m_socket)
    , m_hostAddress(host)
    , m_port(port)
{
    connect(&m_socket, &QAbstractSocket::stateChanged, this, &CTcpSocket::OnStateChanges);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &CTcpSocket::OnError);
    m_socket.setReadBufferSize(READ_BUFFER_LIMIT);
    // A controller sits on the host's own network: a proxy the host's
    // environment names for its web traffic would keep it out of reach.
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

CTcpSocket::~CTcpSocket()
{
    // The socket aborts itself when destroyed; nobody is to hear of that.
    disconnect(&m_socket, nullptr, this, nullptr);
}

bool CTcpSocket::Open(double timeoutSeconds)
{
    m_socket.connectToHost(m_hostAddress, m_port, QIODevice::ReadWrite);
    const bool connected = m_socket.waitForConnected(SecondsToMilliseconds(timeoutSeconds));
    if (!connected) {
        // No attempt may stay pending and connect after Open has failed.
        m_socket.abort();
        return false;
    }
    // Requests are short lines: each goes out at once rather than wait for
    // the device to acknowledge the one before, which it may do only late.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_socket.socketDescriptor() != -1)
        SetTcpKeepAlive(m_socket.socketDescriptor(), true, KEEP_ALIVE_IDLE_MS, KEEP_ALIVE_INTERVAL_MS);
    return true;
}

void CTcpSocket::Close(double timeoutSeconds)
{
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(SecondsToMilliseconds(timeoutSeconds));
    // A close that could not wait for the peer must not leave the connection half open.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

bool CTcpSocket::IsOpen()
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool CTcpSocket::Flush()
{
    return m_socket.flush();
}

void CTcpSocket::OnStateChanges(QAbstractSocket::SocketState socketState)
{
    if (socketState == QAbstractSocket::UnconnectedState)
        emit signalConnectionStateChange(static_cast<TCP_STATE>(socketState));
}

void CTcpSocket::OnError(QAbstractSocket::SocketError socketError)
{
    // Failures show in the results and in the state change; nothing to do here.
    Q_UNUSED(socketError);
}

} // namespace lulib
