#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lulib::sim {

// The whole line configuration of a terminal (flags, control characters and
// both speeds in bits per second), so that tests compare a port's settings
// before open, while held and after close. The flag bits are those of
// <termios.h>.
struct SerialLineState
{
    quint32 inputFlags = 0;
    quint32 outputFlags = 0;
    quint32 controlFlags = 0;
    quint32 localFlags = 0;
    quint8 lineDiscipline = 0;
    QByteArray controlChars;
    quint32 inputSpeed = 0;
    quint32 outputSpeed = 0;

    bool operator==(const SerialLineState& other) const;
    bool operator!=(const SerialLineState& other) const { return !(*this == other); }
};

bool ReadSerialLineState(int fd, SerialLineState& state);
bool WriteSerialLineState(int fd, const SerialLineState& state);

} // namespace lulib::sim
