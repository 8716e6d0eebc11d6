#include "CControllerDiscovery.h"

#include "CSerialProbe.h"

// The serial branches of the search: candidate ports (opened at 9600 8N1),
// the probe "*\r", the drain after the probe phase and the identification
// ("T\r" / "RV\r"), each a step of the serial probe on the search's records.

namespace lulib {

void CControllerDiscovery::OpenSerialCandidates()
{
    CSerialProbe(m_api, m_models).OpenCandidates(m_records);
}

bool CControllerDiscovery::WriteSerialProbes()
{
    // True when a probe was written to at least one candidate.
    return CSerialProbe(m_api, m_models).WriteProbes(m_records);
}

void CControllerDiscovery::ReadSerialProbeAnswers(double maxSeconds)
{
    CSerialProbe(m_api, m_models).ReadProbeAnswers(m_records, maxSeconds);
}

void CControllerDiscovery::DrainSerialCandidates()
{
    CSerialProbe(m_api, m_models).DrainCandidates(m_records);
}

void CControllerDiscovery::IdentifySerialCandidates()
{
    CSerialProbe(m_api, m_models).IdentifyCandidates(m_records);
}

} // namespace lulib
