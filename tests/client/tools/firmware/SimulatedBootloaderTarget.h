#pragma once

// The controller whose simulated bootloader the tests drive, and the
// program bytes they hand it.
#include <QByteArray>
#include <QString>

namespace lulib::firmware {

inline const QString kTargetSerialNumber = QStringLiteral("0012AB001A2B");
// The tests wait a twentieth of the bootloader's times; the benchmark runs
// a whole update at its own times.
inline constexpr double kShortBootloaderTimes = 0.05;

// CR and LF among them: hexadecimal on the serial line.
inline QByteArray ProgramBytes(int size, int seed = 5)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * 13 + seed));
    return bytes;
}

} // namespace lulib::firmware
