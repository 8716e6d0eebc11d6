#pragma once

#include <sys/types.h>

namespace lulib {

// A child process the program started and no longer watches (what watched
// it went first, or its watch ended) is reaped here once it ends, so that a
// program that runs for months gathers no zombies. Its end is looked for at
// once and then by a poll on the application's thread while any is left,
// never by waiting for it. Called on the application's thread.
void ReapWhenEnded(pid_t pid);

} // namespace lulib
