/*
 * Separates one-byte commands, recognised only at a line start, from the CR- or LF-ended lines
 * that go on to the base class.
 */
#include "CSerialCommandDeviceSim.h"

namespace lulib::sim {

void CSerialCommandDeviceSim::OnReceived(const QByteArray& bytes)
{
    QByteArray lineBytes;
    for (char byte : bytes) {
        if (m_atLineStart) {
            const QByteArray answer = AnswerByteCommand(byte);
            // Null means the byte is not a command; empty means a command with no reply. Bytes
            // before it are collected first, so earlier lines are answered first.
            if (!answer.isNull()) {
                CollectLines(lineBytes);
                lineBytes.clear();
                NoteByteCommand(byte);
                if (!answer.isEmpty())
                    Send(answer);
                continue;
            }
        }
        lineBytes.append(byte);
        m_atLineStart = byte == '\r' || byte == '\n';
    }
    CollectLines(lineBytes);
}

} // namespace lulib::sim
