#pragma once

#include "ILuControllerInterface.h"

#include <string>
#include <vector>

namespace lulib {

class ICallbackEvent;

// The library's API object.
class ILuLibAPIInterface
{
public:
    bool FindControllers(int connectionType, const std::string& controllerModels) const
    {
        return lulib_ILuLibAPI_FindControllers(Raw(), connectionType, controllerModels.c_str());
    }
    std::vector<ILuController> GetAllControllers() const;
    // Installs the client's one C callback for this API object and records
    // the receiver for it (CallbackRegistry.cpp).
    bool RegisterCallback(ICallbackEvent* handler) const;
    // Removes the C callback again and then the receiver's entry, so a later
    // API object at the same address never reaches a destroyed receiver.
    bool UnregisterCallback() const;
    std::string GetAPIVersion() const { return CopyLibraryText(lulib_ILuLibAPI_GetAPIVersion(Raw())); }

protected:
    ::ILuLibAPI* Raw() const { return static_cast<::ILuLibAPI*>(m_handle); }
    void* m_handle = nullptr;
};

using ILuLibAPIValue = TInterfaceBase<ILuLibAPIInterface, void*>;

void InitLuLibAPI();
void ExitLuLibAPI();
ILuLibAPIValue GetLuLibAPI();

} // namespace lulib
