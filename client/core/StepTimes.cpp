/*
 * Records each step's milliseconds as the nanoseconds since the previous EndStep, or since Start
 * for the first step.
 */
#include "StepTimes.h"

namespace lulib {

void CStepTimes::Start()
{
    m_steps.clear();
    m_clock.start();
    m_stepStartNs = 0;
}

void CStepTimes::EndStep(const char* name)
{
    const qint64 now = m_clock.nsecsElapsed();
    m_steps.push_back({name, double(now - m_stepStartNs) / 1e6});
    m_stepStartNs = now;
}

} // namespace lulib
