/*
 * Shared Ethernet base: reports its lighthead as auto-detectable and its analog ID as valid, and
 * sends the set-address command as a broadcast.
 */
#include "CLuControllerENLUxBase.h"

namespace lulib {

CLuControllerENLUxBase::CLuControllerENLUxBase(CLuLibAPI* api, IConnection* connection)
    : CLuControllerNetworkFamily(api, connection, true)
{
    m_analogIdReported = true;
}

bool CLuControllerENLUxBase::ChangeDeviceConnectionParams(const QElapsedTimer* startTime, double maxWaitTime)
{
    return SendSetAddressCommand(false, startTime, maxWaitTime);
}

} // namespace lulib
