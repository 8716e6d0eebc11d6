#pragma once

#include "CDeferredAction.h"
#include "CSerialLuxDeviceSim.h"
#include "FaultAnswers.h"

#include <atomic>
#include <memory>

namespace lulib::faults {

// A serial-family controller (LU1, LU6) that misbehaves on request: per
// request ("*" for the one-byte programming-mode request, else a line such
// as "GA", "PC" or "D#") it falls silent, hangs the line up (the device
// goes away), answers half, answers noise or megabytes, or answers too late.
class CFaultySerialLuxSim : public sim::CSerialLuxDeviceSim
{
public:
    explicit CFaultySerialLuxSim(const QByteArray& model);
    ~CFaultySerialLuxSim() override;

    void SetFault(const QByteArray& request, DeviceFault fault, int skip = 0) { m_faults.Set(request, fault, skip); }
    void ClearFaults() { m_faults.Clear(); }

protected:
    QByteArray AnswerByteCommand(char byte) override;
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    QByteArray Misbehave(const QByteArray& request, const QByteArray& normal);

    CFaultTable m_faults;
    std::unique_ptr<CDeferredAction> m_hangUp;
    // From a hang-up's request on the device has gone: it takes no command
    // and answers nothing, even before its line is closed a moment later.
    std::atomic<bool> m_hungUp{false};
};

} // namespace lulib::faults
