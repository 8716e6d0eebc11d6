/*
 * Prints a failed assertion's file, line and condition to standard error, then returns.
 */
#include "LuAssert.h"

#include <cstdio>

namespace lulib {

void ReportAssertion(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "LuLibSDK assertion failed: %s:%d: %s\n", file, line, condition);
}

} // namespace lulib
