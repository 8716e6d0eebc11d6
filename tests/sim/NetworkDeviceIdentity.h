#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace lulib::sim {

// What a simulated Ethernet or high-power controller tells about itself in
// its discovery answer (the VV, VI, VN, VA, VT and VL lines).
struct NetworkDeviceIdentity
{
    QString vendor = QStringLiteral("Brivona");
    QString classToken = QStringLiteral("ENLUX");   // "ENLUX", "HVLUX" or "ENLU4"
    QString hardwareVersion = QStringLiteral("2.1");
    QString firmwareVersion = QStringLiteral("1.3");
    QString serialNumber = QStringLiteral("0012AB000000");  // hexadecimal, also the MAC
    bool dhcp = false;
    QHostAddress address;    // where it listens for commands (port 30313)
    QHostAddress netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    QString userDefinedName = QStringLiteral("Sim");
    QString idCheckMode;     // the VA line's text; the line is always sent
    QString model = QStringLiteral("ENLU1");
    int currentOutputs = 2;
    int voltageOutputs = 1;
    int triggerInputs = 2;
    double maxContinuousCurrentmA = 1000.0;
    double maxCurrentmA = 5000.0;
    double minVoltage = 12.0;
    double maxVoltage = 48.0;
};

// A distinct device for a test: number index gets address 10.77.0.(10 + index)
// and the serial number 0012AB0000 followed by index in two hex digits.
// classToken picks plausible model, counts and limits.
NetworkDeviceIdentity MakeNetworkDevice(int index, const QString& classToken = QStringLiteral("ENLUX"));

// The answer datagram: the six identification lines, each ended by CR.
QByteArray DiscoveryAnswer(const NetworkDeviceIdentity& identity);

// An address as the VI line carries it: eight upper-case hexadecimal digits,
// the most significant byte first.
QString HexAddress(const QHostAddress& address);

} // namespace lulib::sim
