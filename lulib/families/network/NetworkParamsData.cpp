/*
 * Sizes and clears the parameter record that reads fill and writes send.
 */
#include "NetworkParamsData.h"

#include "interfaces/LuTypes.h"

namespace lulib {

namespace {

template <typename T>
void ResizeList(QList<T>& list, int count)
{
    // A negative count empties the list instead of being passed to resize.
    if (count < 0)
        count = 0;
    list.resize(count);
}

} // namespace

void NetworkParamsData::Resize(int triggerInputs, int currentOutputs, int voltageOutputs)
{
    ResizeList(triggers, triggerInputs);
    ResizeList(currents, currentOutputs);
    ResizeList(voltages, voltageOutputs);
}

void NetworkParamsData::Reset()
{
    runningMode = RUNNING_MODE_OFF;
    triggerEdge = TRIGGER_EDGE_POSITIVE;
    for (NetworkTriggerData& trigger : triggers) {
        trigger.mode = TRIGGER_MODE_ENABLED;
        trigger.active = 1;
        trigger.delayTime = 0.0;
        trigger.onTime = 0.0;
        trigger.offTime = 0.0;
    }
    for (int i = 0; i < currents.size(); ++i) {
        NetworkCurrentData& output = currents[i];
        // When there are fewer trigger inputs than current outputs, ApplyParams later maps these
        // higher indices to -1.
        output.triggerIndex = quint32(i);
        output.current = 0.0;
        output.loadCurrent = 0.0;
        output.loadVoltage = 0.0;
    }
    // Voltage entries go back to the struct's defaults, readings included.
    for (NetworkVoltageData& output : voltages)
        output = NetworkVoltageData();
    faultCode = 0;
    temperature = 0.0;
    inputVoltage = 0.0;
    maxInputPower = 0.0;
    analogIdValid = false;
    analogId = 0;
    signature.Clear();
}

} // namespace lulib
