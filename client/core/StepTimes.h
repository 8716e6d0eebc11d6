#pragma once

#include <QElapsedTimer>

#include <string>
#include <vector>

namespace lulib {

// The named steps of one piece of work (the window's start, a search), each
// timed on the monotonic clock from the end of the step before it, so that
// a slow run shows where its time went.
class CStepTimes
{
public:
    struct Step
    {
        std::string name;
        double ms = 0.0;
    };

    // Forgets the steps of an earlier run and starts the first step.
    void Start();
    // Ends the running step under this name and starts the next one.
    void EndStep(const char* name);
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    QElapsedTimer m_clock;
    qint64 m_stepStartNs = 0;
    std::vector<Step> m_steps;
};

} // namespace lulib
