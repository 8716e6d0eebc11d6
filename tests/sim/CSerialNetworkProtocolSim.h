#pragma once

#include "CNetworkProtocolSim.h"
#include "CSerialNetworkDeviceSim.h"

namespace lulib::sim {

// An Ethernet or high-power controller on its serial command line that,
// beside the probe, the identification and set-address of its base, speaks
// the whole command protocol of CNetworkProtocolSim: a host that found it
// over the serial line can connect and read or write it there too.
class CSerialNetworkProtocolSim : public CSerialNetworkDeviceSim
{
public:
    explicit CSerialNetworkProtocolSim(const NetworkDeviceIdentity& identity, const Options& options = Options());
    ~CSerialNetworkProtocolSim() override;

    NetworkDeviceState State() const { return m_protocol.State(); }
    void SetState(const NetworkDeviceState& state) { m_protocol.SetState(state); }

protected:
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    // The protocol's answers without sockets of its own: it is never started.
    class CLineProtocol : public CNetworkProtocolSim
    {
    public:
        using CNetworkProtocolSim::CNetworkProtocolSim;
        using CNetworkProtocolSim::AnswerLine;
    };

    CLineProtocol m_protocol;
};

} // namespace lulib::sim
