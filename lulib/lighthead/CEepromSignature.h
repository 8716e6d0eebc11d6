#pragma once

#include "interfaces/ILuSignatureBase.h"

#include <QByteArray>
#include <QList>

namespace lulib {

// Byte-exact image of a lighthead's 1-Wire EEPROM: the 8-byte chip identifier
// (byte 0 the family code) and the memory in pages of 32 bytes, each ending in
// a CRC-8 of the 31 bytes before it. A page is either 32 bytes or empty (not
// read yet). The number of pages always follows the family code in the id.
//
// Owners keep images as CEepromSignature: the interface has no virtual
// destructor, so an image is never destroyed through ILuSignatureBase.
class CEepromSignature final : public ILuSignatureBase
{
public:
    static constexpr int EEPROM_ID_SIZE = 8;
    static constexpr int EEPROM_PAGE_SIZE = 32;

    CEepromSignature();
    CEepromSignature(const CEepromSignature&) = default;
    CEepromSignature& operator=(const CEepromSignature&) = default;
    ~CEepromSignature() = default;

    // --- ILuSignatureBase ---
    int GetFamily() override;
    std::vector<unsigned char> GetId() override;
    int GetPagesCount() override;
    std::vector<unsigned char> GetPage(int page) override;
    bool ArePagesFull() override;

    int GetFamily() const;
    int GetPagesCount() const;
    bool ArePagesFull() const;

    static int GetPagesCountForFamily(int family);
    int GetIdSize() const { return m_id.size(); }
    int GetPagesSize() const { return EEPROM_PAGE_SIZE; }

    // Empty image: zero identifier, no pages.
    void Clear();
    // Blank image of the given chip family (all pages zero); a family the
    // table does not know leaves an empty image.
    void Create(int family);
    // Keeps the family code, zeroes the rest of the id and every page.
    void Reset();
    // A new chip: takes the id and empties every page.
    void SetId(const QByteArray& id);
    // Stores a page of exactly 32 bytes at a valid index; ignores anything else.
    void SetPage(int index, const QByteArray& data);
    QByteArray* GetPageQ(int index);
    const QByteArray* GetPageQ(int index) const;
    const QByteArray& GetIdQ() const { return m_id; }

    // Dallas/Maxim 1-Wire CRC-8 (reflected polynomial 0x8C, initial value 0).
    static quint8 CalcCRC(const QByteArray& data);
    // Sets the last byte of every non-empty page to the CRC of the bytes before it.
    void UpdateCRC();
    // Copies identifier and complete pages of any image; null clears.
    void CopyFrom(ILuSignatureBase* other);

private:
    QByteArray m_id;
    QList<QByteArray> m_pages;
};

} // namespace lulib
