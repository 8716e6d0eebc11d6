/*
 * Reads and writes a terminal's whole line configuration through the TCGETS2 and TCSETS2 ioctls,
 * so the speeds are plain bits per second, and compares two snapshots field by field.
 */
#include "SerialLineState.h"

// termios2 carries the speeds in bits per second; glibc's <termios.h> would
// clash with it and is not included here.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>

namespace lulib::sim {

bool SerialLineState::operator==(const SerialLineState& other) const
{
    return inputFlags == other.inputFlags && outputFlags == other.outputFlags
        && controlFlags == other.controlFlags && localFlags == other.localFlags
        && lineDiscipline == other.lineDiscipline && controlChars == other.controlChars
        && inputSpeed == other.inputSpeed && outputSpeed == other.outputSpeed;
}

bool ReadSerialLineState(int fd, SerialLineState& state)
{
    termios2 config {};
    if (::ioctl(fd, TCGETS2, &config) != 0)
        return false;
    state.inputFlags = config.c_iflag;
    state.outputFlags = config.c_oflag;
    state.controlFlags = config.c_cflag;
    state.localFlags = config.c_lflag;
    state.lineDiscipline = config.c_line;
    // The control characters are kept as raw bytes over the full size of c_cc, so equality
    // compares each one of them.
    state.controlChars = QByteArray(reinterpret_cast<const char*>(config.c_cc), sizeof(config.c_cc));
    state.inputSpeed = config.c_ispeed;
    state.outputSpeed = config.c_ospeed;
    return true;
}

bool WriteSerialLineState(int fd, const SerialLineState& state)
{
    termios2 config {};
    // Because the current settings are read first, any c_cc bytes past the length of controlChars
    // keep their present values, and an empty controlChars leaves all of them unchanged.
    if (::ioctl(fd, TCGETS2, &config) != 0)
        return false;
    config.c_iflag = state.inputFlags;
    config.c_oflag = state.outputFlags;
    config.c_cflag = state.controlFlags;
    config.c_lflag = state.localFlags;
    config.c_line = state.lineDiscipline;
    std::memcpy(config.c_cc, state.controlChars.constData(),
                qMin<size_t>(sizeof(config.c_cc), size_t(state.controlChars.size())));
    config.c_ispeed = state.inputSpeed;
    config.c_ospeed = state.outputSpeed;
    // Returns false when either ioctl fails, for example on a descriptor that is not a terminal.
    return ::ioctl(fd, TCSETS2, &config) == 0;
}

} // namespace lulib::sim
