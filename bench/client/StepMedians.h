#pragma once

#include "StepTimes.h"

#include <string>
#include <vector>

namespace lulib::bench {

// Prints each named step's median over the runs, "<prefix><name>_ms", in the
// order of the first run; a run without that step in that place adds none.
void PrintStepMedians(const std::string& prefix, const std::vector<std::vector<CStepTimes::Step>>& runs);

} // namespace lulib::bench
