/*
 * Test helpers: a lasting core application object, an event pump for the calling thread, and TCP
 * and UDP device ends, each served from its own thread. Each constructor blocks until its thread
 * has bound or is listening, so Port() is valid once it returns. The destructor raises m_stop and
 * waits for the thread. Logs are guarded by m_lock and handed out as copies.
 */
#include "LoopbackPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace lulib::test {

void EnsureApplication()
{
    // Kept static because QCoreApplication holds on to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "lulib_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void ProcessEventsFor(int milliseconds, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        // done is checked before each pump, so a condition that is already true returns without
        // processing events.
        if (done && done())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

CLoopbackTcpDevice::CLoopbackTcpDevice(Reply reply)
    : m_reply(std::move(reply))
{
    // A local captured by reference; this is valid only because the constructor waits for it below
    // before returning.
    std::atomic<bool> listening{false};
    m_thread.reset(QThread::create([this, &listening] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        // Set before listening, so Port() is ready when the constructor returns.
        m_port = server.serverPort();
        listening = true;
        QTcpSocket* peer = nullptr;
        // The 20 ms waits keep m_stop checked; only the first connection is served.
        while (!m_stop && !peer) {
            if (server.waitForNewConnection(20))
                peer = server.nextPendingConnection();
        }
        if (!peer)
            return;
        m_connected = true;
        while (!m_stop && peer->state() == QAbstractSocket::ConnectedState) {
            QByteArray out;
            {
                QMutexLocker locker(&m_lock);
                // Takes every queued byte under the lock and leaves m_toSend empty for later Send
                // calls.
                out.swap(m_toSend);
            }
            if (!out.isEmpty()) {
                peer->write(out);
                peer->waitForBytesWritten(100);
            }
            // The short 10 ms poll keeps both the send queue and m_stop checked while the peer is
            // silent.
            if (!peer->waitForReadyRead(10))
                continue;
            QByteArray received;
            {
                QMutexLocker locker(&m_lock);
                m_received += peer->readAll();
                // reply() gets the whole log so far, not just the new chunk.
                received = m_received;
            }
            if (m_reply) {
                const QByteArray answer = m_reply(received);
                if (!answer.isEmpty()) {
                    peer->write(answer);
                    peer->waitForBytesWritten(100);
                }
            }
        }
        delete peer;
    }));
    m_thread->start();
    while (!listening)
        QThread::msleep(1);
}

CLoopbackTcpDevice::~CLoopbackTcpDevice()
{
    m_stop = true;
    m_thread->wait(2000);
}

void CLoopbackTcpDevice::Send(const QByteArray& bytes)
{
    QMutexLocker locker(&m_lock);
    m_toSend += bytes;
}

QByteArray CLoopbackTcpDevice::Received()
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

bool CLoopbackTcpDevice::WaitForConnection(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_connected && clock.elapsed() < milliseconds)
        QThread::msleep(2);
    return m_connected;
}

CUdpDevice::CUdpDevice(const QHostAddress& address, Reply reply, bool answerFromOtherPort)
    : m_reply(std::move(reply))
{
    std::atomic<bool> bound{false};
    m_thread.reset(QThread::create([this, address, answerFromOtherPort, &bound] {
        QUdpSocket socket;
        QUdpSocket otherSocket;
        socket.bind(address, 0);
        otherSocket.bind(address, 0);
        m_port = socket.localPort();
        bound = true;
        while (!m_stop) {
            if (!socket.waitForReadyRead(10))
                continue;
            while (socket.hasPendingDatagrams()) {
                // Sized to the pending datagram; qMax keeps a negative size from reaching the
                // constructor.
                QByteArray datagram(qMax<qint64>(socket.pendingDatagramSize(), 0), '\0');
                QHostAddress sender;
                quint16 senderPort = 0;
                const qint64 size = socket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
                // Cuts the buffer to the bytes actually read, with a failed read giving an empty
                // datagram.
                datagram.truncate(qMax<qint64>(size, 0));
                {
                    QMutexLocker locker(&m_lock);
                    m_received.append(datagram);
                    // Appended in step with m_received, so entry i of Senders() belongs to entry i
                    // of Received().
                    m_senders.append(sender);
                }
                // An empty reply means no answer is sent; otherwise it goes back to the sender's
                // address and port.
                const QByteArray answer = m_reply ? m_reply(datagram) : QByteArray();
                if (!answer.isEmpty())
                    (answerFromOtherPort ? otherSocket : socket).writeDatagram(answer, sender, senderPort);
            }
        }
    }));
    m_thread->start();
    while (!bound)
        QThread::msleep(1);
}

CUdpDevice::~CUdpDevice()
{
    m_stop = true;
    m_thread->wait(2000);
}

QList<QByteArray> CUdpDevice::Received()
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

QList<QHostAddress> CUdpDevice::Senders()
{
    QMutexLocker locker(&m_lock);
    return m_senders;
}

} // namespace lulib::test
