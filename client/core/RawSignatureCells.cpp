/*
 * Converts one table byte to and from its two-digit hexadecimal cell text.
 */
#include "RawSignatureCells.h"

namespace lulib {

QString FormatHexCell(quint8 value)
{
    // Padded to two digits and upper-cased: 10 gives "0a", then "0A".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

quint8 ParseHexCell(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 2)
        return 0;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    return ok && value <= 0xFFu ? quint8(value) : 0;
}

} // namespace lulib
