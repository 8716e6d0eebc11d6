#pragma once

#include <QString>
#include <QtGlobal>

namespace lulib {

// The identification lines of an Ethernet or high-power controller (VV, VI,
// VN, VA, VT, VL), as its discovery answer and its serial line carry them.
// Values whose line is missing stay empty or 0.
struct ControllerIdentificationData
{
    // VV
    QString vendor;
    QString classToken;        // "ENLUX", "HVLUX" or "ENLU4"
    QString hardwareVersion;
    QString firmwareVersion;
    // VI
    QString serialNumber;      // hexadecimal text, also the MAC
    quint64 mac = 0;
    bool dhcp = false;
    quint32 ipAddress = 0;     // most significant byte first
    quint32 netmask = 0;
    // VN
    QString userDefinedName;
    // VA
    QString idCheckMode;
    // VT
    QString model;
    int currentOutputs = 0;
    int voltageOutputs = 0;
    int triggerInputs = 0;
    // VL, in amperes and volts
    double maxContinuousCurrent = 0.0;
    double maxCurrent = 0.0;
    double minVoltage = 0.0;
    double maxVoltage = 0.0;

    // Takes one line (already without its terminator) into the values; a
    // later line of the same tag overwrites an earlier one. Returns the tag
    // it took, or an empty text for a line of another tag, with too few
    // fields, or with a count outside 0 to 255 (such a line changes nothing).
    QString TakeLine(const QString& line);
};

} // namespace lulib
