/*
 * Tests encoding a lighthead description into the 32-byte pages of a CEepromSignature and decoding
 * it back. Page 0 is a header with an "LDID" tag and the circuit count at offset 6. Pages 1 and 2
 * hold the vendor and model texts. Each circuit fills one page from page 4 on. The last byte of
 * every page is a checksum. The chip family sets the page count (0x20 gives 4, 0x23 gives 16, 0x43
 * gives 80), and the circuit capacity is that count minus 4. Fields are scaled into 1- or 2-byte
 * integers with the high byte first, and some zero values decode as 1.
 */
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CEepromSignature.h"

#include "LedDataExpectations.h"

#include <gtest/gtest.h>

#include <limits>

using lulib::CDIDLightheadFormat;
using lulib::CEepromSignature;
using lulib::CLightheadLEDData;

namespace {

// A missing page gives an empty array, so comparisons fail instead of dereferencing null.
QByteArray Page(const CEepromSignature& s, int index)
{
    const QByteArray* page = s.GetPageQ(index);
    return page ? *page : QByteArray();
}

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The wavelength 47.9 has a fraction so that the truncation on encoding shows.
CLightheadLEDData RedCircuit()
{
    CLightheadLEDData c;
    c.description = "RED 625";
    c.user_data = 0xBEEF;
    c.joined_channel_count = 2;
    c.serial_count = 3;
    c.parallel_count = 4;
    c.led_type_id = 0x1234;
    c.led_wavelength = 47.9;
    c.led_uf = 3.2;
    c.led_rf = 0.75;
    c.led_max_dc_current = 0.35;
    c.led_max_pulse_current = 1.5;
    c.led_max_dc_power = 1.2;
    c.led_rc_thermal = 0.0012;
    c.led_max_on_time = 0.005;
    return c;
}

// With one circuit, the circuit lands in page 4.
CDIDLightheadFormat Encoded(const CLightheadLEDData& circuit, CEepromSignature& s)
{
    CDIDLightheadFormat f;
    f.m_circuits.append(circuit);
    f.WriteToSignature(s);
    return f;
}

} // namespace

// The page layout byte for byte: header, a text page and a circuit page with
// their checksums.
TEST(CDIDLightheadFormat, EncodesTheHardwareLayout)
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_circuits.append(RedCircuit());
    CEepromSignature s;
    EXPECT_TRUE(f.WriteToSignature(s));
    EXPECT_TRUE(f.m_isValid);

    // Writing into an empty signature makes a full 16-page image of family 0x23.
    EXPECT_EQ(s.GetFamily(), 0x23);
    ASSERT_TRUE(s.ArePagesFull());
    EXPECT_EQ(Page(s, 0), Hex("4c4449440000010000000000000000000000000000000000000000000000004c"));
    EXPECT_EQ(Page(s, 1), Hex("427269766f6e61000000000000000000000000000000000000000000000000d5"));
    // An empty text page is all zeros, checksum byte included.
    EXPECT_EQ(Page(s, 2), QByteArray(32, '\0'));
    EXPECT_EQ(Page(s, 4), Hex("020304015e05dc04b0007801f4000140004b12342fbeef524544203632350084"));
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(Page(s, i), QByteArray(32, '\0')) << "page " << i;
}

