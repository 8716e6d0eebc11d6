// Exported functions of ILuPhysOutput.

#include "LuLibSDK.h"
#include "interfaces/ILuPhysOutput.h"

extern "C" {

// Each wrapper forwards to the ILuPhysOutput behind outputs, which in CLuControllerBase is the
// controller itself. Voltage and current outputs are counted separately, and CLuControllerBase
// sizes its output lists from the counts a search sets, treating a negative count as zero.
int lulib_ILuPhysOutput_GetVoltageOutputsCount(ILuPhysOutput* outputs)
{
    return outputs->GetVoltageOutputsCount();
}

IRangeValue* lulib_ILuPhysOutput_GetVoltageOutputParams(ILuPhysOutput* outputs, int index)
{
    return outputs->GetVoltageOutputParams(index);
}

void lulib_ILuPhysOutput_SetVoltageOutputAutosense(ILuPhysOutput* outputs, int index, bool autosense)
{
    outputs->SetVoltageOutputAutosense(index, autosense);
}

bool lulib_ILuPhysOutput_GetVoltageOutputAutosense(ILuPhysOutput* outputs, int index)
{
    return outputs->GetVoltageOutputAutosense(index);
}

double lulib_ILuPhysOutput_GetVoltageOutputOptimal(ILuPhysOutput* outputs, int index)
{
    return outputs->GetVoltageOutputOptimal(index);
}

double lulib_ILuPhysOutput_GetVoltageOutputMeasure(ILuPhysOutput* outputs, int index)
{
    return outputs->GetVoltageOutputMeasure(index);
}

int lulib_ILuPhysOutput_GetCurrentOutputsCount(ILuPhysOutput* outputs)
{
    return outputs->GetCurrentOutputsCount();
}

IRangeValue* lulib_ILuPhysOutput_GetCurrentOutputParams(ILuPhysOutput* outputs, int index)
{
    return outputs->GetCurrentOutputParams(index);
}

double lulib_ILuPhysOutput_GetLoadCurrentMeasure(ILuPhysOutput* outputs, int index)
{
    return outputs->GetLoadCurrentMeasure(index);
}

double lulib_ILuPhysOutput_GetLoadVoltageMeasure(ILuPhysOutput* outputs, int index)
{
    return outputs->GetLoadVoltageMeasure(index);
}

int lulib_ILuPhysOutput_GetTriggerIndex(ILuPhysOutput* outputs, int channel)
{
    return outputs->GetTriggerIndex(channel);
}

void lulib_ILuPhysOutput_SetTriggerIndex(ILuPhysOutput* outputs, int channel, int triggerIndex)
{
    outputs->SetTriggerIndex(channel, triggerIndex);
}

// The lighthead and circuit indices come back through the two int pointers, which this wrapper
// passes on unchecked together with the bool result, so both must point to writable ints.
bool lulib_ILuPhysOutput_GetCircuitIndex(ILuPhysOutput* outputs, int channel, int* lightheadIndex,
                                         int* circuitIndex)
{
    return outputs->GetCircuitIndex(channel, lightheadIndex, circuitIndex);
}

} // extern "C"
