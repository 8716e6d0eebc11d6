#pragma once

#include "TimeBound.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace lulib::faults {

// Milliseconds of a monotonic clock.
inline qint64 NowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// Where a timed call stands in a test, and its source text.
struct CallSite
{
    const char* file;
    int line;
    const char* text;
};

// Runs a blocking call and checks that it kept to the bound of budgetMs;
// a call that overran is reported at its own line, with its text.
template <class Call> auto TimedCall(const CallSite& site, Call call, qint64 budgetMs)
{
    const qint64 start = NowMs();
    auto result = call();
    const test::TimeCheck check = test::CheckWithinBudget(site.text, NowMs() - start, budgetMs);
    if (!check.ok)
        ADD_FAILURE_AT(site.file, site.line) << check.message;
    return result;
}

} // namespace lulib::faults

// Timed(call[, budgetMs]) of a fault fixture, with the call's place and text.
#define TIMED(...) Timed(::lulib::faults::CallSite{__FILE__, __LINE__, #__VA_ARGS__}, __VA_ARGS__)
