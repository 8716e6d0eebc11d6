/*
 * Tests of CEepromSignature, an image made of an 8-byte id and a number of 32-byte pages, where
 * the id's first byte is a family code. Create, SetId and Reset set the page count from the family
 * through GetPagesCountForFamily. SetId leaves the pages empty until SetPage fills them, and
 * ArePagesFull turns true only once every page is set. UpdateCRC writes a checksum into the last
 * byte of each non-empty page, so CalcCRC over the whole page then gives 0. CopyFrom copies the id
 * and the pages, and pages the source never set stay empty in the copy.
 */
#include "lighthead/CEepromSignature.h"

#include <gtest/gtest.h>

using lulib::CEepromSignature;

namespace {

// Each int is cut to one byte by the char cast; the tests pass 8 bytes for a valid id and 7 to try
// a wrong length.
QByteArray Id(std::initializer_list<int> bytes)
{
    QByteArray id;
    for (int b : bytes)
        id.append(static_cast<char>(b));
    return id;
}

std::vector<unsigned char> Bytes(const QByteArray& data)
{
    // GetId and GetPage return unsigned bytes, so QByteArray data is turned into that form before
    // it is compared.
    return std::vector<unsigned char>(data.cbegin(), data.cend());
}

// A page of 32 bytes counting up from start.
QByteArray CountingPage(int start)
{
    // CountingPage(i) differs from CountingPage(j) for i != j, so a page written to the wrong
    // index shows up in the checks.
    QByteArray page(32, '\0');
    for (int i = 0; i < 32; ++i)
        page[i] = static_cast<char>(start + i);
    return page;
}

} // namespace

