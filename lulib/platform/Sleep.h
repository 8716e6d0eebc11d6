#pragma once

namespace lulib {

// Suspends the calling thread for the given number of milliseconds.
void Sleep(unsigned int milliseconds);

} // namespace lulib
