#include "CUpdatableNetworkDeviceSim.h"

#include "SimFirmware.h"

namespace lulib::sim {

CUpdatableNetworkDeviceSim::CUpdatableNetworkDeviceSim(const NetworkDeviceIdentity& identity)
    : CNetworkProtocolSim(identity)
    , m_bootloader(identity.address, identity.serialNumber)
{
    // The controller's own socket on port 30311 hands the commands on, so a
    // discovery request sent to its address is still answered.
    m_bootloader.ReceiveApplicationCommandsElsewhere();
    m_bootloader.SetProgramStartHandler([this](const QByteArray& programMemory) {
        const QString version = SimProgramVersion(programMemory);
        if (!version.isEmpty())
            SetFirmwareVersion(version);
    });
}

CUpdatableNetworkDeviceSim::~CUpdatableNetworkDeviceSim()
{
    Stop();
}

void CUpdatableNetworkDeviceSim::SetReceiveTap(const ReceivedLog::Tap& tap)
{
    CNetworkProtocolSim::SetReceiveTap(tap);
    m_bootloader.SetReceiveTap(tap);
}

bool CUpdatableNetworkDeviceSim::Start()
{
    if (!CNetworkProtocolSim::Start())
        return false;
    if (m_bootloader.Start())
        return true;
    CNetworkProtocolSim::Stop();
    return false;
}

void CUpdatableNetworkDeviceSim::Stop()
{
    // Each thread calls into this object until it has stopped.
    m_bootloader.Stop();
    CNetworkProtocolSim::Stop();
}

QByteArray CUpdatableNetworkDeviceSim::AnswerDatagram(const QByteArray& datagram)
{
    return m_bootloader.AnswerApplicationCommand(datagram);
}

bool CUpdatableNetworkDeviceSim::MoveToAddress(const QHostAddress& address)
{
    return m_bootloader.MoveTo(address);
}

} // namespace lulib::sim
