/*
 * Turns a controller's fault or limit message code into English text by looking it up in a fixed
 * table and filling in its two numeric parameters. ReportDeviceMessage passes the result as the
 * text of the event it fires.
 */
#include "NetworkDeviceMessage.h"

namespace lulib {

namespace {

// One table row: a device message code and its text, with "%1" and "%2" as placeholders.
struct MessageEntry
{
    quint32 code;
    const char* text;
};

// Codes 1 to 8 are faults and 1001 to 1016 are limit messages; the codes are not contiguous, so
// the table is searched, not indexed.
constexpr MessageEntry MESSAGES[] = {
    { 1, "Error: Internal SPI bus communication failed." },
    { 2, "Error: Failed to identify lighthead." },
    { 3, "Error: Wrong parameters." },
    { 4, "Error: Temperature too high." },
    { 5, "Error: Could not read temperature - temperature sensor failed." },
    { 6, "Error: Digital to analog converter failed." },
    { 7, "Error: Input voltage to low." },
    { 8, "Error: Lighthead DID failed." },
    { 1001, "Delay time on trigger input %1 limited because it exceeds minimum delay time allowed." },
    { 1002, "Delay time on trigger input %1 limited because it exceeds maximum delay time allowed." },
    { 1003, "On time on trigger input %1 limited because it exceeds minimum On time allowed." },
    { 1004, "On time on trigger input %1 limited because it exceeds maximum On time allowed." },
    { 1005, "Off time on trigger input %1 limited because it exceeds minimum Off time allowed." },
    { 1006, "Off time on trigger input %1 limited because it exceeds maximum Off time allowed." },
    { 1007, "Current on channel %1 limited because it exceeds maximum current allowed in continuous mode." },
    { 1008, "Current on channel %1 limited because it exceeds maximum current allowed in pulse mode." },
    { 1009, "Output voltage limited because it exceeds minimum output voltage." },
    { 1010, "Output voltage limited because it exceeds maximum output voltage allowed in continuous mode." },
    { 1011, "Output voltage limited because it exceeds maximum output voltage allowed in pulse mode." },
    { 1012, "Current on channel %1 limited because currents sum exceeds maximum total current allowed." },
    { 1013, "Output voltage limited because MOSFET dissipation on channel %1 exceeds maximum MOSFET dissipation allowed." },
    { 1014, "Current on channel %1 limited because MOSFET dissipation exceeds maximum MOSFET dissipation allowed." },
    { 1015, "Minimum offtime on trigger %1 limited because power supply dissipation exceeds maximum power supply dissipation allowed." },
    { 1016, "Minimum offtime on trigger %1 limited because of MOSFET dissipation on channel %2." },
};

} // namespace

QString NetworkDeviceMessageText(quint32 code, qint32 p1, qint32 p2)
{
    // Looked up by code, never indexed by a device value.
    for (const MessageEntry& entry : MESSAGES) {
        // The first matching row wins; no code appears twice in the table.
        if (entry.code == code) {
            QString text = QString::fromLatin1(entry.text);
            // Every occurrence is replaced, and texts without a placeholder come back unchanged:
            // code 1007 with p1 2 gives "Current on channel 2 limited because ...".
            text.replace(QLatin1String("%1"), QString::number(p1));
            text.replace(QLatin1String("%2"), QString::number(p2));
            return text;
        }
    }
    // Any code not in the table, 0 included, gives this fixed text.
    return QStringLiteral("Empty message.");
}

} // namespace lulib
