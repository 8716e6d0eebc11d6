/*
 * Answers an Ethernet or high-power controller's serial command line. m_lock guards the identity
 * and the behaviour, and a set-address command replaces the identity, so later "RV" answers report
 * the new settings.
 */
#include "CSerialNetworkDeviceSim.h"

#include "SetAddressCommand.h"

namespace lulib::sim {

CSerialNetworkDeviceSim::CSerialNetworkDeviceSim(const NetworkDeviceIdentity& identity, const Options& options)
    : CSerialCommandDeviceSim(options)
    , m_identity(identity)
{
}

CSerialNetworkDeviceSim::~CSerialNetworkDeviceSim()
{
    Stop();
}

void CSerialNetworkDeviceSim::SetBehaviour(const Behaviour& behaviour)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_behaviour = behaviour;
}

void CSerialNetworkDeviceSim::SetFirmwareVersion(const QString& version)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_identity.firmwareVersion = version;
}

QByteArray CSerialNetworkDeviceSim::AnswerByteCommand(char byte)
{
    return byte == '-' ? QByteArray("-") : QByteArray();
}

QByteArray CSerialNetworkDeviceSim::AnswerLine(const QByteArray& line)
{
    // Here "*" arrives as a whole line; only '-' is a one-byte command for this family.
    if (line == "*")
        return m_identity.classToken == QLatin1String("HVLUX") ? "H#1\r" : "*#1\r";
    std::lock_guard<std::mutex> locker(m_lock);
    if (line.startsWith("&Brivona#I#")) {
        // The leading '&' is dropped before the line is parsed against the device's own serial
        // number; when no command results, the device stays silent.
        const std::optional<SetAddressCommand> command = ParseSetAddressCommand(line.mid(1), m_identity.serialNumber);
        if (!command)
            return QByteArray();
        m_identity = WithNewSettings(m_identity, *command);
        return "&#1\r" + line.mid(1) + "\rBrivona!\r";
    }
    if (line != "RV")
        return QByteArray();
    QByteArray answer;
    if (m_behaviour.identificationLines.isEmpty()) {
        answer = DiscoveryAnswer(m_identity);
    } else {
        for (const QByteArray& identificationLine : m_behaviour.identificationLines)
            answer += identificationLine + "\r";
    }
    // "V!" follows the override lines as well.
    if (m_behaviour.endIdentification)
        answer += "V!\r";
    return answer;
}

} // namespace lulib::sim
