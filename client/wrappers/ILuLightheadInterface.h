/*
 * Wraps one lighthead handle, copying its vendor, model, serial number and signature id texts, and
 * hands out circuit wrappers by index.
 */
#pragma once

#include "ILuLightheadCircuitInterface.h"

namespace lulib {

// A lighthead attached to a controller.
class ILuLightheadInterface
{
public:
    std::string GetVendor() const { return CopyLibraryText(lulib_ILuLighthead_GetVendor(Raw())); }
    std::string GetModel() const { return CopyLibraryText(lulib_ILuLighthead_GetModel(Raw())); }
    std::string GetSerialNumber() const { return CopyLibraryText(lulib_ILuLighthead_GetSerialNumber(Raw())); }
    std::string GetSignatureIdString() const
    {
        return CopyLibraryText(lulib_ILuLighthead_GetSignatureIdString(Raw()));
    }
    ILuLightheadCircuitValue GetCircuit(int index) const
    {
        // index goes to the library unchecked, and the returned circuit handle is wrapped as is,
        // null included.
        return ILuLightheadCircuitValue(lulib_ILuLighthead_GetCircuit(Raw(), index));
    }

protected:
    ::ILuLighthead* Raw() const { return static_cast<::ILuLighthead*>(m_handle); }
    void* m_handle = nullptr;
};

using ILuLightheadValue = TInterfaceBase<ILuLightheadInterface, void*>;

} // namespace lulib
