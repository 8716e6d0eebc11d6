/*
 * Parses lulib-sim's arguments into a SimCommandLine of device requests, a log file and a help
 * flag, and returns the usage text. ParseSimCommandLine walks the options in order, hands each
 * --network or --serial value to the matching parser, and appends the device only when IsDuplicate
 * finds no earlier device on the same address or link. The first error stops the parse and leaves
 * its message in error.
 */
#include "SimCommandLine.h"

namespace lulib::sim {

namespace {

// Models each option accepts; ENLUX and HVLUX appear in both lists, ENLU4 only for --network, LU1
// and LU6 only for --serial.
const QStringList NETWORK_MODELS = { QStringLiteral("ENLUX"), QStringLiteral("ENLU4"), QStringLiteral("HVLUX") };
const QStringList SERIAL_MODELS = { QStringLiteral("LU1"), QStringLiteral("LU6"), QStringLiteral("ENLUX"),
                                    QStringLiteral("HVLUX") };

// "MODEL@IPV4"
bool ParseNetworkDevice(const QString& value, SimDeviceRequest& device, QString& error)
{
    const int at = value.indexOf(QLatin1Char('@'));
    device.network = true;
    device.model = value.left(at);
    if (at < 0 || !NETWORK_MODELS.contains(device.model)) {
        error = QStringLiteral("--network %1: expected MODEL@IPV4 with MODEL one of %2")
                    .arg(value, NETWORK_MODELS.join(QLatin1Char(' ')));
        return false;
    }
    const QString address = value.mid(at + 1);
    // setAddress also accepts IPv6 text, so the protocol check is what keeps such addresses out.
    if (!device.address.setAddress(address) || device.address.protocol() != QAbstractSocket::IPv4Protocol) {
        error = QStringLiteral("--network %1: '%2' is not an IPv4 address").arg(value, address);
        return false;
    }
    return true;
}

// "MODEL=LINK"
bool ParseSerialDevice(const QString& value, SimDeviceRequest& device, QString& error)
{
    // Example: "LU1=/tmp/sim/ttyA" gives model "LU1" and link "/tmp/sim/ttyA"; "LU1=" leaves link
    // empty and is rejected below.
    const int equals = value.indexOf(QLatin1Char('='));
    device.network = false;
    device.model = value.left(equals);
    device.link = value.mid(equals + 1);
    if (equals < 0 || !SERIAL_MODELS.contains(device.model) || device.link.isEmpty()) {
        error = QStringLiteral("--serial %1: expected MODEL=LINK with MODEL one of %2")
                    .arg(value, SERIAL_MODELS.join(QLatin1Char(' ')));
        return false;
    }
    return true;
}

// Network devices clash only on equal addresses and serial devices only on equal links, whatever
// their models; a network device never clashes with a serial one.
bool IsDuplicate(const QList<SimDeviceRequest>& devices, const SimDeviceRequest& device)
{
    for (const SimDeviceRequest& other : devices) {
        if (device.network && other.network && other.address == device.address)
            return true;
        if (!device.network && !other.network && other.link == device.link)
            return true;
    }
    return false;
}

} // namespace

bool ParseSimCommandLine(const QStringList& arguments, SimCommandLine& commandLine, QString& error)
{
    // Reset first, so devices or a log file from an earlier parse into the same object do not
    // carry over.
    commandLine = SimCommandLine();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        // Help may appear anywhere and any number of times; parsing goes on, so a bad option after
        // it still fails.
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            commandLine.help = true;
            continue;
        }
        const bool takesValue = option == QLatin1String("--network") || option == QLatin1String("--serial")
                                || option == QLatin1String("--log");
        if (!takesValue) {
            error = QStringLiteral("unknown argument '%1'").arg(option);
            return false;
        }
        // The next argument is taken as the value even when it starts with "--", so "--log --help"
        // logs to a file named "--help".
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return false;
        }
        const QString& value = arguments.at(++i);
        if (option == QLatin1String("--log")) {
            // A repeated --log overrides the earlier one.
            commandLine.logFile = value;
            continue;
        }
        SimDeviceRequest device;
        const bool parsed = option == QLatin1String("--network") ? ParseNetworkDevice(value, device, error)
                                                                 : ParseSerialDevice(value, device, error);
        if (!parsed)
            return false;
        if (IsDuplicate(commandLine.devices, device)) {
            error = QStringLiteral("%1 %2: given twice").arg(option, value);
            return false;
        }
        commandLine.devices.append(device);
    }
    // Help alone is enough; otherwise at least one device is required.
    if (commandLine.devices.isEmpty() && !commandLine.help) {
        error = QStringLiteral("no device given");
        return false;
    }
    return true;
}

QString SimUsage()
{
    // Nothing ties this text to the model lists above, so a change to either must be made in both
    // places by hand.
    return QStringLiteral(
        "usage: lulib-sim [--network MODEL@IPV4]... [--serial MODEL=LINK]... [--log FILE]\n"
        "Simulated LED strobe controllers, until SIGINT or SIGTERM.\n"
        "  --network MODEL@IPV4  an ENLUX, ENLU4 or HVLUX answering discovery (UDP 30311),\n"
        "                        commands (TCP 30313) and its bootloader (UDP 16388) on that\n"
        "                        address; only inside a private network namespace\n"
        "                        (tests/netns-run.sh)\n"
        "  --serial MODEL=LINK   an LU1, LU6, ENLUX or HVLUX on a new pseudo-terminal; LINK\n"
        "                        becomes a symlink to it, its folder made if need be\n"
        "                        (list LINK in LULIB_SERIAL_PORTS)\n"
        "An ENLUX, ENLU4 or HVLUX takes a firmware update (made by lulib-sim-firmware)\n"
        "and then reports the update's firmware version, and obeys Set Address: it moves\n"
        "to the new address (one outside 10.77.0.0/24 added to the namespace's loopback)\n"
        "and takes the new name.\n"
        "  --log FILE            append what each device receives, one entry a line,\n"
        "                        after the device's name (MODEL-N, N its place on this line)\n"
        "Prints \"lulib-sim: ready\" once every device listens.\n");
}

} // namespace lulib::sim
