#pragma once

namespace lulib {

class ILuController;

// The device limits of an Ethernet or high-power controller, applied to its
// parameter set before the lighthead check: every current to the limit of
// the running mode (the pulse limit in the off and triggered modes, the
// continuous limit otherwise), every voltage into the device's range.
class CNetworkDeviceLimits
{
public:
    CNetworkDeviceLimits(double maxCurrent, double continuousCurrent, double minVoltage, double maxVoltage);

    void Apply(ILuController& controller) const;

private:
    double m_maxCurrent;
    double m_continuousCurrent;
    double m_minVoltage;
    double m_maxVoltage;
};

} // namespace lulib
