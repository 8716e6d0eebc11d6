/*
 * Builds and checks the byte strings of the controller application's update commands. The datagram
 * form and the serial form share one command text: a fixed prefix chosen by the command, then the
 * serial number in Latin-1.
 */
#include "ApplicationCommands.h"

#include <QByteArrayView>

namespace lulib::firmware {

namespace {

QByteArray CommandText(ApplicationCommand command, const QString& serialNumber)
{
    // Any command other than EraseEeprom, which here means ResetToBootloader, takes the "B"
    // prefix.
    const QByteArray prefix = command == ApplicationCommand::EraseEeprom ? "Brivona#E#" : "Brivona#B#";
    return prefix + serialNumber.toLatin1();
}

} // namespace

QByteArray UdpApplicationRequest(ApplicationCommand command, const QString& serialNumber)
{
    return CommandText(command, serialNumber);
}

QByteArray UdpApplicationAnswer()
{
    return QByteArrayLiteral("Brivona!");
}

QByteArray SerialApplicationRequest(ApplicationCommand command, const QString& serialNumber)
{
    return '&' + CommandText(command, serialNumber) + '\r';
}

QByteArray SerialApplicationAnswer(ApplicationCommand command, const QString& serialNumber)
{
    return "&#1\r" + CommandText(command, serialNumber) + "\rBrivona!\r";
}

QByteArray EepromTransferRequest(const QByteArray& chunk2)
{
    // The length is the chunk's byte count in decimal: 300 bytes give "UF#300#\r" followed by
    // those bytes.
    return "UF#" + QByteArray::number(chunk2.size()) + "#\r" + chunk2;
}

bool EepromTransferAccepted(const char* reply, qsizetype size)
{
    // A null or empty reply is refused before the view is built.
    if (reply == nullptr || size <= 0)
        return false;
    return QByteArrayView(reply, size).contains(QByteArrayView("UR#0"));
}

} // namespace lulib::firmware
