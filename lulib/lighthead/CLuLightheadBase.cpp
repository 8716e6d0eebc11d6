/*
 * Implements the lighthead's identity getters and its two circuit lists. A circuit sits in
 * m_circuits while in use and moves to m_spareCircuits on Clear. Both lists are deleted only in
 * the destructor, so a circuit pointer handed out stays valid for the lighthead's lifetime.
 * Subclasses refill with TakeSpareCircuit and AppendCircuit, and hand back unused spares with
 * KeepSpareCircuit.
 */
#include "CLuLightheadBase.h"

namespace lulib {

CLuLightheadBase::CLuLightheadBase()
{
    // Clear sets every field, because the constructor has no initializer list; both lists are
    // still empty here, so it moves nothing.
    Clear();
}

CLuLightheadBase::~CLuLightheadBase()
{
    // This is the only place circuits are destroyed; spares are owned just as much as the circuits
    // in use.
    qDeleteAll(m_circuits);
    qDeleteAll(m_spareCircuits);
}

QString CLuLightheadBase::GetVendor()
{
    return m_vendor;
}

QString CLuLightheadBase::GetModel()
{
    return m_model;
}

QString CLuLightheadBase::GetSerialNumber()
{
    return m_serialNumber;
}

quint32 CLuLightheadBase::GetSignatureIndex()
{
    return m_signatureIndex;
}

QString CLuLightheadBase::GetSignatureIdString()
{
    return m_signatureIdString;
}

bool CLuLightheadBase::IsTemperatureSupported()
{
    return m_temperatureSupported;
}

double CLuLightheadBase::GetTemperature()
{
    return m_temperature;
}

int CLuLightheadBase::GetCircuitCount()
{
    return static_cast<int>(m_circuits.size());
}

const ILuLightheadCircuit* CLuLightheadBase::GetCircuit(int index) const
{
    // Any index outside the list, negative included, gives null rather than failing.
    if (index < 0 || index >= m_circuits.size())
        return nullptr;
    return m_circuits.at(index);
}

ILuLightheadCircuit* CLuLightheadBase::GetCircuit(int index)
{
    if (index < 0 || index >= m_circuits.size())
        return nullptr;
    return m_circuits.at(index);
}

void CLuLightheadBase::Clear()
{
    m_signatureIndex = 0;
    m_signatureIdString.clear();
    m_vendor.clear();
    m_model.clear();
    m_serialNumber.clear();
    m_temperatureSupported = false;
    m_temperature = 0.0;
    // In front, so that a refill gives each position its earlier circuit.
    m_spareCircuits = m_circuits + m_spareCircuits;
    m_circuits.clear();
}

void CLuLightheadBase::AppendCircuit(ILuLightheadCircuit* circuit)
{
    if (circuit)
        m_circuits.append(circuit);
}

ILuLightheadCircuit* CLuLightheadBase::TakeSpareCircuit()
{
    // The emptiness check is needed because takeFirst must not be called on an empty list.
    return m_spareCircuits.isEmpty() ? nullptr : m_spareCircuits.takeFirst();
}

void CLuLightheadBase::KeepSpareCircuit(ILuLightheadCircuit* circuit)
{
    if (circuit)
        m_spareCircuits.append(circuit);
}

} // namespace lulib
