/*
 * Gives every trigger delay, on time and off time, and every current and voltage output, the same
 * range [low, high], so one call sets all the limits a test works against.
 */
#include "TestController.h"

namespace lulib::test {

void CTestController::SetRanges(double low, double high)
{
    for (TriggerInputData& input : m_triggerInputs) {
        input.delay.SetRange(low, high);
        input.onTime.SetRange(low, high);
        input.offTime.SetRange(low, high);
    }
    for (CurrentOutputData& output : m_currentOutputs)
        output.current.SetRange(low, high);
    for (VoltageOutputData& output : m_voltageOutputs)
        output.voltage.SetRange(low, high);
}

} // namespace lulib::test
