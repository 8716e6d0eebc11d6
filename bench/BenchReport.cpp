/*
 * Prints figures and section headings to standard output, flushing after each line, and collects
 * target results for a closing summary. NoteTarget appends to one process-wide list, and
 * PrintTargetSummary walks that list in the order the targets were noted. The summary therefore
 * shows only targets noted before it is called.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lulib::bench {

namespace {

struct TargetResult
{
    std::string name;
    bool met;
    std::string detail;
};

std::vector<TargetResult>& Targets()
{
    static std::vector<TargetResult> targets;
    return targets;
}

} // namespace

void PrintFigure(const std::string& name, double value)
{
    std::printf("%s: %.3f\n", name.c_str(), value);
    std::fflush(stdout);
}

void PrintFigure(const std::string& name, const std::string& text)
{
    std::printf("%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
}

void PrintSection(const std::string& title)
{
    std::printf("# %s\n", title.c_str());
    std::fflush(stdout);
}

void NoteTarget(const std::string& name, bool met, const std::string& detail)
{
    Targets().push_back({name, met, detail});
}

void PrintTargetSummary()
{
    PrintSection("targets");
    int missed = 0;
    for (const TargetResult& target : Targets()) {
        PrintFigure("target_" + target.name, std::string(target.met ? "met" : "missed") + " (" + target.detail + ")");
        if (!target.met)
            ++missed;
    }
    PrintFigure("targets_missed", double(missed));
}

double AllowedOverheadMs(double prescribedMs)
{
    // For example, 30 ms of waits allows max(5, 3) = 5 ms, and 200 ms of waits allows 20 ms.
    return std::max(5.0, 0.1 * prescribedMs);
}

double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: 10 values with fraction 0.5 give rank ceil(5) = 5 and index 4, the fifth
    // smallest. A fraction of 0 gives rank 0, which is clamped to 1 and picks the smallest value.
    const double rank = std::ceil(fraction * double(values.size()));
    const size_t index = size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

} // namespace lulib::bench
