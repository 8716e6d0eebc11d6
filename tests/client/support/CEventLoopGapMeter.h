#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace lulib::test {

// A 1 ms timer's largest gap while it runs: the longest the event loop
// stood still, as a user at the window would feel it.
class CEventLoopGapMeter
{
public:
    CEventLoopGapMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, m_clock.elapsed() - m_lastTick);
            m_lastTick = m_clock.elapsed();
        });
        m_clock.start();
        m_ticker.start(1);
    }

    void Stop() { m_ticker.stop(); }
    qint64 LongestGapMs() const { return m_longestGap; }

private:
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    QTimer m_ticker;
};

} // namespace lulib::test