TEST(CDIDLightheadFormat, RoundTripOfADescription)
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_model = "RL-120";
    f.m_serialNumber = QByteArray(31, 'S');  // no terminating zero in the page
    CLightheadLEDData second = RedCircuit();
    second.description = "12345678";
    // Joined counts of 2 and then 255 put the circuits' first channels at 0, 2 and 257.
    second.joined_channel_count = 255;
    // 65.535 is the largest DC current two bytes hold (0xFFFF thousandths), and 0.65535 is the
    // largest on time (0xFFFF units of 10 µs).
    second.led_max_dc_current = 65.535;
    second.led_wavelength = 255;
    CLightheadLEDData third = RedCircuit();
    third.description.clear();
    third.led_max_on_time = 0.65535;
    f.m_circuits = {RedCircuit(), second, third};

    CEepromSignature s;
    // Pages filled with 0x55 under a family 0x23 id show that the writer overwrites the bytes it
    // later decodes.
    s.SetId(Hex("2301020304050607"));
    for (int i = 0; i < 16; ++i)
        s.SetPage(i, QByteArray(32, '\x55'));
    ASSERT_TRUE(f.WriteToSignature(s));
    // A full image keeps its identifier.
    EXPECT_EQ(s.GetIdQ(), Hex("2301020304050607"));

    CDIDLightheadFormat d;
    ASSERT_TRUE(d.ReadFromSignature(s));
    EXPECT_TRUE(d.m_isValid);
    EXPECT_EQ(d.m_signatureIdString, QStringLiteral("2301020304050607"));
    EXPECT_EQ(d.m_vendor, f.m_vendor);
    EXPECT_EQ(d.m_model, f.m_model);
    EXPECT_EQ(d.m_serialNumber, f.m_serialNumber);
    ASSERT_EQ(d.m_circuits.size(), 3);
    const int firstChannels[] = {0, 2, 257};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CLightheadLEDData expected = f.m_circuits.at(i);
        // The wavelength goes through one byte and loses its fraction, so 47.9 comes back as 47.
        expected.led_wavelength = static_cast<int>(expected.led_wavelength);  // a whole byte
        ExpectSameRecord(expected, d.m_circuits.at(i));
        EXPECT_EQ(d.m_circuits.at(i).first_channel, firstChannels[i]);
    }
}

// One scaled or byte field written with a value: the two (or one) bytes it
// leaves in the circuit page, and what decoding gives back.
struct FieldVector
{
    const char* name;
    void (*set)(CLightheadLEDData&, double);
    double (*get)(const CLightheadLEDData&);
    double value;
    // offset is the byte offset within the circuit page, and size is 1 or 2 bytes. stored reads
    // the first byte as the high byte.
    int offset;
    int size;
    unsigned stored;
    double decoded;
};

// Expands to the name, setter and getter of one member, filling the first three initializers of a
// FieldVector.
#define FIELD(f) \
    #f, [](CLightheadLEDData& c, double v) { c.f = v; }, [](const CLightheadLEDData& c) { return double(c.f); }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const FieldVector kFieldVectors[] = {
    {FIELD(led_max_dc_current), 0.35, 3, 2, 0x015E, 0.35},
    {FIELD(led_max_dc_current), 70.0, 3, 2, 0x1170, 4.464},       // low 16 bits of 70000
    {FIELD(led_max_dc_current), 65.535, 3, 2, 0xFFFF, 65.535},
    {FIELD(led_max_dc_current), 65.5355, 3, 2, 0x0000, 0.0},      // 65536 wraps
    {FIELD(led_max_dc_current), 0.0005, 3, 2, 0x0001, 0.001},     // half a unit rounds up
    {FIELD(led_max_dc_current), 0.0004999, 3, 2, 0x0000, 0.0},
    {FIELD(led_max_dc_current), -0.0004, 3, 2, 0x0000, 0.0},      // -0.4 + 0.5 truncates to 0
    {FIELD(led_max_dc_current), -0.002, 3, 2, 0xFFFF, 65.535},    // -1.5 truncates to -1
    {FIELD(led_max_dc_current), kNaN, 3, 2, 0x0000, 0.0},
    {FIELD(led_max_dc_current), kInf, 3, 2, 0x0000, 0.0},
    {FIELD(led_max_dc_current), -kInf, 3, 2, 0x0000, 0.0},
    {FIELD(led_max_dc_current), 1e300, 3, 2, 0x0000, 0.0},        // beyond 64 bits
    {FIELD(led_max_pulse_current), 1.5, 5, 2, 0x05DC, 1.5},
    {FIELD(led_max_dc_power), 1.2, 7, 2, 0x04B0, 1.2},
    {FIELD(led_rc_thermal), 0.0012, 9, 2, 0x0078, 0.0012},
    {FIELD(led_rc_thermal), 0.000005, 9, 2, 0x0001, 0.00001},
    {FIELD(led_max_on_time), 0.65535, 11, 2, 0xFFFF, 0.65535},
    {FIELD(led_uf), 3.2, 14, 2, 0x0140, 3.2},
    {FIELD(led_uf), 3.205, 14, 2, 0x0141, 3.21},
    {FIELD(led_rf), 0.75, 16, 2, 0x004B, 0.75},
    {FIELD(led_rf), 0.0, 16, 2, 0x0000, 1.0},                     // a resistance of 0 reads as 1 ohm
    {FIELD(led_rf), 0.004, 16, 2, 0x0000, 1.0},
    {FIELD(led_wavelength), 47.9, 20, 1, 0x2F, 47.0},             // truncated, not rounded
    {FIELD(led_wavelength), 255.9, 20, 1, 0xFF, 255.0},
    {FIELD(led_wavelength), 256.0, 20, 1, 0x00, 0.0},
    {FIELD(led_wavelength), -1.0, 20, 1, 0xFF, 255.0},
    {FIELD(led_wavelength), kNaN, 20, 1, 0x00, 0.0},
    {FIELD(led_type_id), 0xABCD, 18, 2, 0xABCD, 0xABCD},
    {FIELD(user_data), 0x0102, 21, 2, 0x0102, 0x0102},
    {FIELD(joined_channel_count), 255, 0, 1, 0xFF, 255},
    {FIELD(joined_channel_count), 256, 0, 1, 0x00, 1},            // a count of 0 reads as 1
    {FIELD(joined_channel_count), 0, 0, 1, 0x00, 1},
    {FIELD(serial_count), 0, 1, 1, 0x00, 1},
    {FIELD(serial_count), 300, 1, 1, 0x2C, 44},
    {FIELD(parallel_count), 0, 2, 1, 0x00, 1},
    {FIELD(parallel_count), -1, 2, 1, 0xFF, 255},
};

