#pragma once

#include "CNetworkBootloaderSim.h"
#include "CNetworkProtocolSim.h"

namespace lulib::sim {

// A network controller whose firmware can be updated: beside the whole
// command protocol it obeys the application's update commands on UDP port
// 30311, resets into its bootloader (UDP port 16388) and, once the
// bootloader's reset starts a program image of SimFirmware, reports that
// image's version in its discovery answer. A new address moves the
// bootloader with it.
class CUpdatableNetworkDeviceSim : public CNetworkProtocolSim
{
public:
    explicit CUpdatableNetworkDeviceSim(const NetworkDeviceIdentity& identity);
    ~CUpdatableNetworkDeviceSim() override;

    // Shows every line, datagram and bootloader frame to tap. Before Start.
    void SetReceiveTap(const ReceivedLog::Tap& tap);
    // The controller and its bootloader; false (nothing left running) when
    // either cannot bind.
    bool Start();
    void Stop();

    BootloaderSimState BootloaderState() const { return m_bootloader.State(); }

protected:
    QByteArray AnswerDatagram(const QByteArray& datagram) override;
    bool MoveToAddress(const QHostAddress& address) override;

private:
    CNetworkBootloaderSim m_bootloader;
};

} // namespace lulib::sim
