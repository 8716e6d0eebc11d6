/*
 * Finds a byte sequence inside a buffer of known length.
 */
#include "ReplySearch.h"

#include <algorithm>

namespace lulib {

bool ContainsBytes(const char* buffer, std::size_t bufferSize, const char* needle, std::size_t needleSize)
{
    // An empty needle, for which std::search would report a match, gives false.
    if (!buffer || !needle || needleSize == 0 || needleSize > bufferSize)
        return false;
    const char* end = buffer + bufferSize;
    return std::search(buffer, end, needle, needle + needleSize) != end;
}

} // namespace lulib
