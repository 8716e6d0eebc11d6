#pragma once

#include <QString>
#include <QtGlobal>

namespace lulib {

typedef quint32 EventPriority;
enum : quint32 {
    EVENT_PRIORITY_INFO = 0,
    EVENT_PRIORITY_WARNING = 1,
    EVENT_PRIORITY_ERROR = 2,
    EVENT_PRIORITY_CRITICAL_ERROR = 3
};

// One log event, passed by value.
struct EventMessage
{
    quint32 type = 0;      // 1 in every event the library fires
    qint64 time = 0;       // seconds since 1970-01-01 00:00 UTC
    quint32 priority = 0;  // EventPriority
    quint32 code = 0;      // 0 for the library's own texts, else the device's message number
    QString text;
    QString source;        // "LuLibAPI" or "Controller"
};

} // namespace lulib
