#pragma once

#include "CRangeValue.h"

#include <QString>
#include <QtGlobal>

namespace lulib {

// One trigger input of the controller model.
struct TriggerInputData
{
    quint32 mode = 0;      // TriggerMode
    quint32 active = 0;    // trigger-active flag, 0 or 1
    CRangeValue delay;     // seconds
    CRangeValue onTime;    // seconds
    CRangeValue offTime;   // seconds
    quint32 eventCount = 0;
};

// One current output (channel).
struct CurrentOutputData
{
    qint32 triggerIndex = 0;
    CRangeValue current;     // amperes
    double loadVoltage = 0;  // volts, measured
    double loadCurrent = 0;  // amperes, measured
};

// One voltage output (supply).
struct VoltageOutputData
{
    CRangeValue voltage;         // volts
    bool autosense = false;
    double optimalVoltage = 0;   // volts
    double measuredVoltage = 0;  // volts
};

// One status entry (name and value texts).
struct StatusInfoData
{
    QString name;
    QString value;

    bool operator==(const StatusInfoData& other) const { return name == other.name && value == other.value; }
};

} // namespace lulib
