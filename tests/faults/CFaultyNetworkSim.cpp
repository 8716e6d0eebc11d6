#include "CFaultyNetworkSim.h"

#include <QThread>

namespace lulib::faults {

namespace {
// A moment for a half answer to leave before the connection goes.
const int kDropDelayMs = 50;
}

const char* const CFaultyNetworkSim::RawRequest = "RAWPING";
const char* const CFaultyNetworkSim::RawAnswer = "RAWPONG;";

CFaultyNetworkSim::CFaultyNetworkSim(const sim::NetworkDeviceIdentity& identity,
                                     const sim::CNetworkControllerSim::Options& options)
    : CNetworkProtocolSim(identity, options)
    , m_drop(std::make_unique<CDeferredAction>([this] {
        DropConnections();
        m_dropping = false;
    }, kDropDelayMs))
{
    SetRawAnswer(RawRequest, RawAnswer);
}

CFaultyNetworkSim::~CFaultyNetworkSim()
{
    // The drop thread and the device thread (which calls AnswerLine) end
    // before this object does, the drop thread first.
    m_drop.reset();
    Stop();
}

QByteArray CFaultyNetworkSim::AnswerLine(const QByteArray& line)
{
    if (m_dropping)
        return QByteArray();
    const DeviceFault fault = m_faults.Take(line);
    const QByteArray normal = CNetworkProtocolSim::AnswerLine(line);
    if (fault == DeviceFault::Drop || fault == DeviceFault::HalfThenDrop) {
        m_dropping = true;
        m_drop->Request();
    }
    if (fault == DeviceFault::Late)
        QThread::msleep(kLateAnswerMs);   // holds up the device: later lines wait too
    return CFaultTable::Apply(fault, normal);
}

} // namespace lulib::faults