TEST(CDIDLightheadFormat, FieldScalesAndRounding)
{
    for (const FieldVector& v : kFieldVectors) {
        SCOPED_TRACE(testing::Message() << v.name << " = " << v.value);
        CLightheadLEDData circuit = RedCircuit();
        v.set(circuit, v.value);
        CEepromSignature s;
        Encoded(circuit, s);
        const QByteArray page = Page(s, 4);
        // Rebuilds the stored number with the first byte as the high byte.
        unsigned stored = static_cast<quint8>(page.at(v.offset));
        if (v.size == 2)
            stored = stored * 256 + static_cast<quint8>(page.at(v.offset + 1));
        EXPECT_EQ(stored, v.stored);
        // A page checked together with its checksum byte gives 0 for every case in the table.
        EXPECT_EQ(CEepromSignature::CalcCRC(page), 0);

        CDIDLightheadFormat d;
        d.ReadFromSignature(s);
        ASSERT_EQ(d.m_circuits.size(), 1);
        // EXPECT_DOUBLE_EQ allows only a few ULPs, so a decoded value like 4.464 must come out of
        // the scaling almost exactly.
        EXPECT_DOUBLE_EQ(v.get(d.m_circuits.at(0)), v.decoded);
    }
}

TEST(CDIDLightheadFormat, TextsAreCut)
{
    CDIDLightheadFormat f;
    // Texts are cut to 31 bytes, leaving the last byte of the page to the checksum. The 9-letter
    // description is cut to the 8 bytes at offsets 23 to 30.
    f.m_vendor = QByteArray("0123456789012345678901234567890123456789");
    f.m_model = QByteArray(31, 'M');
    CLightheadLEDData c = RedCircuit();
    c.description = "ABCDEFGHI";
    f.m_circuits.append(c);
    CEepromSignature s;
    f.WriteToSignature(s);
    EXPECT_EQ(Page(s, 1).left(31), QByteArray("0123456789012345678901234567890"));
    EXPECT_EQ(Page(s, 2).left(31), QByteArray(31, 'M'));
    EXPECT_EQ(Page(s, 4).mid(23, 8), QByteArray("ABCDEFGH"));

    CDIDLightheadFormat d;
    d.ReadFromSignature(s);
    EXPECT_EQ(d.m_vendor, QByteArray("0123456789012345678901234567890"));
    EXPECT_EQ(d.m_model, QByteArray(31, 'M'));
    EXPECT_EQ(d.m_circuits.at(0).description, QByteArray("ABCDEFGH"));
}

