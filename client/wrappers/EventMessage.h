#pragma once

#include <QMetaType>

#include <cstdint>
#include <string>

namespace lulib {

// One library event as the client keeps it: the texts are copied out of the
// library's record, which is valid only during the callback.
typedef struct _EventMessage
{
    uint32_t type = 0;      // the library's message type; not shown
    int64_t time = 0;       // seconds since 1970-01-01 UTC
    uint32_t priority = 0;  // 0 info, 1 warning, 2 error, 3 critical error
    uint32_t code = 0;      // 0 for the library's own texts, else the device's message number
    std::string text;
    std::string source;     // "LuLibAPI" or "Controller"
} EventMessage;

} // namespace lulib

Q_DECLARE_METATYPE(lulib::EventMessage)
