/*
 * Connects the serial bootloader protocol to a simulated line: state reads and line answers go to
 * CSerialBootloaderProtocol, and the line's current input speed decides which side answers, if
 * either does.
 */
#include "CSerialBootloaderSim.h"

namespace lulib::sim {

CSerialBootloaderSim::CSerialBootloaderSim(const QString& serialNumber, int programSize,
                                           const BootloaderSimFaults& faults, bool startInBootloader)
    : m_protocol(serialNumber, programSize, faults, startInBootloader)
{
}

CSerialBootloaderSim::~CSerialBootloaderSim()
{
    Stop();
}

BootloaderSimState CSerialBootloaderSim::State() const
{
    return m_protocol.State();
}

QByteArray CSerialBootloaderSim::AnswerLine(const QByteArray& line)
{
    return m_protocol.AnswerLine(line, LineState().inputSpeed);
}

} // namespace lulib::sim
