/*
 * Checks the host's text for each controller message code. Codes 1 to 8 and 1001 to 1016 must give
 * their own sentence, with the first parameter filled in and, for 1016, the second as well. Codes
 * outside those ranges must give "Empty message.". A second test pins the source name that these
 * messages carry.
 */
#include "families/network/NetworkDeviceMessage.h"

#include <gtest/gtest.h>

using namespace lulib;

namespace {

// One table row: the message code, its two parameters and the exact text expected for them.
struct MessageCase
{
    quint32 code;
    qint32 p1;
    qint32 p2;
    const char* text;
};

TEST(NetworkDeviceMessage, TextOfEveryCodeWithItsPlaceholders)
{
    // Rows 1009 to 1011 pass parameters 5 and 6 that their texts never show, and 1014 shows that
    // -1 is printed signed. The rows for 0, 9, 1000, 1017 and 0xFFFFFFFF test each side of both
    // known ranges and the largest code. In each of them the parameters must be ignored.
    const MessageCase cases[] = {
        { 1, 0, 0, "Error: Internal SPI bus communication failed." },
        { 2, 0, 0, "Error: Failed to identify lighthead." },
        { 3, 0, 0, "Error: Wrong parameters." },
        { 4, 0, 0, "Error: Temperature too high." },
        { 5, 0, 0, "Error: Could not read temperature - temperature sensor failed." },
        { 6, 0, 0, "Error: Digital to analog converter failed." },
        { 7, 0, 0, "Error: Input voltage to low." },
        { 8, 0, 0, "Error: Lighthead DID failed." },
        { 1001, 3, 0, "Delay time on trigger input 3 limited because it exceeds minimum delay time allowed." },
        { 1002, 1, 0, "Delay time on trigger input 1 limited because it exceeds maximum delay time allowed." },
        { 1003, 2, 0, "On time on trigger input 2 limited because it exceeds minimum On time allowed." },
        { 1004, 0, 0, "On time on trigger input 0 limited because it exceeds maximum On time allowed." },
        { 1005, 1, 0, "Off time on trigger input 1 limited because it exceeds minimum Off time allowed." },
        { 1006, 2, 0, "Off time on trigger input 2 limited because it exceeds maximum Off time allowed." },
        { 1007, 3, 0, "Current on channel 3 limited because it exceeds maximum current allowed in continuous mode." },
        { 1008, 1, 0, "Current on channel 1 limited because it exceeds maximum current allowed in pulse mode." },
        { 1009, 5, 6, "Output voltage limited because it exceeds minimum output voltage." },
        { 1010, 5, 6, "Output voltage limited because it exceeds maximum output voltage allowed in continuous mode." },
        { 1011, 5, 6, "Output voltage limited because it exceeds maximum output voltage allowed in pulse mode." },
        { 1012, 2, 0, "Current on channel 2 limited because currents sum exceeds maximum total current allowed." },
        { 1013, 0, 0, "Output voltage limited because MOSFET dissipation on channel 0 exceeds maximum MOSFET dissipation allowed." },
        { 1014, -1, 0, "Current on channel -1 limited because MOSFET dissipation exceeds maximum MOSFET dissipation allowed." },
        { 1015, 1, 0, "Minimum offtime on trigger 1 limited because power supply dissipation exceeds maximum power supply dissipation allowed." },
        { 1016, 2, 3, "Minimum offtime on trigger 2 limited because of MOSFET dissipation on channel 3." },
        { 0, 1, 2, "Empty message." },
        { 9, 1, 2, "Empty message." },
        { 1000, 1, 2, "Empty message." },
        { 1017, 1, 2, "Empty message." },
        { 0xFFFFFFFFu, 1, 2, "Empty message." },
    };
    // The code is streamed into each failure, so a mismatch names its row; the expected text is
    // read as Latin-1, which covers these ASCII rows.
    for (const MessageCase& c : cases)
        EXPECT_EQ(NetworkDeviceMessageText(c.code, c.p1, c.p2), QString::fromLatin1(c.text)) << c.code;
}

// NetworkFamilyFixture::DeviceMessages keeps only log events whose source is this same word, so
// the two must match.
TEST(NetworkDeviceMessage, SourceIsTheController)
{
    EXPECT_STREQ(NETWORK_DEVICE_MESSAGE_SOURCE, "Controller");
}

} // namespace
