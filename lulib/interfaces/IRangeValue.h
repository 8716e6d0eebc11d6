#pragma once

#include "IVirtual.h"

namespace lulib {

// A double with its own allowed range; setting a value clamps it.
class IRangeValue : public IVirtual
{
public:
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual double GetValue() = 0;
    virtual void SetValue(double value) = 0;
    virtual double LimitRange(double value) = 0;
};

} // namespace lulib
