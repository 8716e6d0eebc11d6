/*
 * Converts between IPv4 text as typed into a masked input and a 32-bit address whose first group
 * is the top byte.
 */
#include "DottedQuad.h"

#include <QStringList>

namespace lulib {

std::optional<uint32_t> ParseDottedQuad(const QString& text)
{
    // Underscores and blanks are dropped wherever they stand, so "192.168._1_.__5" reads as
    // 192.168.1.5.
    QString compact;
    for (const QChar c : text) {
        if (c != QLatin1Char('_') && !c.isSpace())
            compact.append(c);
    }
    const QStringList groups = compact.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return std::nullopt;
    uint32_t address = 0;
    for (const QString& group : groups) {
        // At most three digits per group, checked before the value; "0255" fails even though its
        // value fits.
        if (group.isEmpty() || group.size() > 3)
            return std::nullopt;
        uint32_t value = 0;
        for (const QChar c : group) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            value = value * 10 + uint32_t(c.unicode() - '0');
        }
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

QString FormatDottedQuad(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFFu)
        .arg((address >> 16) & 0xFFu)
        .arg((address >> 8) & 0xFFu)
        .arg(address & 0xFFu);
}

} // namespace lulib
