#pragma once

#include "CSerialBootloaderProtocol.h"
#include "CSerialNetworkProtocolSim.h"

namespace lulib::sim {

// A network controller on its serial command line whose firmware can be
// updated there: beside the whole command protocol its application obeys
// the update commands ("&Brivona#E#", "&Brivona#B#") at 9600 bit/s; in its
// bootloader it takes the records at 115200 bit/s and answers nothing else;
// once the bootloader's reset starts a program image of SimFirmware, its
// identification reports that image's version.
class CUpdatableSerialNetworkDeviceSim : public CSerialNetworkProtocolSim
{
public:
    explicit CUpdatableSerialNetworkDeviceSim(const NetworkDeviceIdentity& identity);
    ~CUpdatableSerialNetworkDeviceSim() override;

    BootloaderSimState BootloaderState() const { return m_bootloader.State(); }

protected:
    QByteArray AnswerByteCommand(char byte) override;
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    CSerialBootloaderProtocol m_bootloader;
};

} // namespace lulib::sim
