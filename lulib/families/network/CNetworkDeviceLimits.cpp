/*
 * Clamps every current and voltage parameter of a controller to the device's limits. The current
 * ceiling depends on the controller's running mode, and the voltage range is fixed at
 * construction. Currents below zero are raised to 0.
 */
#include "CNetworkDeviceLimits.h"

#include "interfaces/ILuController.h"

namespace lulib {

CNetworkDeviceLimits::CNetworkDeviceLimits(double maxCurrent, double continuousCurrent,
                                           double minVoltage, double maxVoltage)
    : m_maxCurrent(maxCurrent)
    , m_continuousCurrent(continuousCurrent)
    , m_minVoltage(minVoltage)
    , m_maxVoltage(maxVoltage)
{
}

void CNetworkDeviceLimits::Apply(ILuController& controller) const
{
    // Modes not listed, such as continuous, keep the continuous limit: with a continuous limit of
    // 2.0, a set current of 3.5 becomes 2.0.
    double limit = m_continuousCurrent;
    switch (controller.GetRunningMode()) {
    case RUNNING_MODE_OFF:
    case RUNNING_MODE_EXTERNAL_TRIGGER:
    case RUNNING_MODE_SOFTWARE_TRIGGER:
    case RUNNING_MODE_INTERNAL_TRIGGER:
        limit = m_maxCurrent;
        break;
    default:
        break;
    }

    ILuPhysOutput* outputs = controller.GetPhysOutput();
    for (int i = 0; i < outputs->GetCurrentOutputsCount(); ++i) {
        IRangeValue* current = outputs->GetCurrentOutputParams(i);
        // Outputs with no parameter object are skipped, here and in the voltage loop below.
        if (!current)
            continue;
        const double value = current->GetValue();
        if (value < 0.0)
            current->SetValue(0.0);
        else if (value > limit)
            current->SetValue(limit);
    }
    for (int i = 0; i < outputs->GetVoltageOutputsCount(); ++i) {
        IRangeValue* voltage = outputs->GetVoltageOutputParams(i);
        if (!voltage)
            continue;
        const double value = voltage->GetValue();
        // A voltage below the minimum is raised to it and one above the maximum is lowered to it;
        // values in between are left untouched.
        if (value < m_minVoltage)
            voltage->SetValue(m_minVoltage);
        else if (value > m_maxVoltage)
            voltage->SetValue(m_maxVoltage);
    }
}

} // namespace lulib
