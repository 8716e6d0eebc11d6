/*
 * Declares a controller's outputs as a purely abstract interface. Voltage and current outputs each
 * have a count and indexed range objects with const overloads, plus per-index measurements;
 * voltage outputs add autosense and an optimal value.
 */
#pragma once

#include "IRangeValue.h"

namespace lulib {

// A controller's voltage outputs (supplies) and current outputs (channels).
class ILuPhysOutput : public IVirtual
{
public:
    virtual int GetVoltageOutputsCount() = 0;
    virtual const IRangeValue* GetVoltageOutputParams(int index) const = 0;
    virtual IRangeValue* GetVoltageOutputParams(int index) = 0;
    virtual void SetVoltageOutputAutosense(int index, bool autosense) = 0;
    virtual bool GetVoltageOutputAutosense(int index) = 0;
    virtual double GetVoltageOutputOptimal(int index) = 0;
    virtual double GetVoltageOutputMeasure(int index) = 0;
    virtual int GetCurrentOutputsCount() = 0;
    virtual const IRangeValue* GetCurrentOutputParams(int index) const = 0;
    virtual IRangeValue* GetCurrentOutputParams(int index) = 0;
    virtual double GetLoadCurrentMeasure(int index) = 0;
    virtual double GetLoadVoltageMeasure(int index) = 0;
    // Maps channels to trigger indices in both directions.
    virtual int GetTriggerIndex(int channel) = 0;
    virtual void SetTriggerIndex(int channel, int triggerIndex) = 0;
    // Reports through a bool and two out pointers which lighthead and circuit a channel drives.
    virtual bool GetCircuitIndex(int channel, int* lightheadIndex, int* circuitIndex) = 0;
};

} // namespace lulib