TEST(CDIDLightheadFormat, BlankImageDecodesAsInvalid)
{
    CEepromSignature s;
    // A blank 16-page image fails to decode, and it clears the old vendor and circuits, yet still
    // fills the id string.
    s.Create(0x23);
    CDIDLightheadFormat d;
    d.m_vendor = "old";
    d.m_circuits.append(RedCircuit());
    EXPECT_FALSE(d.ReadFromSignature(s));
    EXPECT_FALSE(d.m_isValid);
    EXPECT_TRUE(d.m_vendor.isEmpty());
    EXPECT_TRUE(d.m_circuits.isEmpty());
    EXPECT_EQ(d.m_signatureIdString, QStringLiteral("2300000000000000"));
}

TEST(CDIDLightheadFormat, ImageThatIsNotFullIsRefused)
{
    CEepromSignature s;
    // An id with no pages is refused before anything changes, so the vendor stays and the id
    // string stays empty.
    s.SetId(Hex("23aabbccddeeff00"));
    CDIDLightheadFormat d;
    d.m_vendor = "kept";
    EXPECT_FALSE(d.ReadFromSignature(s));
    EXPECT_EQ(d.m_vendor, QByteArray("kept"));
    EXPECT_TRUE(d.m_signatureIdString.isEmpty());
}

TEST(CDIDLightheadFormat, HeaderOtherThanLdidStillDecodesTheFields)
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_circuits.append(RedCircuit());
    CEepromSignature s;
    f.WriteToSignature(s);
    // A different tag makes the read return false, but the vendor and circuits are still decoded.
    s.GetPageQ(0)->replace(0, 4, "XDID");
    CDIDLightheadFormat d;
    EXPECT_FALSE(d.ReadFromSignature(s));
    EXPECT_EQ(d.m_vendor, QByteArray("Brivona"));
    EXPECT_EQ(d.m_circuits.size(), 1);
    EXPECT_EQ(d.m_signatureIdString, QStringLiteral("2300000000000000"));
}

TEST(CDIDLightheadFormat, EmptyFormatIntoImageThatIsNotFull)
{
    CEepromSignature s;
    s.SetId(Hex("4300000000000001"));  // 80 pages, none read
    CDIDLightheadFormat f;
    // The 80-page image is replaced by a blank 16-page family 0x23 image that holds only the tag,
    // a count of 0 and the header checksum.
    f.WriteToSignature(s);
    EXPECT_EQ(s.GetIdQ(), Hex("2300000000000000"));
    ASSERT_EQ(s.GetPagesCount(), 16);
    const QByteArray header = Page(s, 0);
    EXPECT_EQ(header.left(7), QByteArray("LDID\0\0\0", 7));
    EXPECT_EQ(header.mid(7, 24), QByteArray(24, '\0'));
    EXPECT_EQ(static_cast<quint8>(header.at(31)), CEepromSignature::CalcCRC(header.left(31)));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(Page(s, i), QByteArray(32, '\0'));
}

TEST(CDIDLightheadFormat, CircuitsBeyondCapacityAreDropped)
{
    CDIDLightheadFormat f;
    // 13 circuits exceed the 12 that 16 pages hold, so the circuit with user_data 12 is dropped
    // and the count byte says 12.
    for (int i = 0; i < 13; ++i) {
        CLightheadLEDData c = RedCircuit();
        c.user_data = static_cast<quint16>(i);
        f.m_circuits.append(c);
    }
    CEepromSignature s;
    f.WriteToSignature(s);
    EXPECT_EQ(static_cast<quint8>(Page(s, 0).at(6)), 12);
    CDIDLightheadFormat d;
    d.ReadFromSignature(s);
    ASSERT_EQ(d.m_circuits.size(), 12);
    EXPECT_EQ(d.m_circuits.at(11).user_data, 11);

    // A 4-page chip holds the header and the texts only.
    CEepromSignature small;
    // Family 0x20 has 4 pages, leaving no room for circuits. The count is 0, yet the read
    // succeeds.
    small.Create(0x20);
    f.WriteToSignature(small);
    EXPECT_EQ(small.GetPagesCount(), 4);
    EXPECT_EQ(static_cast<quint8>(Page(small, 0).at(6)), 0);
    EXPECT_TRUE(d.ReadFromSignature(small));
    EXPECT_TRUE(d.m_circuits.isEmpty());

    // An 80-page chip holds 76 circuits.
    CEepromSignature large;
    large.Create(0x43);
    // 80 circuits exceed the 76 that 80 pages hold.
    while (f.m_circuits.size() < 80)
        f.m_circuits.append(RedCircuit());
    f.WriteToSignature(large);
    EXPECT_EQ(static_cast<quint8>(Page(large, 0).at(6)), 76);
    d.ReadFromSignature(large);
    EXPECT_EQ(d.m_circuits.size(), 76);
}

