/*
 * Runs a thread that sends one fixed chunk to every client of a simulated controller again and
 * again, counting the bytes, until Stop or its time limit. Start and Stop pair up, and the
 * destructor stops the thread. Also builds chunks of device-message lines.
 */
#include "CLineStreamer.h"

#include "CNetworkControllerSim.h"

#include <QElapsedTimer>

#include <chrono>

namespace lulib::faults {

CLineStreamer::CLineStreamer(sim::CNetworkControllerSim& device, QByteArray chunk, int intervalMs, int maxDurationMs)
    : m_device(device)
    , m_chunk(std::move(chunk))
    , m_intervalMs(intervalMs)
    , m_maxDurationMs(maxDurationMs)
{
}

CLineStreamer::~CLineStreamer()
{
    Stop();
}

void CLineStreamer::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread(&CLineStreamer::Loop, this);
}

void CLineStreamer::Stop()
{
    m_stop = true;
    // Joining before returning keeps Loop from touching this object after it is destroyed.
    if (m_thread.joinable())
        m_thread.join();
}

void CLineStreamer::Loop()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && clock.elapsed() < m_maxDurationMs) {
        m_device.SendToClients(m_chunk);
        m_bytesSent += m_chunk.size();
        // An interval of zero or less sends the chunks back to back.
        if (m_intervalMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_intervalMs));
    }
}

QByteArray DeviceMessageLines(int count)
{
    // Code 9 has no text of its own ("Empty message."): an information event.
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "XL#0#9#0#0\r";
    return lines;
}

} // namespace lulib::faults
