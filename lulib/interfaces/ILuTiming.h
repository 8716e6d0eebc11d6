/*
 * Interface for reading and setting a controller's trigger inputs: one edge setting with no index,
 * and per input, addressed by index, a mode, an active state, delay, on and off times as range
 * values, and an event count.
 */
#pragma once

#include "IRangeValue.h"

#include <QtGlobal>

namespace lulib {

// A controller's trigger inputs. Invalid indices never fail: getters return
// 0 or null, setters do nothing.
class ILuTiming : public IVirtual
{
public:
    virtual quint32 GetTriggerEdge() = 0;
    virtual void SetTriggerEdge(quint32 edge) = 0;
    virtual int GetTriggerInputCount() = 0;
    virtual quint32 GetTriggerMode(int index) = 0;
    virtual void SetTriggerMode(int index, quint32 mode) = 0;
    // Tells whether the controller offers the active state that GetTriggerActive and
    // SetTriggerActive reach.
    virtual bool IsTriggerActiveAvailable() = 0;
    virtual quint32 GetTriggerActive(int index) = 0;
    virtual void SetTriggerActive(int index, quint32 active) = 0;
    // Const overload for read-only callers; the non-const one returns a value that can be set.
    virtual const IRangeValue* GetTriggerDelayTime(int index) const = 0;
    virtual IRangeValue* GetTriggerDelayTime(int index) = 0;
    virtual const IRangeValue* GetTriggerOnTime(int index) const = 0;
    virtual IRangeValue* GetTriggerOnTime(int index) = 0;
    virtual const IRangeValue* GetTriggerOffTime(int index) const = 0;
    virtual IRangeValue* GetTriggerOffTime(int index) = 0;
    virtual quint32 GetTriggerEventCount(int index) = 0;
};

} // namespace lulib
