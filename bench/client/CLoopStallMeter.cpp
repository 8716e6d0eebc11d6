/*
 * Records the longest gap between ticks of a 1 ms precise timer, between Start and Stop, in
 * milliseconds.
 */
#include "CLoopStallMeter.h"

#include <algorithm>

namespace lulib::bench {

CLoopStallMeter::CLoopStallMeter()
{
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CLoopStallMeter::OnTick);
}

void CLoopStallMeter::Start()
{
    m_longestGapNs = 0;
    m_clock.start();
    m_lastTickNs = 0;
    m_timer.start();
}

double CLoopStallMeter::Stop()
{
    m_timer.stop();
    // A stall still going on when measuring ends counts as well.
    m_longestGapNs = std::max(m_longestGapNs, m_clock.nsecsElapsed() - m_lastTickNs);
    return double(m_longestGapNs) / 1e6;
}

void CLoopStallMeter::OnTick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Ticks at 1, 2 and 9 ms after Start give a longest gap of 7 ms, counted from zero at Start.
    m_longestGapNs = std::max(m_longestGapNs, now - m_lastTickNs);
    m_lastTickNs = now;
}

} // namespace lulib::bench
