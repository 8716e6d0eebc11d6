/*
 * Asks the condition before each timeout check, so it is asked at least once even when timeoutMs
 * is zero or below.
 */
#include "PollPause.h"

#include "platform/Sleep.h"

#include <QElapsedTimer>

namespace lulib::firmware {

bool PollUntil(const std::function<bool()>& done, qint64 timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        Sleep(kPollPauseMs);
    }
    return true;
}

} // namespace lulib::firmware