TEST(CEepromSignature, NewImageIsEmpty)
{
    CEepromSignature s;
    EXPECT_EQ(s.GetFamily(), 0);
    EXPECT_EQ(s.GetPagesCount(), 0);
    EXPECT_FALSE(s.ArePagesFull());
    EXPECT_TRUE(s.GetPage(0).empty());
    // A new image has an all-zero 8-byte id, and the id and page sizes are 8 and 32 even with no
    // family set.
    EXPECT_EQ(s.GetId(), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(s.GetIdSize(), 8);
    EXPECT_EQ(s.GetPagesSize(), 32);
}

TEST(CEepromSignature, PagesPerFamily)
{
    EXPECT_EQ(CEepromSignature::GetPagesCountForFamily(0x20), 4);
    EXPECT_EQ(CEepromSignature::GetPagesCountForFamily(0x23), 16);
    EXPECT_EQ(CEepromSignature::GetPagesCountForFamily(0x43), 80);
    // Codes the table does not know, here 0x42 and 0, give no pages.
    EXPECT_EQ(CEepromSignature::GetPagesCountForFamily(0x42), 0);
    EXPECT_EQ(CEepromSignature::GetPagesCountForFamily(0), 0);
}

TEST(CEepromSignature, CreateGivesBlankFullImage)
{
    CEepromSignature s;
    s.Create(0x23);
    EXPECT_EQ(s.GetId(), Bytes(Id({0x23, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(s.GetPagesCount(), 16);
    EXPECT_TRUE(s.ArePagesFull());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.GetPage(i), std::vector<unsigned char>(32, 0));
    // The checksum of 31 zero bytes is 0: nothing changes.
    s.UpdateCRC();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.GetPage(i), std::vector<unsigned char>(32, 0));
}

TEST(CEepromSignature, CreateWithUnknownFamilyLeavesEmptyImage)
{
    CEepromSignature s;
    s.Create(0x23);
    // Creating an unknown family after a known one also clears the earlier id, instead of keeping
    // the 16 pages of 0x23.
    s.Create(0x42);
    EXPECT_EQ(s.GetId(), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(s.GetPagesCount(), 0);
    EXPECT_FALSE(s.ArePagesFull());
}

TEST(CEepromSignature, SetIdEmptiesPagesUntilAllAreSet)
{
    CEepromSignature s;
    s.SetId(Id({0x43, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.GetId(), Bytes(Id({0x43, 1, 2, 3, 4, 5, 6, 7})));
    ASSERT_EQ(s.GetPagesCount(), 80);
    EXPECT_FALSE(s.ArePagesFull());
    EXPECT_TRUE(s.GetPage(79).empty());
    // Pages are filled from the last down, so the image is still not full with 79 of its 80 pages
    // set; only page 0 completes it.
    for (int i = 79; i >= 1; --i)
        s.SetPage(i, CountingPage(i));
    EXPECT_FALSE(s.ArePagesFull());
    s.SetPage(0, CountingPage(0));
    EXPECT_TRUE(s.ArePagesFull());
    EXPECT_EQ(s.GetPage(7), Bytes(CountingPage(7)));
}

TEST(CEepromSignature, SetIdOfWrongLengthResets)
{
    CEepromSignature s;
    s.SetId(Id({0x23, 9, 9, 9, 9, 9, 9, 9}));
    s.SetPage(2, CountingPage(5));
    // A 7-byte id is not taken: the family byte 0x23 is kept, the other id bytes are zeroed and
    // all 16 pages become 32 zero bytes, which counts as full, so the earlier content of page 2 is
    // gone.
    s.SetId(Id({0x23, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.GetId(), Bytes(Id({0x23, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(s.GetPagesCount(), 16);
    EXPECT_TRUE(s.ArePagesFull());
    EXPECT_EQ(s.GetPage(2), std::vector<unsigned char>(32, 0));
}

TEST(CEepromSignature, SetIdOfUnknownFamilyKeepsOnlyTheCode)
{
    CEepromSignature s;
    // For an unknown family the id keeps only its first byte and no pages are made.
    s.SetId(Id({0x11, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.GetId(), Bytes(Id({0x11, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(s.GetFamily(), 0x11);
    EXPECT_EQ(s.GetPagesCount(), 0);
    EXPECT_FALSE(s.ArePagesFull());
}

TEST(CEepromSignature, FamilyCodeIsSigned)
{
    CEepromSignature s;
    // 0x9A is 154, and read as a signed byte it is 154 - 256 = -102; a negative family maps to no
    // pages.
    s.SetId(Id({0x9A, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.GetFamily(), -102);
    EXPECT_EQ(s.GetPagesCount(), 0);
}

TEST(CEepromSignature, ResetKeepsFamilyAndZeroesPages)
{
    CEepromSignature s;
    s.SetId(Id({0x20, 1, 2, 3, 4, 5, 6, 7}));
    s.SetPage(1, CountingPage(1));
    // Reset keeps the current family, zeroes the id bytes after it and fills the 4 pages of 0x20
    // with zeros.
    s.Reset();
    EXPECT_EQ(s.GetId(), Bytes(Id({0x20, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(s.GetPagesCount(), 4);
    EXPECT_TRUE(s.ArePagesFull());
    EXPECT_EQ(s.GetPage(1), std::vector<unsigned char>(32, 0));
}

TEST(CEepromSignature, SetPageIgnoresWrongSizeAndIndex)
{
    CEepromSignature s;
    s.Create(0x23);
    // 31 and 33 bytes miss the 32-byte page size, and 16 is one past the last index of a 16-page
    // image; none of these writes may change a page.
    s.SetPage(3, QByteArray(31, 'x'));
    s.SetPage(3, QByteArray(33, 'x'));
    s.SetPage(16, CountingPage(1));
    s.SetPage(-1, CountingPage(1));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.GetPage(i), std::vector<unsigned char>(32, 0));
    EXPECT_TRUE(s.GetPage(16).empty());
    EXPECT_TRUE(s.GetPage(-1).empty());
    EXPECT_EQ(s.GetPageQ(16), nullptr);
    EXPECT_EQ(s.GetPageQ(-1), nullptr);
    ASSERT_NE(s.GetPageQ(15), nullptr);
}

TEST(CEepromSignature, CrcOfCheckString)
{
    EXPECT_EQ(CEepromSignature::CalcCRC(QByteArray("123456789")), 0xA1);
    EXPECT_EQ(CEepromSignature::CalcCRC(QByteArray()), 0);
    EXPECT_EQ(CEepromSignature::CalcCRC(QByteArray(31, '\0')), 0);
}

TEST(CEepromSignature, UpdateCrcMakesEveryPageCheckToZero)
{
    CEepromSignature s;
    s.Create(0x23);
    for (int i = 0; i < 16; ++i)
        s.SetPage(i, CountingPage(i * 7));
    // After UpdateCRC, byte 31 holds the checksum of bytes 0 to 30, so CalcCRC over all 32 bytes
    // yields 0, and the first 31 bytes keep the data that was written.
    s.UpdateCRC();
    for (int i = 0; i < 16; ++i) {
        const QByteArray page = *s.GetPageQ(i);
        EXPECT_EQ(CEepromSignature::CalcCRC(page), 0) << "page " << i;
        EXPECT_EQ(static_cast<quint8>(page.at(31)), CEepromSignature::CalcCRC(page.left(31)));
        EXPECT_EQ(page.left(31), CountingPage(i * 7).left(31));
    }
}

TEST(CEepromSignature, UpdateCrcLeavesEmptyPagesAlone)
{
    CEepromSignature s;
    s.SetId(Id({0x20, 0, 0, 0, 0, 0, 0, 1}));
    s.SetPage(1, CountingPage(3));
    // Page 0 was never set, so UpdateCRC skips it instead of giving it a checksum, and it stays
    // empty.
    s.UpdateCRC();
    EXPECT_TRUE(s.GetPage(0).empty());
    EXPECT_EQ(CEepromSignature::CalcCRC(*s.GetPageQ(1)), 0);
}

TEST(CEepromSignature, CopyFromNullClears)
{
    CEepromSignature s;
    s.Create(0x43);
    s.CopyFrom(nullptr);
    EXPECT_EQ(s.GetId(), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(s.GetPagesCount(), 0);
}

TEST(CEepromSignature, CopyFromKeepsIncompletePagesEmpty)
{
    CEepromSignature source;
    source.SetId(Id({0x23, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 16; ++i) {
        if (i != 5)
            source.SetPage(i, CountingPage(i));
    }
    CEepromSignature copy;
    // Page 5 was not set on the source, so it is empty in the copy too and the copy is not full.
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetId(), source.GetId());
    EXPECT_EQ(copy.GetPagesCount(), 16);
    EXPECT_TRUE(copy.GetPage(5).empty());
    EXPECT_EQ(copy.GetPage(6), Bytes(CountingPage(6)));
    EXPECT_FALSE(copy.ArePagesFull());

    source.SetPage(5, CountingPage(5));
    copy.CopyFrom(&source);
    EXPECT_TRUE(copy.ArePagesFull());
    // Copying an image onto itself keeps it.
    copy.CopyFrom(&copy);
    EXPECT_TRUE(copy.ArePagesFull());
    EXPECT_EQ(copy.GetPage(5), Bytes(CountingPage(5)));
}

TEST(CEepromSignature, CopiesAreIndependentValues)
{
    CEepromSignature a;
    a.Create(0x20);
    CEepromSignature b = a;
    // Filling page 0 of a through the pointer from GetPageQ must not reach b, so the copy made at
    // construction holds its own pages.
    a.GetPageQ(0)->fill('x');
    EXPECT_EQ(b.GetPage(0), std::vector<unsigned char>(32, 0));
}
