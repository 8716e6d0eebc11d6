#pragma once

#include "interfaces/ILuSignatureBase.h"

#include <LuLibSDK.h>

#include <vector>

namespace lulib {

// A controller's lighthead EEPROM image seen through the C API. Being an
// ILuSignatureBase, the client's own image copies it straight through
// (CEepromSignature::CopyFrom).
class ILuSignatureInterface : public ILuSignatureBase
{
public:
    explicit ILuSignatureInterface(void* handle = nullptr) : m_handle(handle) {}
    ILuSignatureInterface(const ILuSignatureInterface&) = default;
    ILuSignatureInterface& operator=(const ILuSignatureInterface&) = default;
    ~ILuSignatureInterface() = default;

    void* GetHandle() const { return m_handle; }

    int GetFamily() override { return lulib_ILuSignature_GetFamily(Raw()); }
    std::vector<unsigned char> GetId() override;
    int GetPagesCount() override { return lulib_ILuSignature_GetPagesCount(Raw()); }
    std::vector<unsigned char> GetPage(int page) override;
    bool ArePagesFull() override { return lulib_ILuSignature_ArePagesFull(Raw()); }

private:
    ::ILuSignatureBase* Raw() const { return static_cast<::ILuSignatureBase*>(m_handle); }
    void* m_handle;
};

} // namespace lulib
