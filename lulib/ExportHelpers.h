#pragma once

// Conversions between the C API and the library's own types, shared by the
// exported functions.

#include "CThreadReturnStore.h"
#include "LibraryGlobals.h"

#include <QString>

#include <cstring>

namespace lulib {

// Puts text into the calling thread's text entry and returns its characters.
// The text is copied into the entry's own block, so the entry keeps its
// address while the texts fit the block it already has.
inline const char* ReturnText(unsigned int entry, const QString& text)
{
    QByteArray& slot = g_threadReturnStore->GetReturnString(entry);
    const QByteArray utf8 = text.toUtf8();
    slot.resize(utf8.size());
    memcpy(slot.data(), utf8.constData(), size_t(utf8.size()));
    return slot.constData();
}

inline QString FromCText(const char* text)
{
    return QString::fromUtf8(text);
}

// Copies elements into an array entry of the calling thread and hands out
// its block and count. A null out-parameter is one the host does not want.
template <typename T, typename List>
void ReturnArray(TReturnArray<T>& entry, const List& elements, T** data, unsigned int* count)
{
    entry.AssignFrom(elements);
    if (data)
        *data = entry.data;
    if (count)
        *count = entry.count;
}

} // namespace lulib
