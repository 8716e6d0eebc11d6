#pragma once

#include <string>

namespace lulib {

// A copyable value holding one library handle and offering the operations of
// Interface on it. The library owns every object behind a handle; nothing
// here frees one, so no value may be used after lulib::ExitLuLibAPI.
template <class Interface, class Handle>
class TInterfaceBase : public Interface
{
public:
    TInterfaceBase() = default;
    explicit TInterfaceBase(Handle handle) { this->m_handle = handle; }

    Handle GetHandle() const { return this->m_handle; }
    bool IsNull() const { return this->m_handle == nullptr; }

    bool operator==(const TInterfaceBase& other) const { return this->m_handle == other.m_handle; }
    bool operator!=(const TInterfaceBase& other) const { return this->m_handle != other.m_handle; }
};

// The wrappers' texts: the library's per-thread text slot is reused by the
// next call, so every text is copied at once (a null pointer reads as "").
inline std::string CopyLibraryText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace lulib
