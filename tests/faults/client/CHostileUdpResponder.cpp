/*
 * Runs one hostile UDP port on its own thread: each datagram it receives is logged and then
 * answered from that port with what the test's answer function returns.
 */
#include "CHostileUdpResponder.h"

#include <QUdpSocket>

namespace lulib::test {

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
    return m_thread.Start([this](QObject* context) {
        auto* socket = new QUdpSocket(context);
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [this, socket]() {
            sim::AnswerDatagrams(*socket, [this](const QByteArray& request) {
                // The request is logged before the answer function is called, so Requests() shows
                // it even when the answer is empty.
                m_requests.Append(request);
                return m_answer(request);
            });
        });
        return sim::BindSharedPort(*socket, m_address, m_port);
    });
}

void CHostileUdpResponder::Stop()
{
    m_thread.Stop();
}

} // namespace lulib::test
