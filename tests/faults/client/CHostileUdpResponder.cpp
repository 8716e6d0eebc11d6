#include "CHostileUdpResponder.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace lulib::test {

namespace {

constexpr int kBindWaitMs = 3000;
constexpr int kPollMs = 50;

} // namespace

CHostileUdpResponder::CHostileUdpResponder(const QHostAddress& address, quint16 port, Answer answer)
    : m_address(address)
    , m_port(port)
    , m_answer(std::move(answer))
{
}

CHostileUdpResponder::~CHostileUdpResponder()
{
    Stop();
}

bool CHostileUdpResponder::Start()
{
    if (m_thread)
        return false;
    m_thread = QThread::create([this]() { Run(); });
    m_thread->start();
    QElapsedTimer clock;
    clock.start();
    while (m_bound == 0 && clock.elapsed() < kBindWaitMs)
        QThread::msleep(5);
    return m_bound == 1;
}

void CHostileUdpResponder::Stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void CHostileUdpResponder::Run()
{
    QUdpSocket socket;
    const bool bound =
        socket.bind(m_address, m_port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    m_bound = bound ? 1 : -1;
    // Polled in short steps, so Stop is heard within one of them.
    while (bound && !m_stop) {
        if (!socket.waitForReadyRead(kPollMs))
            continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            m_requests.Append(datagram.data());
            for (const QByteArray& answer : m_answer(datagram.data()))
                socket.writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }
}

} // namespace lulib::test
