#pragma once

#include "BootloaderSimState.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace lulib::sim {

// What a serial controller answers during a firmware update, without a line
// of its own: at 9600 bit/s its application obeys "&Brivona#E#" and
// "&Brivona#B#" with its serial number (echo "&#1", the command,
// "Brivona!"); after "B" its bootloader answers the ":" command and "*"
// data records at 115200 bit/s and keeps the program bytes. A line at the
// other speed is left unanswered, as a UART would hear noise. The device
// that owns the line hands it every received line.
class CSerialBootloaderProtocol
{
public:
    // programSize: the bytes of the image; the record that completes it is
    // acknowledged as the last one. 0: a data record of fewer than 24 bytes is.
    CSerialBootloaderProtocol(const QString& serialNumber, int programSize,
                              const BootloaderSimFaults& faults = BootloaderSimFaults(),
                              bool startInBootloader = false);

    // The answer to one received line (without its terminator), heard at
    // the line's input speed; empty: none.
    QByteArray AnswerLine(const QByteArray& line, quint32 speed);

    BootloaderSimState State() const;
    bool InBootloader() const;

private:
    QByteArray AnswerApplication(const QByteArray& line);
    QByteArray AnswerRecord(const QByteArray& line);
    // The answer as the faults leave it.
    QByteArray Damaged(const QByteArray& answer);

    const QString m_serialNumber;
    const int m_programSize;
    const BootloaderSimFaults m_faults;

    mutable QMutex m_lock;
    BootloaderSimState m_state;
    // Between an erase record and the next connect, type 9 continues the
    // erase; otherwise it is the reset.
    bool m_erasing = false;
    int m_answers = 0;
};

} // namespace lulib::sim
