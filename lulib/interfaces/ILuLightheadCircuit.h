/*
 * Declares one LED circuit as a purely abstract interface: a description, the channel numbers it
 * joins, five range objects, and calculations that relate current, voltage, on time and off time.
 */
#pragma once

#include "IRangeValue.h"

#include <QList>
#include <QString>

namespace lulib {

// One LED circuit of a lighthead with its limits and thermal calculations.
class ILuLightheadCircuit : public IVirtual
{
public:
    virtual QString GetDescription() = 0;
    virtual QList<int> GetJoinedChannels() = 0;
    // Every range getter returns a non-const pointer and has no const overload, unlike the circuit
    // getters of ILuLighthead.
    virtual IRangeValue* GetPulseCurrentRange() = 0;
    virtual IRangeValue* GetDCCurrentRange() = 0;
    virtual IRangeValue* GetVoltageRange() = 0;
    virtual IRangeValue* GetOnTimeRange() = 0;
    virtual IRangeValue* GetOffTimeRange() = 0;
    virtual double CalcMaxPulseCurrent(double onTime, double offTime) = 0;
    virtual double CalcMaxOnTime(double current, double offTime) = 0;
    virtual double CalcMinOffTime(double current, double onTime) = 0;
    virtual double CalcVoltage(double current) = 0;
    virtual double CalcCurrent(double voltage) = 0;
};

} // namespace lulib
