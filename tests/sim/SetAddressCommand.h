#pragma once

#include "NetworkDeviceIdentity.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

namespace lulib::sim {

// The set-address command an Ethernet or high-power controller obeys:
// "Brivona#I#" followed by its serial number, the mode letter ("D": an
// address from a DHCP server, "F": the fixed address given), the address,
// the mask and the new user-defined name, separated by "#". Broadcast to
// UDP port 30311 it is confirmed with kSetAddressConfirmation from that
// port; on a serial line it comes as "&" + command + CR and is echoed.
struct SetAddressCommand
{
    bool dhcp = false;
    QHostAddress address;
    QHostAddress netmask;
    QString name;
};

inline const QByteArray kSetAddressConfirmation = QByteArrayLiteral("Brivona#I#1");

// What every command to the controller with that serial number starts with.
QByteArray SetAddressCommandPrefix(const QString& serialNumber);

// The settings of a well-formed command for that serial number: five
// fields, a known mode letter, two IPv4 addresses in dotted form and, for a
// fixed address, an address and mask a controller can hold
// (CheckControllerAddress: not 0.0.0.0, a broadcast, multicast or loopback
// address, nor the network's own; a mask of ones then zeros that leaves a
// host). Nothing otherwise: the controller ignores it.
std::optional<SetAddressCommand> ParseSetAddressCommand(const QByteArray& command, const QString& serialNumber);

// The identity with the command's settings: the fixed address and mask, or
// under DHCP the address it has (the simulated network has no DHCP server
// to give it another), and the new name.
NetworkDeviceIdentity WithNewSettings(NetworkDeviceIdentity identity, const SetAddressCommand& command);

} // namespace lulib::sim
