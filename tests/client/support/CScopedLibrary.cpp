/*
 * Brackets one test case's use of the library: the constructor calls InitLuLibAPI and keeps the
 * API value, and the destructor calls ExitLuLibAPI.
 */
#include "CScopedLibrary.h"

namespace lulib::test {

CScopedLibrary::CScopedLibrary()
{
    InitLuLibAPI();
    api = GetLuLibAPI();
}

CScopedLibrary::~CScopedLibrary()
{
    ExitLuLibAPI();
}

ILuController CScopedLibrary::Find(unsigned int connectionTypes, const QString& connection) const
{
    api.FindControllers(int(connectionTypes), "LU1,LU6,ENLUX,HVLUX,ENLU4");
    // The first controller whose first connection parameter equals the string wins; if none
    // matches, an empty ILuController is returned.
    for (const ILuController& controller : api.GetAllControllers()) {
        if (controller.GetConnectionParam(0) == connection.toStdString())
            return controller;
    }
    return ILuController();
}

void CScopedLibrary::SetOperationTimeout(double seconds) const
{
    lulib_ILuLibAPI_SetOperationTimeout(static_cast<::ILuLibAPI*>(api.GetHandle()), seconds);
}

} // namespace lulib::test
