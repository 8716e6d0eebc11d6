#pragma once

#include <type_traits>

namespace lulib {

// Writes a field of the controller model only when its value changes: a host
// thread may be reading it while a search sets up a controller again for the
// same device, and an unchanged text must never be seen half written.
// The value converts to the field's type (the type is the field's alone).
template <typename T>
void AssignIfChanged(T& field, const std::common_type_t<T>& value)
{
    if (!(field == value))
        field = value;
}

} // namespace lulib
