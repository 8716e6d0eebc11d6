#pragma once

#include "interfaces/ILuLighthead.h"

#include <QList>
#include <QString>

namespace lulib {

// Identity texts and LED circuits of a lighthead; owns its circuits.
class CLuLightheadBase : public ILuLighthead
{
public:
    CLuLightheadBase();
    ~CLuLightheadBase() override;

    CLuLightheadBase(const CLuLightheadBase&) = delete;
    CLuLightheadBase& operator=(const CLuLightheadBase&) = delete;

    QString GetVendor() override;
    QString GetModel() override;
    QString GetSerialNumber() override;
    quint32 GetSignatureIndex() override;
    QString GetSignatureIdString() override;
    bool IsTemperatureSupported() override;
    double GetTemperature() override;
    int GetCircuitCount() override;
    const ILuLightheadCircuit* GetCircuit(int index) const override;
    ILuLightheadCircuit* GetCircuit(int index) override;

    // Back to the empty state; destroys every circuit.
    void Clear();
    // Takes ownership; null is ignored.
    void AppendCircuit(ILuLightheadCircuit* circuit);

protected:
    quint32 m_signatureIndex;
    QString m_signatureIdString;
    QString m_vendor;
    QString m_model;
    QString m_serialNumber;
    bool m_temperatureSupported;
    double m_temperature;
    QList<ILuLightheadCircuit*> m_circuits;
};

} // namespace lulib
