/*
 * Wraps a controller's physical output handle. Voltage and current outputs are counted separately,
 * and each is addressed by an index that is passed straight through. Output parameters come back
 * as range value wrappers; measurements and optimal values come back as plain doubles read fresh
 * on each call.
 */
#pragma once

#include "IRangeValueInterface.h"

namespace lulib {

// A controller's voltage and current outputs.
class ILuPhysOutputInterface
{
public:
    int GetVoltageOutputsCount() const { return lulib_ILuPhysOutput_GetVoltageOutputsCount(Raw()); }
    IRangeValueValue GetVoltageOutputParams(int index) const
    {
        // Built from whatever range handle the library returns for this index, with no bound check
        // here.
        return IRangeValueValue(lulib_ILuPhysOutput_GetVoltageOutputParams(Raw(), index));
    }
    void SetVoltageOutputAutosense(int index, bool autosense) const
    {
        // The flag is forwarded unchanged; the matching getter reads it back from the library
        // rather than from any copy here.
        lulib_ILuPhysOutput_SetVoltageOutputAutosense(Raw(), index, autosense);
    }
    bool GetVoltageOutputAutosense(int index) const { return lulib_ILuPhysOutput_GetVoltageOutputAutosense(Raw(), index); }
    double GetVoltageOutputOptimal(int index) const { return lulib_ILuPhysOutput_GetVoltageOutputOptimal(Raw(), index); }
    double GetVoltageOutputMeasure(int index) const { return lulib_ILuPhysOutput_GetVoltageOutputMeasure(Raw(), index); }
    int GetCurrentOutputsCount() const { return lulib_ILuPhysOutput_GetCurrentOutputsCount(Raw()); }
    IRangeValueValue GetCurrentOutputParams(int index) const
    {
        return IRangeValueValue(lulib_ILuPhysOutput_GetCurrentOutputParams(Raw(), index));
    }
    double GetLoadCurrentMeasure(int index) const { return lulib_ILuPhysOutput_GetLoadCurrentMeasure(Raw(), index); }
    double GetLoadVoltageMeasure(int index) const { return lulib_ILuPhysOutput_GetLoadVoltageMeasure(Raw(), index); }
    int GetTriggerIndex(int channel) const { return lulib_ILuPhysOutput_GetTriggerIndex(Raw(), channel); }
    // Maps a channel to a trigger index, both ints forwarded without validation.
    void SetTriggerIndex(int channel, int triggerIndex) const
    {
        lulib_ILuPhysOutput_SetTriggerIndex(Raw(), channel, triggerIndex);
    }
    bool GetCircuitIndex(int channel, int* lightheadIndex, int* circuitIndex) const
    {
        // Answers through the two out pointers, which the library fills; the bool is the library's
        // own result.
        return lulib_ILuPhysOutput_GetCircuitIndex(Raw(), channel, lightheadIndex, circuitIndex);
    }

protected:
    ::ILuPhysOutput* Raw() const { return static_cast<::ILuPhysOutput*>(m_handle); }
    void* m_handle = nullptr;
};

using ILuPhysOutputValue = TInterfaceBase<ILuPhysOutputInterface, void*>;

} // namespace lulib
