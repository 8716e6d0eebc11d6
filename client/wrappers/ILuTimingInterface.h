/*
 * Wraps a controller's timing handle. The trigger edge is one setting for the whole handle, while
 * mode, active state, times and event count are read or set per trigger input index, unchecked
 * here. Delay, on and off times come back as range value wrappers around the library's handles.
 */
#pragma once

#include "IRangeValueInterface.h"

#include <cstdint>

namespace lulib {

// A controller's trigger inputs.
class ILuTimingInterface
{
public:
    unsigned int GetTriggerEdge() const { return lulib_ILuTiming_GetTriggerEdge(Raw()); }
    void SetTriggerEdge(unsigned int edge) const { lulib_ILuTiming_SetTriggerEdge(Raw(), edge); }
    int GetTriggerInputCount() const { return lulib_ILuTiming_GetTriggerInputCount(Raw()); }
    unsigned int GetTriggerMode(int index) const { return lulib_ILuTiming_GetTriggerMode(Raw(), index); }
    void SetTriggerMode(int index, unsigned int mode) const { lulib_ILuTiming_SetTriggerMode(Raw(), index, mode); }
    bool IsTriggerActiveAvailable() const { return lulib_ILuTiming_IsTriggerActiveAvailable(Raw()); }
    unsigned int GetTriggerActive(int index) const { return lulib_ILuTiming_GetTriggerActive(Raw(), index); }
    void SetTriggerActive(int index, unsigned int active) const
    {
        lulib_ILuTiming_SetTriggerActive(Raw(), index, active);
    }
    IRangeValueValue GetTriggerDelayTime(int index) const
    {
        return IRangeValueValue(lulib_ILuTiming_GetTriggerDelayTime(Raw(), index));
    }
    IRangeValueValue GetTriggerOnTime(int index) const
    {
        return IRangeValueValue(lulib_ILuTiming_GetTriggerOnTime(Raw(), index));
    }
    IRangeValueValue GetTriggerOffTime(int index) const
    {
        return IRangeValueValue(lulib_ILuTiming_GetTriggerOffTime(Raw(), index));
    }
    // The display counts modulo 65536, as the device's own counter does.
    uint16_t GetTriggerEventCount(int index) const
    {
        // The remainder keeps the low 16 bits: a library count of 70000 shows as 70000 - 65536 =
        // 4464.
        return static_cast<uint16_t>(lulib_ILuTiming_GetTriggerEventCount(Raw(), index) % 65536u);
    }

protected:
    ::ILuTiming* Raw() const { return static_cast<::ILuTiming*>(m_handle); }
    void* m_handle = nullptr;
};

using ILuTimingValue = TInterfaceBase<ILuTimingInterface, void*>;

} // namespace lulib
