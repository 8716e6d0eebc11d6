/*
 * Converts between IPv4 text and a 32-bit value, and derives a directed broadcast address by
 * parsing the address and the mask and setting every host bit that the mask leaves clear.
 */
#include "IpAddress.h"

#include <QStringList>

namespace lulib {

uint32_t ParseIpAddress(const QString& text)
{
    uint32_t result = 0;
    int position = 0;
    const int length = text.size();
    for (int part = 0; part < 4; ++part) {
        uint32_t number = 0;
        while (position < length) {
            const QChar c = text.at(position);
            if (c.isDigit() && c.unicode() < 128) {
                number = number * 10 + static_cast<uint32_t>(c.unicode() - '0');
                ++position;
            } else if (part < 3 && c == QLatin1Char('.')) {
                ++position;
                break;
            } else if (part < 3) {
                ++position; // skipped inside the first three numbers
            } else {
                break;      // the fourth ends at the first non-digit
            }
        }
        // A part the text never reaches adds 0, so "10.1" gives 10.1.0.0.
        result = (result << 8) + number;
    }
    return result;
}

QString FormatIpAddress(uint32_t address)
{
    QStringList bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes << QString::number((address >> shift) & 0xFFu);
    return bytes.join(QLatin1Char('.'));
}

QString GetDirectedBroadcastAddress(const QString& ip, const QString& mask)
{
    return FormatIpAddress(ParseIpAddress(ip) | ~ParseIpAddress(mask));
}

} // namespace lulib
