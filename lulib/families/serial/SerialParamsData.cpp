/*
 * Sets each scalar field back to the value its declaration gives, so every report starts from the
 * same state as a freshly built record.
 */
#include "SerialParamsData.h"

namespace lulib {

void SerialParamsData::ResetParams()
{
    runningMode = 1;
    triggerEdge = 1;
    delayTime = 0;
    onTime = 0;
    offTime = 0;
    voltageCode = 0;
    highRangeMask = 0;
    for (quint8& code : currentCodes)
        code = 0;
    icValue = 0;
    analogId[0] = 0;
    analogId[1] = 0;
    inputVoltageReading = 0.0;
    outputVoltageReading = 0.0;
    faultCode = 0;
    temperature = 0.0;
}

} // namespace lulib
