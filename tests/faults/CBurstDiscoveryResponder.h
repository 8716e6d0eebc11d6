#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <thread>

namespace lulib::faults {

// Many controllers on one segment: every discovery request "Brivona#D" on
// UDP port 30311 is answered at once by a burst of distinct answers, one
// per simulated controller, sent back to the requesting socket as fast as
// the system takes them. Only inside a private network namespace.
class CBurstDiscoveryResponder
{
public:
    explicit CBurstDiscoveryResponder(int controllers);
    ~CBurstDiscoveryResponder();

    CBurstDiscoveryResponder(const CBurstDiscoveryResponder&) = delete;
    CBurstDiscoveryResponder& operator=(const CBurstDiscoveryResponder&) = delete;

    // Binds the discovery port; false when that fails.
    bool Start();
    void Stop();

    // The serial number of controller number index (twelve hex digits).
    static QByteArray SerialNumber(int index);
    int Bursts() const { return m_bursts; }

private:
    void Loop();

    QList<QByteArray> m_answers;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_bursts{0};
    std::thread m_thread;
};

} // namespace lulib::faults
