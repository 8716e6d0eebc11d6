#pragma once

#include "lighthead/CEepromSignature.h"

#include <QList>
#include <QtGlobal>

namespace lulib {

// One trigger input as it travels on the line of the Ethernet and
// high-power controllers (values in seconds).
struct NetworkTriggerData
{
    quint32 mode = 0;        // 1 enabled, 0 disabled
    quint32 active = 0;      // non-zero: active
    double delayTime = 0.0;
    double onTime = 0.0;
    double offTime = 0.0;
    quint32 eventCount = 0;
};

// One current output (amperes, volts).
struct NetworkCurrentData
{
    quint32 triggerIndex = 0;  // NETWORK_NO_TRIGGER_INDEX: fired by no input
    double current = 0.0;
    double loadCurrent = 0.0;
    double loadVoltage = 0.0;
};

// One voltage output (volts).
struct NetworkVoltageData
{
    quint32 autosense = 0;  // 1 on, 0 off
    double voltage = 0.0;
    double optimalVoltage = 0.0;
    double measuredVoltage = 0.0;
};

// Trigger index of a current output that no trigger input fires.
constexpr quint32 NETWORK_NO_TRIGGER_INDEX = 255;

// A controller's parameters and readings in physical units, as the reply
// lines fill them and the write commands send them. A record is a value.
struct NetworkParamsData
{
    quint32 runningMode = 0;
    quint32 triggerEdge = 0;
    QList<NetworkTriggerData> triggers;
    QList<NetworkCurrentData> currents;
    QList<NetworkVoltageData> voltages;
    quint32 faultCode = 0;
    double temperature = 0.0;
    double inputVoltage = 0.0;
    double maxInputPower = 0.0;
    bool analogIdValid = false;
    qint32 analogId = 0;
    CEepromSignature signature;

    // Sizes the three lists once to the controller's counts; added entries are all zero.
    void Resize(int triggerInputs, int currentOutputs, int voltageOutputs);

    // The state before a read-all: running mode off, positive edge, every
    // value and reading 0, no analog ID, no signature. Event counts keep
    // their values; each current output is fired by its own trigger index.
    void Reset();
};

} // namespace lulib
