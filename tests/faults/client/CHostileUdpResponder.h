#pragma once

#include "CSimThread.h"
#include "ReceivedLog.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <functional>

namespace lulib::test {

// One UDP port of a hostile device, in a thread of its own: every datagram
// it hears is logged and answered, from that port, with whatever the test's
// answer function returns for it (nothing, noise, a flood). It shares the
// port with the simulators bound before it.
class CHostileUdpResponder
{
public:
    using Answer = std::function<QList<QByteArray>(const QByteArray& request)>;

    CHostileUdpResponder(const QHostAddress& address, quint16 port, Answer answer);
    ~CHostileUdpResponder();

    CHostileUdpResponder(const CHostileUdpResponder&) = delete;
    CHostileUdpResponder& operator=(const CHostileUdpResponder&) = delete;

    // False when the port cannot be bound.
    bool Start();
    void Stop();

    const sim::ReceivedLog& Requests() const { return m_requests; }

private:
    const QHostAddress m_address;
    const quint16 m_port;
    const Answer m_answer;
    sim::ReceivedLog m_requests;
    sim::CSimThread m_thread;
};

} // namespace lulib::test
