#pragma once

#include "CLightheadLEDData.h"
#include "controller/CRangeValue.h"
#include "interfaces/ILuLightheadCircuit.h"

namespace lulib {

// One LED circuit: its own copy of the LED data and the limits derived from it
// at construction (ranges of pulse and DC current, voltage, on and off time),
// the U-I characteristic and a thermal model of the LEDs.
class CLightheadLEDCircuit : public ILuLightheadCircuit, public CLightheadLEDData
{
public:
    explicit CLightheadLEDCircuit(const CLightheadLEDData& data);

    QString GetDescription() override;
    QList<int> GetJoinedChannels() override;
    IRangeValue* GetPulseCurrentRange() override;
    IRangeValue* GetDCCurrentRange() override;
    IRangeValue* GetVoltageRange() override;
    IRangeValue* GetOnTimeRange() override;
    IRangeValue* GetOffTimeRange() override;
    double CalcMaxPulseCurrent(double onTime, double offTime) override;
    double CalcMaxOnTime(double current, double offTime) override;
    double CalcMinOffTime(double current, double onTime) override;
    double CalcVoltage(double current) override;
    double CalcCurrent(double voltage) override;

private:
    // Power of one LED at LED current i, and the LED current at power P.
    double LedPower(double current) const;
    double LedCurrent(double power) const;

    QList<int> m_joinedChannels;
    CRangeValue m_pulseCurrentRange;
    CRangeValue m_dcCurrentRange;
    CRangeValue m_voltageRange;
    CRangeValue m_onTimeRange;
    CRangeValue m_offTimeRange;
};

} // namespace lulib
