/*
 * Implements the API object's controller listing and the free functions for the library's global
 * setup, teardown and API object, each a direct C call.
 */
#include "ILuLibAPIInterface.h"

namespace lulib {

std::vector<ILuController> ILuLibAPIInterface::GetAllControllers() const
{
    ::ILuController** handles = nullptr;
    unsigned int count = 0;
    lulib_ILuLibAPI_GetAllControllers(Raw(), &handles, &count);
    std::vector<ILuController> controllers;
    // A null array gives an empty list whatever count holds.
    if (!handles)
        return controllers;
    controllers.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        controllers.emplace_back(handles[i]);
    return controllers;
}

void InitLuLibAPI()
{
    lulib_InitLuLibAPI();
}

void ExitLuLibAPI()
{
    lulib_ExitLuLibAPI();
}

ILuLibAPIValue GetLuLibAPI()
{
    return ILuLibAPIValue(lulib_GetLuLibAPI());
}

} // namespace lulib
