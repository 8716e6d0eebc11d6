#pragma once

#include "CLuControllerNetworkFamily.h"

namespace lulib {

// High-power family: its lighthead is not read by itself and its analog
// lighthead identification is never shown.
class CLuControllerHVLUxBase : public CLuControllerNetworkFamily
{
public:
    CLuControllerHVLUxBase(CLuLibAPI* api, IConnection* connection);

    bool ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime) override;
};

} // namespace lulib
