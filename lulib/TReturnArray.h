#pragma once

#include <QtGlobal>

#include <cstddef>

namespace lulib {

// An array handed to a C host as a pointer and a count. The record owns its
// block; data is null exactly when count is 0.
template <typename T>
struct TReturnArray
{
    T* data = nullptr;
    quint32 count = 0;

    TReturnArray() = default;
    TReturnArray(const TReturnArray&) = delete;
    TReturnArray& operator=(const TReturnArray&) = delete;
    ~TReturnArray() { delete[] data; }

    // Copies the elements in; a block of the same size is reused.
    template <typename List>
    void AssignFrom(const List& elements)
    {
        const quint32 n = quint32(elements.size());
        if (n != count) {
            delete[] data;
            data = n > 0 ? new T[n] : nullptr;
            count = n;
        }
        quint32 i = 0;
        for (const auto& element : elements)
            data[i++] = element;
    }
};

} // namespace lulib
