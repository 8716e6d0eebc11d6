#include "CLuControllerHVLUxBase.h"

namespace lulib {

CLuControllerHVLUxBase::CLuControllerHVLUxBase(CLuLibAPI* api, IConnection* connection)
    : CLuControllerNetworkFamily(api, connection, false)
{
}

} // namespace lulib
