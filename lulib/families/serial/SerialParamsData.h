#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace lulib {

// Parameters and readings of a serial-family controller in device units, as
// they travel on its line. Times are ticks of 1 us; the current codes and the
// high-range mask are explained in CSerialCalibration.
struct SerialParamsData
{
    quint32 runningMode = 1;          // running-mode bit of the model
    quint32 triggerEdge = 1;          // 1 positive, 2 negative
    quint32 delayTime = 0;
    quint32 onTime = 0;
    quint32 offTime = 0;
    quint8 voltageCode = 0;           // volts + 50
    quint8 highRangeMask = 0;         // bit i: output i uses the high current range
    QList<quint8> currentCodes;       // one per current output
    quint8 icValue = 0;               // stored, not used further
    quint8 analogId[2] = {0, 0};      // stored, not used further
    double inputVoltageReading = 0.0;
    double outputVoltageReading = 0.0;
    QString firmwareVersion;
    quint8 faultCode = 0;
    double temperature = 0.0;

    // Back to the state before a report: everything zero (mode off, positive
    // edge); the list keeps its length and the firmware version its text.
    void ResetParams();
};

} // namespace lulib
