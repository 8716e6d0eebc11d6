#pragma once

// Diagnostics of the library's own invariants and of misuse by callers.
// An assertion logs the source file and the condition and never ends the
// program: data from a device, a file or a host must not stop the process.

namespace lulib {
void ReportAssertion(const char* file, int line, const char* condition);
}

// The desktop program builds the shared classes with LULIB_NO_ASSERTIONS:
// there the condition is compiled but never evaluated.
#ifdef LULIB_NO_ASSERTIONS
#define LU_ASSERT(condition) \
    do { \
        (void)sizeof(!(condition)); \
    } while (0)
#else
#define LU_ASSERT(condition) \
    do { \
        if (!(condition)) \
            ::lulib::ReportAssertion(__FILE__, __LINE__, #condition); \
    } while (0)
#endif
