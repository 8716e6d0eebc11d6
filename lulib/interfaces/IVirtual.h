#pragma once

namespace lulib {

// Common root of the library's interfaces: destroying an object through any
// of its interface views destroys the whole object.
class IVirtual
{
public:
    virtual ~IVirtual() {}
};

} // namespace lulib
