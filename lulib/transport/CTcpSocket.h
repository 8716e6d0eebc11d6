#pragma once

#include "CConnectionBase.h"
#include "TcpState.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace lulib {

// The byte stream over one TCP connection to a network controller. Turns on
// keep-alive with short timings at every connect and signals its controller
// when the connection has gone.
class CTcpSocket : public CConnectionBase
{
    Q_OBJECT

public:
    CTcpSocket(const QHostAddress& host, quint16 port);
    ~CTcpSocket() override;

    bool Open(double timeoutSeconds) override;
    void Close(double timeoutSeconds) override;
    bool IsOpen() override;
    bool Flush() override;

signals:
    // Emitted with the unconnected state whenever the socket becomes unconnected.
    void signalConnectionStateChange(lulib::TCP_STATE state);

public slots:
    void OnStateChanges(QAbstractSocket::SocketState socketState);
    void OnError(QAbstractSocket::SocketError socketError);

private:
    QHostAddress m_hostAddress;
    quint16 m_port;
    QTcpSocket m_socket;
};

} // namespace lulib
