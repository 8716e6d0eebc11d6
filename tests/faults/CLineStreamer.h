#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

namespace lulib::sim {
class CNetworkControllerSim;
}

namespace lulib::faults {

// A device that talks all the time: from its own thread it sends a chunk of
// complete lines to every connected client, again and again, until stopped
// or until its time is up (so a failing test cannot stream for ever).
class CLineStreamer
{
public:
    CLineStreamer(sim::CNetworkControllerSim& device, QByteArray chunk, int intervalMs, int maxDurationMs);
    // Stops the stream.
    ~CLineStreamer();

    CLineStreamer(const CLineStreamer&) = delete;
    CLineStreamer& operator=(const CLineStreamer&) = delete;

    void Start();
    void Stop();
    qint64 BytesSent() const { return m_bytesSent; }

private:
    void Loop();

    sim::CNetworkControllerSim& m_device;
    const QByteArray m_chunk;
    const int m_intervalMs;
    const int m_maxDurationMs;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytesSent{0};
    std::thread m_thread;
};

// count device messages "XL#" of an unknown code (0.1 ms of talk each at
// 10,000 lines a second).
QByteArray DeviceMessageLines(int count);

} // namespace lulib::faults
