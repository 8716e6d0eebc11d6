#pragma once

#include "CSerialCommandDeviceSim.h"
#include "NetworkDeviceIdentity.h"

#include <QList>

#include <mutex>

namespace lulib::sim {

// An Ethernet or high-power controller seen on its serial command line: it
// answers the probe "*" with "*#1" (Ethernet) or "H#1" (high-power), the
// request "RV" with its identification lines and "V!", closes command mode
// with "-" for "-", and obeys a set-address line for its serial number
// ("&Brivona#I#...", SetAddressCommand): its identification reports the new
// settings from then on, and it confirms by echoing the line between "&#1"
// and "Brivona!".
class CSerialNetworkDeviceSim : public CSerialCommandDeviceSim
{
public:
    struct Behaviour
    {
        QList<QByteArray> identificationLines;   // sent for "RV" instead of the identity's lines
        bool endIdentification = true;           // "V!" after the lines
    };

    explicit CSerialNetworkDeviceSim(const NetworkDeviceIdentity& identity, const Options& options = Options());
    ~CSerialNetworkDeviceSim() override;

    void SetBehaviour(const Behaviour& behaviour);
    // The firmware version its identification reports from now on.
    void SetFirmwareVersion(const QString& version);

protected:
    QByteArray AnswerByteCommand(char byte) override;
    QByteArray AnswerLine(const QByteArray& line) override;

private:
    mutable std::mutex m_lock;
    NetworkDeviceIdentity m_identity;   // guarded by m_lock: an update and a set-address change it
    Behaviour m_behaviour;
};

} // namespace lulib::sim
