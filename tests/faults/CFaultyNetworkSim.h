#pragma once

#include "CDeferredAction.h"
#include "CNetworkProtocolSim.h"
#include "FaultAnswers.h"

#include <atomic>
#include <memory>

namespace lulib::faults {

// A network controller that speaks the whole line protocol promptly and
// misbehaves on request: per request line it can fall silent, drop the
// connection, answer half, answer noise, answer megabytes or answer too late.
class CFaultyNetworkSim : public sim::CNetworkProtocolSim
{
public:
    // A raw request line the device answers (with RawAnswer, ended by ';').
    static const char* const RawRequest;
    static const char* const RawAnswer;

    explicit CFaultyNetworkSim(const sim::NetworkDeviceIdentity& identity,
                               const sim::CNetworkControllerSim::Options& options = {});
    ~CFaultyNetworkSim() override;

    // See CFaultTable::Set; the request is a line without its CR.
    void SetFault(const QByteArray& request, DeviceFault fault, int skip = 0) { m_faults.Set(request, fault, skip); }
    void ClearFaults() { m_faults.Clear(); }

protected:
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    CFaultTable m_faults;
    std::unique_ptr<CDeferredAction> m_drop;
    // Between a drop's request and the drop: the device answers nothing.
    std::atomic<bool> m_dropping{false};
};

} // namespace lulib::faults