TEST(CDIDLightheadFormat, CircuitCountByteIsLimited)
{
    CDIDLightheadFormat f;
    for (int i = 0; i < 12; ++i)
        f.m_circuits.append(RedCircuit());
    CEepromSignature s;
    f.WriteToSignature(s);

    // A count of 100 is capped at the 12 circuit pages. 0x80 and 0xFF give no circuits. Every case
    // still reads as valid, and the circuit appended before each read is replaced.
    struct { quint8 countByte; int circuits; } cases[] = {{0xFF, 0}, {0x80, 0}, {100, 12}, {5, 5}, {0, 0}};
    for (const auto& c : cases) {
        (*s.GetPageQ(0))[6] = static_cast<char>(c.countByte);
        CDIDLightheadFormat d;
        d.m_circuits.append(RedCircuit());
        EXPECT_TRUE(d.ReadFromSignature(s));
        EXPECT_EQ(d.m_circuits.size(), c.circuits) << "count byte " << int(c.countByte);
    }
}

TEST(CDIDLightheadFormat, FirstChannelsFollowJoinedCounts)
{
    CDIDLightheadFormat f;
    // A joined count of 0 reads back as 1 and moves the next first channel on by 1, giving 0, 2,
    // 3.
    for (int count : {2, 0, 3}) {
        CLightheadLEDData c = RedCircuit();
        c.joined_channel_count = count;
        f.m_circuits.append(c);
    }
    CEepromSignature s;
    f.WriteToSignature(s);
    CDIDLightheadFormat d;
    d.ReadFromSignature(s);
    ASSERT_EQ(d.m_circuits.size(), 3);
    EXPECT_EQ(d.m_circuits.at(0).joined_channel_count, 2);
    EXPECT_EQ(d.m_circuits.at(1).joined_channel_count, 1);
    EXPECT_EQ(d.m_circuits.at(2).joined_channel_count, 3);
    EXPECT_EQ(d.m_circuits.at(0).first_channel, 0);
    EXPECT_EQ(d.m_circuits.at(1).first_channel, 2);
    EXPECT_EQ(d.m_circuits.at(2).first_channel, 3);
}

TEST(CDIDLightheadFormat, ChecksumsAreNotVerifiedWhenDecoding)
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_circuits = {RedCircuit(), RedCircuit()};
    CEepromSignature good;
    f.WriteToSignature(good);
    CEepromSignature bad = good;
    // XOR with 0x5A spoils every checksum byte while leaving the data bytes untouched.
    for (int i = 0; i < bad.GetPagesCount(); ++i)
        (*bad.GetPageQ(i))[31] = static_cast<char>(bad.GetPageQ(i)->at(31) ^ 0x5A);
    // Reserved bytes are not looked at either.
    (*bad.GetPageQ(0))[4] = 'x';
    (*bad.GetPageQ(4))[13] = 'x';

    CDIDLightheadFormat a;
    CDIDLightheadFormat b;
    EXPECT_TRUE(a.ReadFromSignature(good));
    EXPECT_TRUE(b.ReadFromSignature(bad));
    EXPECT_EQ(a.m_vendor, b.m_vendor);
    ASSERT_EQ(b.m_circuits.size(), 2);
    EXPECT_EQ(a.m_circuits.at(1).description, b.m_circuits.at(1).description);
    EXPECT_EQ(a.m_circuits.at(1).led_max_dc_current, b.m_circuits.at(1).led_max_dc_current);
}
