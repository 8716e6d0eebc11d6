#include "ILuSignatureInterface.h"

namespace lulib {

namespace {

// The library's array lives in its per-thread slot: copy it before the next call.
std::vector<unsigned char> CopyBytes(const unsigned char* bytes, unsigned int count)
{
    if (!bytes || count == 0)
        return {};
    return std::vector<unsigned char>(bytes, bytes + count);
}

} // namespace

std::vector<unsigned char> ILuSignatureInterface::GetId()
{
    unsigned char* bytes = nullptr;
    unsigned int count = 0;
    lulib_ILuSignature_GetId(Raw(), &bytes, &count);
    return CopyBytes(bytes, count);
}

std::vector<unsigned char> ILuSignatureInterface::GetPage(int page)
{
    unsigned char* bytes = nullptr;
    unsigned int count = 0;
    lulib_ILuSignature_GetPage(Raw(), page, &bytes, &count);
    return CopyBytes(bytes, count);
}

} // namespace lulib
