// How the parameter record of the serial family meets the controller model:
// the family's limits, the record applied to the model after a read and the
// record taken from the model before a write, in device units.
#include "CLuControllerLUxBase.h"

#include "CSerialProtocol.h"

namespace lulib {

namespace {

// A set point cut to a byte; values outside (or not a number) are pinned.
quint8 TruncateToByte(double value)
{
    // The negated comparison sends NaN, zero and negatives to 0; e.g. 120.7 gives 120 and 255.0 or
    // more gives 255.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<quint8>(value);
}

} // namespace

void CLuControllerLUxBase::CheckParams()
{
    // The current ceiling comes from the calibration for the present running mode and current
    // step.
    const double maxCurrent = m_calibration.MaxCurrent(m_runningMode, m_currentStep);
    for (CurrentOutputData& output : m_currentOutputs) {
        const double current = output.current.GetValue();
        if (current < 0.0)
            output.current.SetValue(0.0);
        else if (current > maxCurrent)
            output.current.SetValue(maxCurrent);
    }
    for (VoltageOutputData& output : m_voltageOutputs) {
        const double voltage = output.voltage.GetValue();
        if (voltage < m_minOutputVoltage)
            output.voltage.SetValue(m_minOutputVoltage);
        else if (voltage > m_maxOutputVoltage)
            output.voltage.SetValue(m_maxOutputVoltage);
    }
    // The base check runs after the family's clamps, on values already inside current and voltage
    // limits.
    CLuControllerBase::CheckParams();
}

void CLuControllerLUxBase::ApplyParams(const SerialParamsData& params)
{
    // Resetting to defaults first leaves every value the record does not carry at its default.
    SetDefaultValues();

    SetRunningMode(params.runningMode);
    m_triggerEdge = params.triggerEdge;

    if (!m_triggerInputs.isEmpty()) {
        TriggerInputData& input = m_triggerInputs[0];
        // Device timings are tick counts; e.g. 10 ticks at a 1 ms step become 0.01 s.
        input.delay.SetValue(params.delayTime * m_timeStep);
        input.onTime.SetValue(params.onTime * m_timeStep);
        input.offTime.SetValue(params.offTime * m_timeStep);
    }

    for (int i = 0; i < m_currentOutputs.size() && i < params.currentCodes.size(); ++i) {
        // Bit i of the mask chooses the range of output i; outputs from the ninth on are always
        // read as low range.
        const bool highRange = i < 8 && (params.highRangeMask >> i) & 1;
        m_currentOutputs[i].current.SetValue(
            m_calibration.CodeToCurrent(params.currentCodes.at(i), highRange, m_currentStep));
    }

    if (!m_voltageOutputs.isEmpty()) {
        VoltageOutputData& output = m_voltageOutputs[0];
        // Output voltage equals the code minus m_voltageOffset; the measured voltage is taken from
        // the raw reading through the calibration.
        output.voltage.SetValue(params.voltageCode - m_voltageOffset);
        output.measuredVoltage = m_calibration.OutputVoltage(params.outputVoltageReading);
    }

    m_firmwareVersion = params.firmwareVersion;
    m_faultCode = params.faultCode;
    m_temperature = params.temperature;
    m_inputVoltage = m_calibration.InputVoltage(params.inputVoltageReading);
}

void CLuControllerLUxBase::GetParams(SerialParamsData& params)
{
    params.runningMode = m_runningMode;
    params.triggerEdge = m_triggerEdge;

    if (!m_triggerInputs.isEmpty()) {
        const TriggerInputData& input = m_triggerInputs.at(0);
        // SecondsToTicks converts each timing back into ticks of m_timeStep for the device.
        params.delayTime = CSerialProtocol::SecondsToTicks(input.delay.GetValue(), m_timeStep);
        params.onTime = CSerialProtocol::SecondsToTicks(input.onTime.GetValue(), m_timeStep);
        params.offTime = CSerialProtocol::SecondsToTicks(input.offTime.GetValue(), m_timeStep);
    }

    quint8 mask = 0;
    // The codes list is resized to the model's output count, so each output has a code even if the
    // record held fewer entries.
    params.currentCodes.resize(m_currentOutputs.size());
    for (int i = 0; i < m_currentOutputs.size(); ++i) {
        bool highRange = false;
        params.currentCodes[i] = m_calibration.CurrentToCode(m_currentOutputs.at(i).current.GetValue(),
                                                             m_currentStep, &highRange);
        if (highRange && i < 8)
            mask |= static_cast<quint8>(1u << i);
    }
    params.highRangeMask = mask;

    if (!m_voltageOutputs.isEmpty())
        params.voltageCode = TruncateToByte(m_voltageOutputs.at(0).voltage.GetValue() + m_voltageOffset);
}

} // namespace lulib
