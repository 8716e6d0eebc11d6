#pragma once

#include "CSerialBootloaderProtocol.h"
#include "CSerialDeviceSim.h"

namespace lulib::sim {

// A serial controller during a firmware update, on a pseudo-terminal of its
// own: its application commands and its bootloader (CSerialBootloaderProtocol).
class CSerialBootloaderSim : public CSerialDeviceSim
{
public:
    // programSize: see CSerialBootloaderProtocol.
    CSerialBootloaderSim(const QString& serialNumber, int programSize,
                         const BootloaderSimFaults& faults = BootloaderSimFaults(), bool startInBootloader = false);
    ~CSerialBootloaderSim() override;

    BootloaderSimState State() const;

protected:
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    CSerialBootloaderProtocol m_protocol;
};

} // namespace lulib::sim
