#pragma once

#include "CLayoutTrial.h"
#include "CReferenceBrowser.h"
#include "TimeBound.h"

#include <QTest>

namespace lulib::test {

// What the help window promises: a page shown or refused within a second
// of the click. The sanitizer build gives the trial its slowdown, and so
// does this.
constexpr qint64 kPageAnswerBudgetMs = 1000 * kLayoutTrialSlowdown;

// Turns the event loop until the page the browser was asked for has ended
// its trial (shown or refused); false when that took longer than a trial
// may take.
inline bool WaitUntilTried(const CReferenceBrowser& browser)
{
    return QTest::qWaitFor([&browser] { return !browser.IsTrying(); },
                           int(TimeBoundMs(kLayoutTrialDeadlineMs)));
}

} // namespace lulib::test
