/*
 * Builds the identity of a simulated controller and renders it as the discovery answer.
 * MakeNetworkDevice fills in a distinct identity for a test index and class token. DiscoveryAnswer
 * prints its fields as six CR-ended lines, using HexAddress for the VI line's addresses and 12
 * significant digits for the VL line's limits.
 */
#include "NetworkDeviceIdentity.h"

#include "PrivateNetwork.h"

#include <QStringList>

namespace lulib::sim {

namespace {

// Plain decimal text, as a device prints its limits.
QString Number(double value)
{
    // With 'g' and 12 significant digits, 20000.0 prints as 20000 and 0.5 as 0.5, with no trailing
    // zeros.
    return QString::number(value, 'g', 12);
}

} // namespace

NetworkDeviceIdentity MakeNetworkDevice(int index, const QString& classToken)
{
    NetworkDeviceIdentity id;
    id.classToken = classToken;
    // Only the low byte of index is used: index 5 gives 0012AB000005, and index 300 (0x12C) gives
    // 0012AB00002C.
    id.serialNumber = QStringLiteral("0012AB0000%1").arg(index & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    id.address = SimAddress(index);
    id.userDefinedName = QStringLiteral("Sim %1").arg(index);
    // Any other class token keeps the struct's default model, counts and limits.
    if (classToken == QLatin1String("HVLUX")) {
        id.model = QStringLiteral("HVLU1");
        id.currentOutputs = 1;
        id.voltageOutputs = 1;
        id.triggerInputs = 1;
        id.maxContinuousCurrentmA = 20000.0;
        id.maxCurrentmA = 100000.0;
        id.minVoltage = 24.0;
        id.maxVoltage = 300.0;
    } else if (classToken == QLatin1String("ENLU4")) {
        id.model = QStringLiteral("ENLU4");
        id.currentOutputs = 4;
        id.voltageOutputs = 1;
        id.triggerInputs = 4;
        id.maxContinuousCurrentmA = 570.0;
        id.maxCurrentmA = 8000.0;
        id.minVoltage = 24.0;
        id.maxVoltage = 200.0;
    }
    return id;
}

QString HexAddress(const QHostAddress& address)
{
    return QStringLiteral("%1").arg(address.toIPv4Address(), 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray DiscoveryAnswer(const NetworkDeviceIdentity& id)
{
    const QStringList lines = {
        QStringLiteral("VV#%1#%2#%3#%4").arg(id.vendor, id.classToken, id.hardwareVersion, id.firmwareVersion),
        QStringLiteral("VI#%1#%2#%3#%4").arg(id.serialNumber, id.dhcp ? QStringLiteral("D") : QStringLiteral("P"),
                                            HexAddress(id.address), HexAddress(id.netmask)),
        QStringLiteral("VN#%1").arg(id.userDefinedName),
        QStringLiteral("VA#%1").arg(id.idCheckMode),
        QStringLiteral("VT#%1#%2#%3#%4").arg(id.model).arg(id.currentOutputs).arg(id.voltageOutputs).arg(id.triggerInputs),
        QStringLiteral("VL#%1#%2#%3#%4").arg(Number(id.maxContinuousCurrentmA), Number(id.maxCurrentmA),
                                            Number(id.minVoltage), Number(id.maxVoltage)),
    };
    QByteArray answer;
    for (const QString& line : lines)
        answer += line.toLatin1() + '\r';
    return answer;
}

} // namespace lulib::sim
