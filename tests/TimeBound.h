#pragma once

// Time bounds of the tests. Every bound is stated against what it checks:
// the budget a call is given or the fixed waits it is known to make. The
// bound stretches that time by one margin, so that it holds on a machine
// busy with other work, and by more in the sanitizer build, whose code runs
// several times slower. A bound that fails says which call, how long it
// took and what it was allowed.

#include <QtGlobal>

#include <string>

namespace lulib::test {

#ifdef LULIB_SANITIZED_BUILD
constexpr double kTimeMarginFactor = 3.0;
#else
constexpr double kTimeMarginFactor = 2.0;
#endif
// What a loaded machine adds to any call, however short: a few scheduler
// time slices lost to other processes.
constexpr qint64 kSchedulingSlackMs = 250;

// The longest a call whose budget (or fixed waits) is budgetMs may take here.
constexpr qint64 TimeBoundMs(qint64 budgetMs)
{
    return qint64(double(budgetMs + kSchedulingSlackMs) * kTimeMarginFactor);
}

struct TimeCheck
{
    bool ok = false;
    std::string message;   // the call, its time and its bound
};

// Kept within the bound of budgetMs.
inline TimeCheck CheckWithinBudget(const std::string& call, qint64 elapsedMs, qint64 budgetMs)
{
    const qint64 bound = TimeBoundMs(budgetMs);
    TimeCheck check;
    check.ok = elapsedMs <= bound;
    check.message = call + " took " + std::to_string(elapsedMs) + " ms, bound " + std::to_string(bound)
                    + " ms (budget " + std::to_string(budgetMs) + " ms)";
    return check;
}

// Waited at least its fixed wait of waitMs (a clock tick of tolerance is
// the caller's to subtract): a machine's load never shortens a wait.
inline TimeCheck CheckAtLeast(const std::string& call, qint64 elapsedMs, qint64 waitMs)
{
    TimeCheck check;
    check.ok = elapsedMs >= waitMs;
    check.message = call + " took " + std::to_string(elapsedMs) + " ms, less than its wait of "
                    + std::to_string(waitMs) + " ms";
    return check;
}

} // namespace lulib::test

// The assertions of the two test frameworks; `call` names what was timed.
#define EXPECT_WITHIN_BUDGET(call, elapsedMs, budgetMs)                                                       \
    do {                                                                                                     \
        const ::lulib::test::TimeCheck timeCheck = ::lulib::test::CheckWithinBudget(call, elapsedMs, budgetMs); \
        EXPECT_TRUE(timeCheck.ok) << timeCheck.message;                                                     \
    } while (false)
#define EXPECT_AT_LEAST_WAIT(call, elapsedMs, waitMs)                                                        \
    do {                                                                                                     \
        const ::lulib::test::TimeCheck timeCheck = ::lulib::test::CheckAtLeast(call, elapsedMs, waitMs);      \
        EXPECT_TRUE(timeCheck.ok) << timeCheck.message;                                                     \
    } while (false)
#define QVERIFY_WITHIN_BUDGET(call, elapsedMs, budgetMs)                                                      \
    do {                                                                                                     \
        const ::lulib::test::TimeCheck timeCheck = ::lulib::test::CheckWithinBudget(call, elapsedMs, budgetMs); \
        QVERIFY2(timeCheck.ok, timeCheck.message.c_str());                                                  \
    } while (false)
#define QVERIFY_AT_LEAST_WAIT(call, elapsedMs, waitMs)                                                       \
    do {                                                                                                     \
        const ::lulib::test::TimeCheck timeCheck = ::lulib::test::CheckAtLeast(call, elapsedMs, waitMs);      \
        QVERIFY2(timeCheck.ok, timeCheck.message.c_str());                                                  \
    } while (false)
