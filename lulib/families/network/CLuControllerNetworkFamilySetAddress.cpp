// The set-address command of the Ethernet and high-power families: a UDP
// broadcast to the discovery port, or a line on the controller's own serial
// port. The device takes its new settings after a pause.
#include "CLuControllerNetworkFamily.h"

#include "CLuLibAPI.h"
#include "transport/CSerialPort.h"
#include "transport/CUdpSocket.h"

namespace lulib {

namespace {

constexpr quint16 SET_ADDRESS_PORT = 30311;
constexpr int UDP_ATTEMPTS = 3;
constexpr double SERIAL_OPEN_TIME = 0.5;
constexpr double SERIAL_ANSWER_TIME = 0.2;
// The controller restarts its network with the new settings meanwhile.
constexpr double SETTLE_TIME = 10.0;
constexpr SerialPortSettings SERIAL_SETTINGS = { 12, 3, 0, 0, 0, 0, 0 };

enum ParamIndex { PARAM_ADDRESS = 0, PARAM_MASK = 1, PARAM_MODE = 2, PARAM_NAME = 3, PARAM_COUNT = 4 };

// The host's texts become fields of a command separated by "#" that a serial
// line ends at its CR: a separator, a line end or a NUL in one of them would
// shift the device's fields or start a command of the host's choosing.
bool IsSafeCommandField(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('#') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return false;
    }
    return true;
}

bool SendOverSerialPort(const QString& portName, const QByteArray& command)
{
    // The device echoes the command without its "&" between its two confirmations.
    const QByteArray expected = "&#1\r" + command.mid(1) + "Brivona!\r";
    CSerialPort port(portName, SERIAL_SETTINGS);
    if (!port.Open(SERIAL_OPEN_TIME))
        return false;
    port.Write(command);
    CLuLibAPI::Sleep(SERIAL_ANSWER_TIME);
    const bool confirmed = port.Read(port.BytesAvailable()) == expected;
    port.Close(SERIAL_OPEN_TIME);
    return confirmed;
}

bool SendAsBroadcast(const QByteArray& command, double attemptTime)
{
    CUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return false;
    return CLuLibAPI::SendUdpAndWaitForReply(QHostAddress(QHostAddress::Broadcast), SET_ADDRESS_PORT, UDP_ATTEMPTS,
                                             attemptTime, &socket, QString::fromLatin1(command),
                                             QStringLiteral("Brivona"));
}

} // namespace

bool CLuControllerNetworkFamily::SendSetAddressCommand(bool overSerialPort, const QElapsedTimer* startTime,
                                                       double maxWaitTime)
{
    CLuControllerBase::ChangeDeviceConnectionParams(startTime, maxWaitTime);
    const double remaining = CLuLibAPI::GetRemainingTime(startTime, maxWaitTime);
    if (m_newConnectionParams.size() < PARAM_COUNT)
        return false;

    const QStringList& params = m_newConnectionParams;
    if (!IsSafeCommandField(params.at(PARAM_ADDRESS)) || !IsSafeCommandField(params.at(PARAM_MASK))
        || !IsSafeCommandField(params.at(PARAM_NAME)))
        return false;
    const QString mode = params.at(PARAM_MODE) == QLatin1String("DHCP") ? QStringLiteral("D") : QStringLiteral("F");
    const QByteArray command = QStringLiteral("Brivona#I#%1#%2#%3#%4#%5")
                                   .arg(GetSerialNumber(), mode, params.at(PARAM_ADDRESS), params.at(PARAM_MASK),
                                        params.at(PARAM_NAME))
                                   .toLatin1();
    const bool confirmed = overSerialPort ? SendOverSerialPort(GetConnectionParam(0), "&" + command + "\r")
                                          : SendAsBroadcast(command, remaining);
    if (confirmed)
        CLuLibAPI::Sleep(SETTLE_TIME);
    return confirmed;
}

} // namespace lulib
