#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace lulib {

// The console's lines for what it received. Device bytes end at their first
// NUL and are Latin-1 text; they are shown as plain text, never as markup.
QString DatagramSenderText(const QHostAddress& sender, quint16 port);
QString DeviceText(const QByteArray& bytes);
QString SerialAnswerText(const QString& portName, const QByteArray& bytes);

} // namespace lulib
