#pragma once

#include "BootloaderSimState.h"
#include "CSerialDeviceSim.h"

#include <QMutex>
#include <QString>

namespace lulib::sim {

// A serial controller during a firmware update, on a pseudo-terminal: at
// 9600 bit/s its application obeys "&Brivona#E#" and "&Brivona#B#" with its
// serial number (echo "&#1", the command, "Brivona!"); after "B" its
// bootloader answers the ":" command and "*" data records at 115200 bit/s
// and keeps the program bytes. A line at the other speed is logged and left
// unanswered, as a UART would hear noise.
class CSerialBootloaderSim : public CSerialDeviceSim
{
public:
    // programSize: the bytes of the image; the record that completes it is
    // acknowledged as the last one. 0: a data record of fewer than 24 bytes is.
    CSerialBootloaderSim(const QString& serialNumber, int programSize,
                         const BootloaderSimFaults& faults = BootloaderSimFaults(), bool startInBootloader = false);
    ~CSerialBootloaderSim() override;

    BootloaderSimState State() const;

protected:
    QByteArray AnswerLine(const QByteArray& line) override;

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
