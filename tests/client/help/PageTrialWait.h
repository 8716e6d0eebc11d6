#pragma once

#include "CLayoutTrial.h"
#include "CReferenceBrowser.h"
#include "TimeBound.h"

#include <QTest>

namespace lulib::test {

// Turns the event loop until the page the browser was asked for has ended
// its trial (shown or refused); false when that took longer than a trial
// may take.
inline bool WaitUntilTried(const CReferenceBrowser& browser)
{
    return QTest::qWaitFor([&browser] { return !browser.IsTrying(); },
                           int(TimeBoundMs(kLayoutTrialWallMs * kLayoutTrialSlowdown)));
}

} // namespace lulib::test
