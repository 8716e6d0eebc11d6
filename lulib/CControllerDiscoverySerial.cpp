#include "CControllerDiscovery.h"

// The serial branches of the search: candidate ports (opened at 9600 8N1),
// the probe "*\r", the drain after the probe phase and the identification
// ("T\r" / "RV\r"). Until the serial search is built no port is a candidate,
// so the phases see no serial record and send nothing on a serial line.

namespace lulib {

void CControllerDiscovery::OpenSerialCandidates()
{
}

bool CControllerDiscovery::WriteSerialProbes()
{
    // True when a probe was written to at least one candidate.
    return false;
}

void CControllerDiscovery::ReadSerialProbeAnswers()
{
}

void CControllerDiscovery::DrainSerialCandidates()
{
}

void CControllerDiscovery::IdentifySerialCandidates()
{
}

} // namespace lulib
