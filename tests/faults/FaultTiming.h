#pragma once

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

// Runs a blocking call and checks that it kept within limitMs.
template <class Call> auto TimedCall(Call call, int limitMs)
{
    const qint64 start = NowMs();
    auto result = call();
    EXPECT_LE(NowMs() - start, limitMs) << "a blocking call overran its budget";
    return result;
}

} // namespace lulib::faults
