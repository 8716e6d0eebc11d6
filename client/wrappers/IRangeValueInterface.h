/*
 * Wraps a library range value handle; min, max and value are read fresh on each call.
 */
#pragma once

#include "TInterfaceBase.h"

#include <LuLibSDK.h>

namespace lulib {

// A library value with its own range (IRangeValue).
class IRangeValueInterface
{
public:
    double GetMin() const { return lulib_IRangeValue_GetMin(Raw()); }
    double GetMax() const { return lulib_IRangeValue_GetMax(Raw()); }
    double GetValue() const { return lulib_IRangeValue_GetValue(Raw()); }
    // The value is forwarded as given, with no clamping to GetMin or GetMax here.
    void SetValue(double value) const { lulib_IRangeValue_SetValue(Raw(), value); }

protected:
    ::IRangeValue* Raw() const { return static_cast<::IRangeValue*>(m_handle); }
    void* m_handle = nullptr;
};

using IRangeValueValue = TInterfaceBase<IRangeValueInterface, void*>;

} // namespace lulib
