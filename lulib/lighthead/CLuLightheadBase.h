#pragma once

#include "interfaces/ILuLighthead.h"

#include <QList>
#include <QString>

namespace lulib {

// Identity texts and LED circuits of a lighthead; owns its circuits.
// A host may hold a circuit handle until the library exits, so a circuit is
// never destroyed before its lighthead: Clear keeps the circuits it removes
// as spares, and a refill takes them up again (so memory does not grow).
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

    // Back to the empty state; the circuits become spares.
    void Clear();
    // Takes ownership; null is ignored.
    void AppendCircuit(ILuLightheadCircuit* circuit);

protected:
    // The first spare (from the lowest position it held), taken out of the spares; null when none.
    ILuLightheadCircuit* TakeSpareCircuit();
    // Gives a circuit back to the spares (one a refill could not use).
    void KeepSpareCircuit(ILuLightheadCircuit* circuit);

    quint32 m_signatureIndex;
    QString m_signatureIdString;
    QString m_vendor;
    QString m_model;
    QString m_serialNumber;
    bool m_temperatureSupported;
    double m_temperature;
    QList<ILuLightheadCircuit*> m_circuits;

private:
    QList<ILuLightheadCircuit*> m_spareCircuits;
};

} // namespace lulib
