#pragma once

#include <QtGlobal>

namespace lulib {

// Truncates toward zero. NaN, the infinities and values outside the 64-bit
// range have no integer form and give 0 (a plain cast would be undefined).
inline qint64 TruncateToInt64(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    return static_cast<qint64>(value);
}

} // namespace lulib
