#include "CLuControllerENLUxBase.h"

namespace lulib {

CLuControllerENLUxBase::CLuControllerENLUxBase(CLuLibAPI* api, IConnection* connection)
    : CLuControllerNetworkFamily(api, connection, true)
{
}

} // namespace lulib
