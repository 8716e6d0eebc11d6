#pragma once

#include "FaultTiming.h"
#include "TimeBound.h"

#include <map>
#include <mutex>
#include <string>

namespace lulib::faults {

// What many threads' calls came to, kind by kind: how many there were, how
// many failed and the slowest beside its bound, so that a case that counts
// failures says which calls failed and by how much.
class CCallTally
{
public:
    // Runs one call of the kind, whose budget is budgetMs; its result.
    template <class Call> bool Run(const std::string& kind, qint64 budgetMs, Call call)
    {
        const qint64 start = NowMs();
        const bool ok = call();
        Note(kind, budgetMs, NowMs() - start, ok);
        return ok;
    }

    void Note(const std::string& kind, qint64 budgetMs, qint64 elapsedMs, bool ok)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        Kind& k = m_kinds[kind];
        k.budgetMs = budgetMs;
        ++k.calls;
        if (!ok)
            ++k.failures;
        if (elapsedMs > k.slowestMs)
            k.slowestMs = elapsedMs;
    }

    // No call failed and none overran its bound.
    bool AllGood() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (const auto& [name, k] : m_kinds) {
            if (k.failures > 0 || k.slowestMs > test::TimeBoundMs(k.budgetMs))
                return false;
        }
        return true;
    }

    // One line per kind: "read-all: 1 of 60 failed, slowest 812 ms (bound 1275 ms)".
    std::string Report() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        std::string report;
        for (const auto& [name, k] : m_kinds) {
            report += name + ": " + std::to_string(k.failures) + " of " + std::to_string(k.calls)
                      + " failed, slowest " + std::to_string(k.slowestMs) + " ms (bound "
                      + std::to_string(test::TimeBoundMs(k.budgetMs)) + " ms)\n";
        }
        return report;
    }

private:
    struct Kind
    {
        qint64 budgetMs = 0;
        int calls = 0;
        int failures = 0;
        qint64 slowestMs = 0;
    };

    mutable std::mutex m_lock;
    std::map<std::string, Kind> m_kinds;
};

} // namespace lulib::faults
