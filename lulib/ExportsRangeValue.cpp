// Exported functions of IRangeValue.

#include "LuLibSDK.h"
#include "interfaces/IRangeValue.h"

extern "C" {

// IRangeValue handles come from the controller, circuit, output and timing getters; each wrapper
// forwards to the object and needs range to be non-null.
double lulib_IRangeValue_GetMin(IRangeValue* range)
{
    return range->GetMin();
}

double lulib_IRangeValue_GetMax(IRangeValue* range)
{
    return range->GetMax();
}

double lulib_IRangeValue_GetValue(IRangeValue* range)
{
    return range->GetValue();
}

void lulib_IRangeValue_SetValue(IRangeValue* range, double value)
{
    range->SetValue(value);
}

double lulib_IRangeValue_LimitRange(IRangeValue* range, double value)
{
    return range->LimitRange(value);
}

} // extern "C"
