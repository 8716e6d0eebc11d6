/*
 * Checks that a lighthead takes its vendor, model, serial number, signature index, id string and
 * circuits from a decoded format, and that each circuit's joined channels follow from the counts
 * of the circuits before it. A helper builds formats whose circuits differ only in joined channel
 * count. The tests cover an empty lighthead, loading one format, replacing it with another,
 * clearing it, and the full path from an EEPROM signature image through ReadFromSignature into a
 * lighthead.
 */
#include "lighthead/CDIDLighthead.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CEepromSignature.h"

#include <gtest/gtest.h>

using lulib::CDIDLighthead;
using lulib::CDIDLightheadFormat;
using lulib::CEepromSignature;
using lulib::CLightheadLEDData;

namespace {

// Builds a format with one circuit per entry of joinedCounts. Each circuit gets description C plus
// its count, serial and parallel counts of one, and rf and maximum DC current of 1.0.
CDIDLightheadFormat FormatWith(const QList<int>& joinedCounts)
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_model = "RL-\xe9";
    f.m_serialNumber = "0815";
    for (int count : joinedCounts) {
        CLightheadLEDData d;
        d.description = "C" + QByteArray::number(count);
        d.joined_channel_count = count;
        d.serial_count = 1;
        d.parallel_count = 1;
        d.led_rf = 1.0;
        d.led_max_dc_current = 1.0;
        f.m_circuits.append(d);
    }
    // Derives each circuit's first channel from the counts before it, so {2, 3, 1} starts the
    // circuits at 0, 2 and 5.
    CLightheadLEDData::AssignFirstChannels(f.m_circuits);
    return f;
}

} // namespace

TEST(CDIDLighthead, NewLightheadIsEmpty)
{
    CDIDLighthead h;
    EXPECT_TRUE(h.GetVendor().isEmpty());
    EXPECT_TRUE(h.GetSignatureIdString().isEmpty());
    EXPECT_EQ(h.GetSignatureIndex(), 0u);
    EXPECT_EQ(h.GetCircuitCount(), 0);
    // An index out of range gives nullptr rather than failing.
    EXPECT_EQ(h.GetCircuit(0), nullptr);
    EXPECT_FALSE(h.IsTemperatureSupported());
    EXPECT_EQ(h.GetTemperature(), 0.0);
}

TEST(CDIDLighthead, FromFormat)
{
    CDIDLighthead h;
    const CDIDLightheadFormat f = FormatWith({2, 3, 1});
    EXPECT_TRUE(h.SetFromFormat(0, f));
    EXPECT_EQ(h.GetVendor(), QStringLiteral("Brivona"));
    EXPECT_EQ(h.GetModel(), QStringLiteral("RL-\u00e9"));
    EXPECT_EQ(h.GetSerialNumber(), QStringLiteral("0815"));
    EXPECT_EQ(h.GetSignatureIndex(), 0u);
    EXPECT_TRUE(h.GetSignatureIdString().isEmpty());
    EXPECT_FALSE(h.IsTemperatureSupported());
    EXPECT_EQ(h.GetTemperature(), 0.0);
    ASSERT_EQ(h.GetCircuitCount(), 3);
    EXPECT_EQ(h.GetCircuit(-1), nullptr);
    EXPECT_EQ(h.GetCircuit(3), nullptr);
    // The const overload must hand back the same circuit object as the non-const one.
    const CDIDLighthead& constHead = h;
    EXPECT_EQ(constHead.GetCircuit(3), nullptr);
    EXPECT_EQ(constHead.GetCircuit(1), h.GetCircuit(1));
    // Each circuit starts where the one before it ended.
    EXPECT_EQ(h.GetCircuit(0)->GetJoinedChannels(), (QList<int>{0, 1}));
    EXPECT_EQ(h.GetCircuit(1)->GetJoinedChannels(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(h.GetCircuit(2)->GetJoinedChannels(), (QList<int>{5}));
    EXPECT_EQ(h.GetCircuit(1)->GetDescription(), QStringLiteral("C3"));
    // The maximum of the DC current range comes from led_max_dc_current, which the helper sets to
    // 1.0.
    EXPECT_DOUBLE_EQ(h.GetCircuit(1)->GetDCCurrentRange()->GetMax(), 1.0);
}

TEST(CDIDLighthead, NewFormatReplacesTheDescription)
{
    CDIDLighthead h;
    h.SetFromFormat(0, FormatWith({2, 3, 1}));
    CDIDLightheadFormat second = FormatWith({4});
    second.m_vendor = "Other";
    second.m_signatureIdString = "23A1B2C3D4E5F600";
    // A second format replaces the first entirely, so only one circuit remains and its channels
    // restart at 0.
    EXPECT_TRUE(h.SetFromFormat(2, second));
    EXPECT_EQ(h.GetVendor(), QStringLiteral("Other"));
    EXPECT_EQ(h.GetSignatureIndex(), 2u);
    EXPECT_EQ(h.GetSignatureIdString(), QStringLiteral("23A1B2C3D4E5F600"));
    ASSERT_EQ(h.GetCircuitCount(), 1);
    EXPECT_EQ(h.GetCircuit(0)->GetJoinedChannels(), (QList<int>{0, 1, 2, 3}));

    h.Clear();
    EXPECT_EQ(h.GetCircuitCount(), 0);
    EXPECT_TRUE(h.GetVendor().isEmpty());
    EXPECT_EQ(h.GetSignatureIndex(), 0u);
    // A null circuit is not counted.
    h.AppendCircuit(nullptr);
    EXPECT_EQ(h.GetCircuitCount(), 0);
}

// The road of a signature read from a lighthead: image, decoded format,
// lighthead with circuits.
TEST(CDIDLighthead, FromAnEepromImage)
{
    CDIDLightheadFormat written = FormatWith({2, 2});
    CEepromSignature image;
    // The id is set again after Reset so the written image carries it. Sixteen zeroed 32-byte
    // pages then give WriteToSignature a blank image to fill.
    image.SetId(QByteArray::fromHex("23102030405060f0"));
    image.Reset();
    image.SetId(QByteArray::fromHex("23102030405060f0"));
    for (int i = 0; i < 16; ++i)
        image.SetPage(i, QByteArray(32, '\0'));
    written.WriteToSignature(image);

    CDIDLightheadFormat read;
    ASSERT_TRUE(read.ReadFromSignature(image));
    CDIDLighthead h;
    h.SetFromFormat(0, read);
    // The id string comes out in upper-case hex even though the id was set from lower-case hex.
    EXPECT_EQ(h.GetSignatureIdString(), QStringLiteral("23102030405060F0"));
    ASSERT_EQ(h.GetCircuitCount(), 2);
    // Two circuits of two channels each, so the second starts at channel 2.
    EXPECT_EQ(h.GetCircuit(1)->GetJoinedChannels(), (QList<int>{2, 3}));
}
