#include "CSerialNetworkProtocolSim.h"

namespace lulib::sim {

CSerialNetworkProtocolSim::CSerialNetworkProtocolSim(const NetworkDeviceIdentity& identity, const Options& options)
    : CSerialNetworkDeviceSim(identity, options)
    , m_protocol(identity)
{
}

CSerialNetworkProtocolSim::~CSerialNetworkProtocolSim()
{
    // The device thread answers through m_protocol until it has stopped.
    Stop();
}

QByteArray CSerialNetworkProtocolSim::AnswerLine(const QByteArray& line)
{
    const QByteArray answer = CSerialNetworkDeviceSim::AnswerLine(line);
    return answer.isEmpty() ? m_protocol.AnswerLine(line) : answer;
}

} // namespace lulib::sim
