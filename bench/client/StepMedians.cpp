/*
 * Reduces several timed runs of named steps to one printed median per step.
 */
#include "StepMedians.h"

#include "BenchReport.h"

namespace lulib::bench {

void PrintStepMedians(const std::string& prefix, const std::vector<std::vector<CStepTimes::Step>>& runs)
{
    if (runs.empty())
        return;
    for (size_t i = 0; i < runs.front().size(); ++i) {
        const std::string& name = runs.front()[i].name;
        std::vector<double> values;
        for (const std::vector<CStepTimes::Step>& steps : runs) {
            // A run adds a value only when its step at this index has the first run's name; a
            // shorter or reordered run adds none here.
            if (i < steps.size() && steps[i].name == name)
                values.push_back(steps[i].ms);
        }
        PrintFigure(prefix + name + "_ms", Median(values));
    }
}

} // namespace lulib::bench
