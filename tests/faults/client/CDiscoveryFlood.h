#pragma once

#include "CSimThread.h"

#include <QByteArray>
#include <QList>

#include <atomic>

namespace lulib::faults {

// Many controllers answering one search at once: a thread that answers the
// first discovery request it sees on UDP port 30311 with every answer given,
// back to back, from one socket. Only inside the private network namespace.
class CDiscoveryFlood
{
public:
    explicit CDiscoveryFlood(QList<QByteArray> answers);
    ~CDiscoveryFlood();

    CDiscoveryFlood(const CDiscoveryFlood&) = delete;
    CDiscoveryFlood& operator=(const CDiscoveryFlood&) = delete;

    // False when the port cannot be bound.
    bool Start();
    // Answers sent so far (the flood is sent once).
    int SentCount() const { return m_sent; }

    // How many of the answers a socket with the system's default receive
    // buffer holds when they arrive back to back and nobody reads: what a
    // search that reads later finds at least.
    static int HeldByDefaultBuffer(const QList<QByteArray>& answers);

private:
    QList<QByteArray> Answer(const QByteArray& request);

    const QList<QByteArray> m_answers;
    bool m_answered = false;   // sim thread only
    std::atomic<int> m_sent{0};
    sim::CSimThread m_thread;
};

} // namespace lulib::faults
