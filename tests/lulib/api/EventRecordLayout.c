/* The public header compiles as C, and the event record has the layout of
 * its fields in order at their natural alignment. */
#include "LuLibSDK.h"

#include <stddef.h>

_Static_assert(sizeof(bool) == 1, "one-byte bool");
_Static_assert(offsetof(lulib_EventMessage, type) == 0, "type");
_Static_assert(offsetof(lulib_EventMessage, time) == 8, "time");
_Static_assert(offsetof(lulib_EventMessage, priority) == 16, "priority");
_Static_assert(offsetof(lulib_EventMessage, code) == 20, "code");
_Static_assert(offsetof(lulib_EventMessage, text) == 24, "text");
_Static_assert(offsetof(lulib_EventMessage, source) == 32, "source");
_Static_assert(sizeof(lulib_EventMessage) == 40, "size");

/* Offsets as a C compiler sees them, for comparison with C++. */
size_t EventRecordOffsetC(int field)
{
    switch (field) {
    case 0: return offsetof(lulib_EventMessage, type);
    case 1: return offsetof(lulib_EventMessage, time);
    case 2: return offsetof(lulib_EventMessage, priority);
    case 3: return offsetof(lulib_EventMessage, code);
    case 4: return offsetof(lulib_EventMessage, text);
    case 5: return offsetof(lulib_EventMessage, source);
    default: return sizeof(lulib_EventMessage);
    }
}
