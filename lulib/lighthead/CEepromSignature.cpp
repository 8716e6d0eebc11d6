/*
 * Holds a 1-Wire EEPROM image: an 8-byte identifier whose first byte, the family code, fixes how
 * many 32-byte pages there are. Create, Reset and SetId rebuild the page list to match the family,
 * SetPage fills single pages, and UpdateCRC closes each page with its checksum after writing. The
 * non-const interface methods forward to const overloads, and CopyFrom goes through the interface
 * only, so any signature implementation can be copied.
 */
#include "CEepromSignature.h"

#include "LuAssert.h"

namespace lulib {

namespace {

std::vector<unsigned char> ToVector(const QByteArray& bytes)
{
    // Copies the bytes into a new vector.
    return std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
}

} // namespace

CEepromSignature::CEepromSignature()
    : m_id(EEPROM_ID_SIZE, '\0')
{
}

int CEepromSignature::GetFamily()
{
    // Forwards to the const overload, so both share one implementation.
    return static_cast<const CEepromSignature*>(this)->GetFamily();
}

int CEepromSignature::GetFamily() const
{
    // Signed on purpose: codes 0x80 to 0xFF come out negative.
    return m_id.isEmpty() ? 0 : static_cast<qint8>(m_id.at(0));
}

std::vector<unsigned char> CEepromSignature::GetId()
{
    return ToVector(m_id);
}

int CEepromSignature::GetPagesCount()
{
    return static_cast<const CEepromSignature*>(this)->GetPagesCount();
}

int CEepromSignature::GetPagesCount() const
{
    LU_ASSERT(m_id.size() == EEPROM_ID_SIZE);
    // A family missing from the table gives 0 pages.
    return GetPagesCountForFamily(GetFamily());
}

std::vector<unsigned char> CEepromSignature::GetPage(int page)
{
    const QByteArray* data = GetPageQ(page);
    return data ? ToVector(*data) : std::vector<unsigned char>();
}

bool CEepromSignature::ArePagesFull()
{
    return static_cast<const CEepromSignature*>(this)->ArePagesFull();
}

bool CEepromSignature::ArePagesFull() const
{
    const int count = GetPagesCount();
    // An image of an unknown family, or empty, is never full.
    if (count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        // Relies on the page list holding at least count entries, which the methods that set the
        // id keep.
        if (m_pages.at(i).size() != EEPROM_PAGE_SIZE)
            return false;
    }
    return true;
}

// 0x20 gives 128 bytes of memory, 0x23 512 and 0x43 2560.
int CEepromSignature::GetPagesCountForFamily(int family)
{
    switch (family) {
    case 0x20:
        return 4;
    case 0x23:
        return 16;
    case 0x43:
        return 80;
    default:
        return 0;
    }
}

void CEepromSignature::Clear()
{
    m_id.fill('\0', EEPROM_ID_SIZE);
    m_pages.clear();
}

void CEepromSignature::Create(int family)
{
    const int count = GetPagesCountForFamily(family);
    // Cleared before the check, so an unknown family leaves an empty image.
    Clear();
    if (count == 0)
        return;
    // Only the family byte is set; the rest of the id stays zero.
    m_id[0] = static_cast<char>(family & 0xFF);
    for (int i = 0; i < count; ++i)
        m_pages.append(QByteArray(EEPROM_PAGE_SIZE, '\0'));
}

void CEepromSignature::Reset()
{
    // Read before the id is zeroed, as the fill below erases it.
    const int family = GetFamily();
    m_id.fill('\0', EEPROM_ID_SIZE);
    m_id[0] = static_cast<char>(family & 0xFF);
    m_pages.clear();
    const int count = GetPagesCountForFamily(family);
    for (int i = 0; i < count; ++i)
        m_pages.append(QByteArray(EEPROM_PAGE_SIZE, '\0'));
}

void CEepromSignature::SetId(const QByteArray& id)
{
    LU_ASSERT(id.size() == GetIdSize());
    // A wrong-sized id leaves a blank image of the current family.
    if (id.size() != GetIdSize()) {
        Reset();
        return;
    }
    m_id = id;
    const int count = GetPagesCount();
    // m_id already holds the new id, so Reset keeps its unknown family, zeroes the rest and builds
    // no pages.
    if (count == 0) {
        Reset();
        return;
    }
    // Pages start empty, meaning not read, so ArePagesFull is false until each one is set.
    m_pages.clear();
    for (int i = 0; i < count; ++i)
        m_pages.append(QByteArray());
}

void CEepromSignature::SetPage(int index, const QByteArray& data)
{
    LU_ASSERT(data.size() == GetPagesSize());
    // Anything that does not fit is dropped without notice.
    if (data.size() != GetPagesSize() || index < 0 || index >= GetPagesCount())
        return;
    m_pages[index] = data;
}

QByteArray* CEepromSignature::GetPageQ(int index)
{
    if (index < 0 || index >= GetPagesCount())
        return nullptr;
    return &m_pages[index];
}

const QByteArray* CEepromSignature::GetPageQ(int index) const
{
    if (index < 0 || index >= GetPagesCount())
        return nullptr;
    return &m_pages.at(index);
}

quint8 CEepromSignature::CalcCRC(const QByteArray& data)
{
    quint8 crc = 0;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint8>((crc >> 1) ^ 0x8C) : static_cast<quint8>(crc >> 1);
    }
    return crc;
}

void CEepromSignature::UpdateCRC()
{
    const int count = GetPagesCount();
    for (int i = 0; i < count; ++i) {
        QByteArray& page = m_pages[i];
        // Empty pages, not read yet, get no CRC.
        if (page.size() <= 1)
            continue;
        // The CRC of the first 31 bytes goes into byte 31, after which the CRC over all 32 bytes
        // is 0, as the assertion checks.
        page[page.size() - 1] = static_cast<char>(CalcCRC(page.left(page.size() - 1)));
        LU_ASSERT(CEepromSignature::CalcCRC(m_pages[i]) == 0);
    }
}

void CEepromSignature::CopyFrom(ILuSignatureBase* other)
{
    // Copying onto itself would empty its own pages through SetId before they were read.
    if (other == this)
        return;
    if (!other) {
        Clear();
        return;
    }
    const std::vector<unsigned char> id = other->GetId();
    // SetId empties the pages and sizes the list from the new family; an id of the wrong size
    // resets instead.
    SetId(QByteArray(reinterpret_cast<const char*>(id.data()), static_cast<int>(id.size())));
    // The source's count is used, and SetPage ignores indices beyond this image's count.
    const int count = other->GetPagesCount();
    for (int i = 0; i < count; ++i) {
        const std::vector<unsigned char> page = other->GetPage(i);
        // Incomplete pages of the source stay empty here.
        if (page.size() == static_cast<size_t>(EEPROM_PAGE_SIZE))
            SetPage(i, QByteArray(reinterpret_cast<const char*>(page.data()), EEPROM_PAGE_SIZE));
    }
}

} // namespace lulib
