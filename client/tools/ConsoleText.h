#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class QTextEdit;

namespace lulib {

// The console's lines for what it received. Device bytes end at their first
// NUL and are Latin-1 text; they are shown as plain text, never as markup.
QString DatagramSenderText(const QHostAddress& sender, quint16 port);
QString DeviceText(const QByteArray& bytes);
QString SerialAnswerText(const QString& portName, const QByteArray& bytes);
// Appends a paragraph of plain text (QTextEdit::append would guess markup).
void AppendPlainParagraph(QTextEdit* edit, const QString& text);

} // namespace lulib
