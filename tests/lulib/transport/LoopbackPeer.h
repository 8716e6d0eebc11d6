#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace lulib::test {

// Queued sockets and timers need a core application object.
void EnsureApplication();

// Keeps the event loop of the calling thread turning for the given time, or
// until done() is true.
void ProcessEventsFor(int milliseconds, const std::function<bool()>& done = {});

// A device end of one TCP connection on 127.0.0.1, served in a thread of its
// own so that the blocking request helpers can be tested against it. It logs
// every byte it receives and answers each received chunk with what reply()
// returns for everything received so far (nothing when it returns empty).
class CLoopbackTcpDevice
{
public:
    typedef std::function<QByteArray(const QByteArray& receivedSoFar)> Reply;

    explicit CLoopbackTcpDevice(Reply reply = {});
    ~CLoopbackTcpDevice();

    quint16 Port() const { return m_port; }
    QByteArray Received();
    // Sends bytes from the device side, as soon as it is connected.
    void Send(const QByteArray& bytes);
    bool WaitForConnection(int milliseconds);

private:
    void Run();

    Reply m_reply;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    QMutex m_lock;
    QByteArray m_received;
    QByteArray m_toSend;
    std::unique_ptr<QThread> m_thread;
};

// A UDP device bound to the given address, served in a thread of its own. It
// logs every datagram it receives and answers each one with what reply()
// returns, sent from its own port or, with answerFromOtherPort, from another.
class CUdpDevice
{
public:
    typedef std::function<QByteArray(const QByteArray& datagram)> Reply;

    CUdpDevice(const QHostAddress& address, Reply reply = {}, bool answerFromOtherPort = false);
    ~CUdpDevice();

    quint16 Port() const { return m_port; }
    QList<QByteArray> Received();
    QList<QHostAddress> Senders();

private:
    Reply m_reply;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
    QMutex m_lock;
    QList<QByteArray> m_received;
    QList<QHostAddress> m_senders;
    std::unique_ptr<QThread> m_thread;
};

} // namespace lulib::test
