#pragma once

#include <string>
#include <vector>

namespace lulib::bench {

// Every figure is printed as one "name: value" line as soon as it is known,
// so a run that stops half-way still shows what it measured.
void PrintFigure(const std::string& name, double value);
void PrintFigure(const std::string& name, const std::string& text);
void PrintSection(const std::string& title);

// A target and whether the figure met it, printed in the summary at the
// end. Nothing is asserted: a missed target is a figure like any other.
void NoteTarget(const std::string& name, bool met, const std::string& detail);
void PrintTargetSummary();

// The budget for what the library may add to an exchange's fixed waits (a
// search's listening time, a serial line's pauses): 10% of them or 5 ms,
// whichever is larger.
double AllowedOverheadMs(double prescribedMs);

double Median(std::vector<double> values);
// The value below which the given fraction of the values lie (nearest rank).
double Percentile(std::vector<double> values, double fraction);

} // namespace lulib::bench
