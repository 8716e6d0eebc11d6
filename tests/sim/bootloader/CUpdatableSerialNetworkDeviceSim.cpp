#include "CUpdatableSerialNetworkDeviceSim.h"

#include "SimFirmware.h"

namespace lulib::sim {

CUpdatableSerialNetworkDeviceSim::CUpdatableSerialNetworkDeviceSim(const NetworkDeviceIdentity& identity)
    // The image's length is not known beforehand: its short last record ends it.
    : CSerialNetworkProtocolSim(identity)
    , m_bootloader(identity.serialNumber, 0)
{
}

CUpdatableSerialNetworkDeviceSim::~CUpdatableSerialNetworkDeviceSim()
{
    // The device thread answers through m_bootloader until it has stopped.
    Stop();
}

QByteArray CUpdatableSerialNetworkDeviceSim::AnswerByteCommand(char byte)
{
    // The bootloader knows no one-byte commands: everything is a record.
    return m_bootloader.InBootloader() ? QByteArray() : CSerialNetworkProtocolSim::AnswerByteCommand(byte);
}

QByteArray CUpdatableSerialNetworkDeviceSim::AnswerLine(const QByteArray& line)
{
    const bool wasInBootloader = m_bootloader.InBootloader();
    const QByteArray answer = m_bootloader.AnswerLine(line, LineState().inputSpeed);
    if (!wasInBootloader)
        return answer.isEmpty() ? CSerialNetworkProtocolSim::AnswerLine(line) : answer;
    const BootloaderSimState state = m_bootloader.State();
    if (!state.inBootloader) {
        const QString version = SimProgramVersion(state.programMemory);
        if (!version.isEmpty())
            SetFirmwareVersion(version);
    }
    return answer;
}

} // namespace lulib::sim
