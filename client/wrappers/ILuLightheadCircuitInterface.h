/*
 * Wraps one lighthead circuit handle; its single call copies the circuit's description text. The
 * value type built on it is declared here too.
 */
#pragma once

#include "TInterfaceBase.h"

#include <LuLibSDK.h>

#include <string>

namespace lulib {

// One LED circuit of a lighthead.
class ILuLightheadCircuitInterface
{
public:
    std::string GetDescription() const { return CopyLibraryText(lulib_ILuLightheadCircuit_GetDescription(Raw())); }

protected:
    ::ILuLightheadCircuit* Raw() const { return static_cast<::ILuLightheadCircuit*>(m_handle); }
    void* m_handle = nullptr;
};

using ILuLightheadCircuitValue = TInterfaceBase<ILuLightheadCircuitInterface, void*>;

} // namespace lulib
