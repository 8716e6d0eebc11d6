/*
 * Builds the console's plain-text lines for received datagrams and serial answers, cutting device
 * bytes at their first NUL.
 */
#include "ConsoleText.h"

namespace lulib {

QString DatagramSenderText(const QHostAddress& sender, quint16 port)
{
    return QStringLiteral("[Received from IP Address:") + sender.toString() + QStringLiteral(", UDP Port:")
           + QString::number(port) + QStringLiteral("]");
}

QString DeviceText(const QByteArray& bytes)
{
    // The bytes "OK", NUL, "xx" show as "OK"; bytes with no NUL are all kept.
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

QString SerialAnswerText(const QString& portName, const QByteArray& bytes)
{
    return QStringLiteral("Recieved from ") + portName + QStringLiteral(": ") + DeviceText(bytes);
}

} // namespace lulib
