#pragma once

// Conversions between the C API and the library's own types, shared by the
// exported functions.

#include "CThreadReturnStore.h"
#include "LibraryGlobals.h"

#include <QString>

namespace lulib {

// Puts text into the calling thread's text entry and returns its characters.
inline const char* ReturnText(unsigned int entry, const QString& text)
{
    QByteArray& slot = g_threadReturnStore->GetReturnString(entry);
    slot = text.toUtf8();
    return slot.constData();
}

inline QString FromCText(const char* text)
{
    return QString::fromUtf8(text);
}

// Copies elements into an array entry of the calling thread and hands out
// its block and count.
template <typename T, typename List>
void ReturnArray(TReturnArray<T>& entry, const List& elements, T** data, unsigned int* count)
{
    entry.AssignFrom(elements);
    *data = entry.data;
    *count = entry.count;
}

} // namespace lulib
