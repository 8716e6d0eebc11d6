#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace lulib::bench {

// A 1 ms timer on the GUI thread: the largest gap between two of its
// timeouts is the longest time the event loop did not run.
class CLoopStallMeter : public QObject
{
    Q_OBJECT

public:
    CLoopStallMeter();

    void Start();
    // Stops and returns the longest gap, milliseconds.
    double Stop();

private slots:
    void OnTick();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_longestGapNs = 0;
};

} // namespace lulib::bench
