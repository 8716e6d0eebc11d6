#pragma once

#include "controller/CLuControllerBase.h"
#include "lighthead/CDIDLighthead.h"
#include "lighthead/CLightheadLEDCircuit.h"

namespace lulib::test {

// A controller without device for the model-side operations: current
// ranges [0, 8] A, trigger times [1 us, 1 s] (delay from 0), voltages
// [24, 200] V, running mode external trigger, positive edge.
class CParamsTestController : public CLuControllerBase
{
public:
    CParamsTestController(int currentOutputs, int voltageOutputs, int triggerInputs)
        : CLuControllerBase(nullptr, nullptr)
    {
        SetIOCounts(currentOutputs, voltageOutputs, triggerInputs);
        for (CurrentOutputData& output : m_currentOutputs)
            output.current.SetRange(0.0, 8.0);
        for (TriggerInputData& input : m_triggerInputs) {
            input.mode = TRIGGER_MODE_ENABLED;
            input.delay.SetRange(0.0, 1.0);
            input.onTime.SetRange(1e-6, 1.0);
            input.offTime.SetRange(1e-6, 1.0);
        }
        for (VoltageOutputData& output : m_voltageOutputs)
            output.voltage.SetRange(24.0, 200.0);
        m_triggerEdge = TRIGGER_EDGE_POSITIVE;
        m_runningMode = RUNNING_MODE_EXTERNAL_TRIGGER;
    }

    QString GetControllerVendor() override { return QStringLiteral("Test"); }
    quint32 GetAvailableRunningModes() override { return 0x5F; }
    QString GetDescriptionFileName() override { return QString(); }
    bool SendDeviceSoftwareTrigger(int, const QElapsedTimer*, double) override { return false; }

    // Adds a circuit to the first lighthead (made on first use).
    CLightheadLEDCircuit* AddCircuit(const CLightheadLEDData& data)
    {
        if (m_lightheads.isEmpty())
            m_lightheads.append(new CDIDLighthead());
        CLightheadLEDCircuit* circuit = new CLightheadLEDCircuit(data);
        static_cast<CDIDLighthead*>(m_lightheads.first())->AppendCircuit(circuit);
        return circuit;
    }

    double Current(int channel) { return GetCurrentOutputParams(channel)->GetValue(); }
    void SetCurrent(int channel, double value) { GetCurrentOutputParams(channel)->SetValue(value); }
};

// One string of one LED per channel: Uf 3 V, Rf 1 ohm, DC 0.3 A and pulse
// 1.0 A per string, 1 W, thermal time constant 10 ms, pulses up to 10 ms.
inline CLightheadLEDData LedCircuit(int firstChannel, int joinedChannels)
{
    CLightheadLEDData data;
    data.first_channel = firstChannel;
    data.joined_channel_count = joinedChannels;
    data.serial_count = 1;
    data.parallel_count = 1;
    data.led_uf = 3.0;
    data.led_rf = 1.0;
    data.led_max_dc_current = 0.3;
    data.led_max_pulse_current = 1.0;
    data.led_max_dc_power = 1.0;
    data.led_rc_thermal = 0.01;
    data.led_max_on_time = 0.01;
    return data;
}

} // namespace lulib::test
