/*
 * Parses and checks the set-address command that a simulated controller receives, and applies its
 * settings to the controller's identity; the prefix function and the parser use the same leading
 * text.
 */
#include "SetAddressCommand.h"

#include "ControllerAddress.h"

#include <QList>

namespace lulib::sim {

namespace {

enum Field { SERIAL_NUMBER, MODE, ADDRESS, MASK, NAME, FIELD_COUNT };

std::optional<QHostAddress> DottedAddress(const QByteArray& text)
{
    QHostAddress address;
    // Text that QHostAddress cannot read, or an IPv6 address, is refused before the dots are
    // counted.
    if (!address.setAddress(QString::fromLatin1(text)) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    // QHostAddress also reads "10.1" and "167772161"; the command carries four groups.
    if (text.count('.') != 3)
        return std::nullopt;
    return address;
}

} // namespace

QByteArray SetAddressCommandPrefix(const QString& serialNumber)
{
    return "Brivona#I#" + serialNumber.toLatin1() + '#';
}

std::optional<SetAddressCommand> ParseSetAddressCommand(const QByteArray& command, const QString& serialNumber)
{
    if (!command.startsWith("Brivona#I#"))
        return std::nullopt;
    // After the prefix, the split must give exactly five fields, so a name that contains '#' gives
    // six and is rejected.
    const QList<QByteArray> fields = command.mid(int(qstrlen("Brivona#I#"))).split('#');
    if (fields.size() != FIELD_COUNT || fields.at(SERIAL_NUMBER) != serialNumber.toLatin1()
        || (fields.at(MODE) != "D" && fields.at(MODE) != "F"))
        return std::nullopt;
    // Both address fields must be dotted IPv4 even in DHCP mode, though only a fixed address goes
    // through CheckControllerAddress.
    const std::optional<QHostAddress> address = DottedAddress(fields.at(ADDRESS));
    const std::optional<QHostAddress> netmask = DottedAddress(fields.at(MASK));
    if (!address || !netmask)
        return std::nullopt;
    SetAddressCommand parsed;
    parsed.dhcp = fields.at(MODE) == "D";
    if (!parsed.dhcp
        && CheckControllerAddress(address->toIPv4Address(), netmask->toIPv4Address()) != ControllerAddressFault::None)
        return std::nullopt;
    parsed.address = *address;
    parsed.netmask = *netmask;
    parsed.name = QString::fromLatin1(fields.at(NAME));
    return parsed;
}

NetworkDeviceIdentity WithNewSettings(NetworkDeviceIdentity identity, const SetAddressCommand& command)
{
    identity.dhcp = command.dhcp;
    // Under DHCP the identity keeps its old address and mask, and the parsed ones are ignored.
    if (!command.dhcp) {
        identity.address = command.address;
        identity.netmask = command.netmask;
    }
    identity.userDefinedName = command.name;
    return identity;
}

} // namespace lulib::sim
