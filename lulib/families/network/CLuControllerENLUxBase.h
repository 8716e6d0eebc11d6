#pragma once

#include "CLuControllerNetworkFamily.h"

namespace lulib {

// Ethernet family: reads its lighthead by itself and reports its analog
// lighthead identification.
class CLuControllerENLUxBase : public CLuControllerNetworkFamily
{
public:
    CLuControllerENLUxBase(CLuLibAPI* api, IConnection* connection);

    bool ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime) override;
};

} // namespace lulib
