/*
 * Declares an attached lighthead as a purely abstract interface: identity strings, a signature
 * index and its id text, a temperature with a support query, and circuits reached by count and
 * index, with a const overload for read-only holders.
 */
#pragma once

#include "ILuLightheadCircuit.h"

#include <QString>

namespace lulib {

// A lighthead attached to a controller, with its LED circuits.
class ILuLighthead : public IVirtual
{
public:
    virtual QString GetVendor() = 0;
    virtual QString GetModel() = 0;
    virtual QString GetSerialNumber() = 0;
    virtual quint32 GetSignatureIndex() = 0;
    virtual QString GetSignatureIdString() = 0;
    virtual bool IsTemperatureSupported() = 0;
    virtual double GetTemperature() = 0;
    virtual int GetCircuitCount() = 0;
    virtual const ILuLightheadCircuit* GetCircuit(int index) const = 0;
    virtual ILuLightheadCircuit* GetCircuit(int index) = 0;
};

} // namespace lulib
