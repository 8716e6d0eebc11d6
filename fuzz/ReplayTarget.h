#pragma once

#include <cstddef>
#include <cstdint>

// The replay program holds every fuzz target; each one's entry function is
// compiled under a name of its own and registered here by name.
namespace lulib::fuzz {

using ReplayEntry = int (*)(const uint8_t* data, size_t size);

// Adds a target to the program's list; returns true so that a
// namespace-scope constant can hold the registration.
bool RegisterReplayTarget(const char* name, ReplayEntry entry);

} // namespace lulib::fuzz
