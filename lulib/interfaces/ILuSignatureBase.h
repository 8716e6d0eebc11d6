#pragma once

#include <vector>

namespace lulib {

// A lighthead's EEPROM image as the host sees it. Deliberately without a base
// and without a virtual destructor: images are always destroyed through their
// own class (CEepromSignature), never through this interface.
class ILuSignatureBase
{
public:
    virtual int GetFamily() = 0;
    virtual std::vector<unsigned char> GetId() = 0;
    virtual int GetPagesCount() = 0;
    virtual std::vector<unsigned char> GetPage(int page) = 0;
    virtual bool ArePagesFull() = 0;

protected:
    ~ILuSignatureBase() {}
};

} // namespace lulib
