// Exported functions of ILuTiming.

#include "LuLibSDK.h"
#include "interfaces/ILuTiming.h"

extern "C" {

// The trigger edge is a single value per timing object, while mode, active state, times and event
// count each take an input index. In CLuControllerBase the timing object is the controller itself,
// and a forgotten device has its edge reset to 0.
unsigned int lulib_ILuTiming_GetTriggerEdge(ILuTiming* timing)
{
    return timing->GetTriggerEdge();
}

void lulib_ILuTiming_SetTriggerEdge(ILuTiming* timing, unsigned int edge)
{
    timing->SetTriggerEdge(edge);
}

int lulib_ILuTiming_GetTriggerInputCount(ILuTiming* timing)
{
    return timing->GetTriggerInputCount();
}

unsigned int lulib_ILuTiming_GetTriggerMode(ILuTiming* timing, int index)
{
    return timing->GetTriggerMode(index);
}

void lulib_ILuTiming_SetTriggerMode(ILuTiming* timing, int index, unsigned int mode)
{
    timing->SetTriggerMode(index, mode);
}

bool lulib_ILuTiming_IsTriggerActiveAvailable(ILuTiming* timing)
{
    return timing->IsTriggerActiveAvailable();
}

// In CLuControllerBase the availability flag is a separate field; these wrappers forward without
// consulting it.
unsigned int lulib_ILuTiming_GetTriggerActive(ILuTiming* timing, int index)
{
    return timing->GetTriggerActive(index);
}

void lulib_ILuTiming_SetTriggerActive(ILuTiming* timing, int index, unsigned int active)
{
    timing->SetTriggerActive(index, active);
}

// The three times are IRangeValue objects, read and set through the lulib_IRangeValue functions.
IRangeValue* lulib_ILuTiming_GetTriggerDelayTime(ILuTiming* timing, int index)
{
    return timing->GetTriggerDelayTime(index);
}

IRangeValue* lulib_ILuTiming_GetTriggerOnTime(ILuTiming* timing, int index)
{
    return timing->GetTriggerOnTime(index);
}

IRangeValue* lulib_ILuTiming_GetTriggerOffTime(ILuTiming* timing, int index)
{
    return timing->GetTriggerOffTime(index);
}

unsigned int lulib_ILuTiming_GetTriggerEventCount(ILuTiming* timing, int index)
{
    return timing->GetTriggerEventCount(index);
}

} // extern "C"
