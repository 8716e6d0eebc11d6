#pragma once

namespace lulib::bench {

// CPU time (user and system) of every thread of this process so far, seconds.
double ProcessCpuSeconds();
// Resident memory of this process now, megabytes.
double ResidentMegabytes();

} // namespace lulib::bench
