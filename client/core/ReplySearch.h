#pragma once

#include <cstddef>

namespace lulib {

// True when the first bufferSize bytes of buffer hold the needle. A raw
// reply has neither terminator nor length: it is searched as bytes within
// its buffer, never read as a C string.
bool ContainsBytes(const char* buffer, std::size_t bufferSize, const char* needle, std::size_t needleSize);

} // namespace lulib
