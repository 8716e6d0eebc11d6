#pragma once

#include "ILuLibAPIInterface.h"

namespace lulib::test {

// The library's own limit of each blocking call (its default).
inline constexpr double kDefaultOperationTimeoutSeconds = 10.0;

// Sets the operation timeout of the library the window runs: a step whose
// handshake meets a silent or dropped device tries until it is used up, so
// the tests shorten it for that step.
inline void SetOperationTimeout(double seconds)
{
    lulib_ILuLibAPI_SetOperationTimeout(static_cast<::ILuLibAPI*>(GetLuLibAPI().GetHandle()), seconds);
}

} // namespace lulib::test
