/*
 * Splits an identification line on '#' and stores its fields according to the leading tag. The
 * caller learns from the tag returned, or from the empty text, whether the line was taken.
 */
#include "ControllerIdentificationData.h"

#include <QStringList>

#include <cmath>

namespace lulib {

namespace {

// Inputs and outputs a controller can have; a count outside would size the
// controller's lists from untrusted data.
constexpr int kMaxIOCount = 255;
constexpr double kMilliamperesPerAmpere = 1000.0;

int ToInt(const QString& text)
{
    return text.toInt();  // 0 when the text does not convert
}

bool ToCount(const QString& text, int& count)
{
    // Text that does not convert gives 0, which passes as a valid count.
    const int value = ToInt(text);
    if (value < 0 || value > kMaxIOCount)
        return false;
    count = value;
    return true;
}

// A limit that is not a finite number counts as 0.
double ToLimit(const QString& text)
{
    const double value = text.toDouble();
    return std::isfinite(value) ? value : 0.0;
}

quint32 ToHex32(const QString& text)
{
    // Base 16, so "FF" gives 255; text that is not hexadecimal gives 0.
    return text.toUInt(nullptr, 16);
}

} // namespace

QString ControllerIdentificationData::TakeLine(const QString& line)
{
    const QStringList f = line.split(QLatin1Char('#'));
    // split always yields at least one field, so this is valid even for an empty line, which then
    // falls to the final branch.
    const QString& tag = f.at(0);

    if (tag == QLatin1String("VV") && f.size() >= 5) {
        vendor = f.at(1);
        classToken = f.at(2);
        hardwareVersion = f.at(3);
        firmwareVersion = f.at(4);
    } else if (tag == QLatin1String("VI") && f.size() >= 5) {
        serialNumber = f.at(1);
        // Non-hexadecimal serial text leaves the MAC at 0.
        mac = serialNumber.toULongLong(nullptr, 16);
        dhcp = f.at(2) == QLatin1String("D");
        ipAddress = ToHex32(f.at(3));
        netmask = ToHex32(f.at(4));
    } else if (tag == QLatin1String("VN") && f.size() >= 2) {
        userDefinedName = f.at(1);
    } else if (tag == QLatin1String("VA") && f.size() >= 2) {
        idCheckMode = f.at(1);
    } else if (tag == QLatin1String("VT") && f.size() >= 5) {
        // All three counts are checked before any field is written, so a rejected VT line leaves
        // the earlier model and counts as they were.
        int counts[3];
        for (int i = 0; i < 3; ++i) {
            if (!ToCount(f.at(2 + i), counts[i]))
                return QString();
        }
        model = f.at(1);
        currentOutputs = counts[0];
        voltageOutputs = counts[1];
        triggerInputs = counts[2];
    } else if (tag == QLatin1String("VL") && f.size() >= 5) {
        // The line gives currents in milliamperes: "1500" becomes 1.5.
        maxContinuousCurrent = ToLimit(f.at(1)) / kMilliamperesPerAmpere;
        maxCurrent = ToLimit(f.at(2)) / kMilliamperesPerAmpere;
        minVoltage = ToLimit(f.at(3));
        maxVoltage = ToLimit(f.at(4));
    } else {
        return QString();
    }
    return tag;
}

} // namespace lulib
