#pragma once

// Diagnostics of the library's own invariants and of misuse by callers.
// An assertion logs the source file and the condition and never ends the
// program: data from a device, a file or a host must not stop the process.

namespace lulib {
void ReportAssertion(const char* file, int line, const char* condition);
}

#define LU_ASSERT(condition) \
    do { \
        if (!(condition)) \
            ::lulib::ReportAssertion(__FILE__, __LINE__, #condition); \
    } while (0)
