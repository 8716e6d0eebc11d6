#include "CLuControllerHVLUxBase.h"

namespace lulib {

CLuControllerHVLUxBase::CLuControllerHVLUxBase(CLuLibAPI* api, IConnection* connection)
    : CLuControllerNetworkFamily(api, connection, false)
{
}

bool CLuControllerHVLUxBase::ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime)
{
    // A controller found on a serial line takes the command there.
    return SendSetAddressCommand(GetConnectionType() == CONNECTION_TYPE_SERIAL, startTime, maxWaitTime);
}

} // namespace lulib
