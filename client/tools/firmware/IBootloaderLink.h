#pragma once

#include "ApplicationCommands.h"

#include <QByteArray>

namespace lulib::firmware {

// The exchanges of one update with one controller, over UDP or over its
// serial line, step by step as the updater runs them. Every operation is
// synchronous and bounded by the tries and waits of its step.
class IBootloaderLink
{
public:
    virtual ~IBootloaderLink() = default;

    // An application command, answered by the controller's firmware.
    virtual bool SendApplicationCommand(ApplicationCommand command, int tries) = 0;
    virtual bool ConnectBootloader() = 0;
    virtual bool EraseProgramMemory() = 0;
    // Chunk 1 in slices of up to 24 bytes; false at the first slice refused.
    virtual bool ProgramMemory(const QByteArray& chunk1) = 0;
    virtual bool ResetBootloader() = 0;

    // Tests shorten every wait and timeout by this factor (1: as the
    // bootloader needs them).
    void SetTimeScale(double scale) { m_timeScale = scale; }

protected:
    int ScaledMs(int milliseconds) const
    {
        const int scaled = int(milliseconds * m_timeScale);
        return milliseconds > 0 && scaled < 1 ? 1 : scaled;
    }
    double ScaledSeconds(double seconds) const { return seconds * m_timeScale; }

private:
    double m_timeScale = 1.0;
};

} // namespace lulib::firmware
