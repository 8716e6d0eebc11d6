#include "BootloaderControllerId.h"

namespace lulib::firmware {

namespace {

// Strictly hexadecimal digits: QString's conversion would also take signs,
// blanks and a "0x" prefix.
quint8 HexByteOf(const QString& digits)
{
    quint8 value = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            return 0;
        value = quint8(value * 16 + digit);
    }
    return value;
}

} // namespace

quint16 BootloaderControllerId(const QString& serialNumber)
{
    const quint8 low = HexByteOf(serialNumber.right(2));
    QString shortened = serialNumber;
    shortened.remove(10, 2);
    const quint8 high = HexByteOf(shortened.right(2));
    return quint16(high << 8 | low);
}

} // namespace lulib::firmware
