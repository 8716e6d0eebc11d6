/*
 * Runs a simulator's sockets on a QThread of its own through a context object moved there. Start
 * runs the set-up in that thread and waits for it, and Stop deletes the context's children there
 * before ending the thread. AnswerDatagrams replies to each datagram from the socket it came on.
 */
#include "CSimThread.h"

#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace lulib::sim {

CSimThread::~CSimThread()
{
    Stop();
}

bool CSimThread::Start(const SetUp& setUp)
{
    if (m_thread)
        return false;
    m_thread = new QThread();
    m_context = new QObject();
    m_context->moveToThread(m_thread);
    m_thread->start();
    bool ready = false;
    // BlockingQueuedConnection makes the caller wait until setUp has run in the thread, so setUp
    // and ready, taken by reference, still live while it runs.
    QMetaObject::invokeMethod(
        m_context, [this, &setUp, &ready]() { ready = setUp(m_context); }, Qt::BlockingQueuedConnection);
    if (!ready)
        Stop();
    return ready;
}

void CSimThread::Stop()
{
    if (!m_thread)
        return;
    // The sockets are deleted in the thread that owns them, and before its event loop quits.
    QMetaObject::invokeMethod(
        m_context, [this]() { qDeleteAll(m_context->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly)); },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    m_context = nullptr;
    delete m_thread;
    m_thread = nullptr;
}

bool BindSharedPort(QUdpSocket& socket, const QHostAddress& address, quint16 port)
{
    return socket.bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
}

int AnswerDatagrams(QUdpSocket& socket, const DatagramAnswer& answer)
{
    int sent = 0;
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        for (const QByteArray& reply : answer(datagram.data())) {
            if (socket.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort())) == reply.size())
                ++sent;
        }
    }
    return sent;
}

} // namespace lulib::sim
