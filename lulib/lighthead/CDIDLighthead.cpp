/*
 * Fills a lighthead from a decoded description: texts are converted as Latin-1, and circuit
 * objects are taken from the spares before new ones are allocated.
 */
#include "CDIDLighthead.h"

#include "CDIDLightheadFormat.h"
#include "CLightheadLEDCircuit.h"

namespace lulib {

bool CDIDLighthead::SetFromFormat(quint32 signatureIndex, const CDIDLightheadFormat& format)
{
    Clear();
    m_signatureIndex = signatureIndex;
    m_vendor = QString::fromLatin1(format.m_vendor);
    m_model = QString::fromLatin1(format.m_model);
    m_serialNumber = QString::fromLatin1(format.m_serialNumber);
    m_signatureIdString = format.m_signatureIdString;
    for (const CLightheadLEDData& record : format.m_circuits) {
        ILuLightheadCircuit* spare = TakeSpareCircuit();
        // A spare of another circuit type goes back to the spares and a new LED circuit is made,
        // so only LED circuits are appended.
        CLightheadLEDCircuit* circuit = dynamic_cast<CLightheadLEDCircuit*>(spare);
        if (circuit) {
            *circuit = CLightheadLEDCircuit(record);
        } else {
            KeepSpareCircuit(spare);
            circuit = new CLightheadLEDCircuit(record);
        }
        AppendCircuit(circuit);
    }
    return true;
}

} // namespace lulib
