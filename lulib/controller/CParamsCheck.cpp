/*
 * Run sends every circuit of every lighthead through CheckCircuit and then zeroes the channels
 * that belong to no circuit. CheckCircuit first writes one trigger index to all of a circuit's
 * channels. It then sums their currents, limits that sum according to the running mode and writes
 * equal shares back. In triggered modes LimitTriggeredCurrent may also rewrite the trigger's on
 * and off times. Circuits that share a trigger input therefore see on and off times that an
 * earlier circuit has already changed.
 */
#include "CParamsCheck.h"

#include "interfaces/ILuController.h"

#include <QList>

#include <algorithm>

namespace lulib {

namespace {

bool IsTriggeredMode(quint32 mode)
{
    return mode == RUNNING_MODE_EXTERNAL_TRIGGER || mode == RUNNING_MODE_SOFTWARE_TRIGGER
           || mode == RUNNING_MODE_INTERNAL_TRIGGER;
}

} // namespace

CParamsCheck::CParamsCheck(ILuController& controller)
    : m_controller(controller)
    , m_timing(*controller.GetTiming())
    , m_outputs(*controller.GetPhysOutput())
{
}

void CParamsCheck::Run()
{
    // Nothing is checked without a lighthead or while the running mode is off.
    if (m_controller.GetLightheadCount() <= 0 || m_controller.GetRunningMode() == RUNNING_MODE_OFF)
        return;

    for (int l = 0; l < m_controller.GetLightheadCount(); ++l) {
        ILuLighthead* lighthead = m_controller.GetLighthead(l);
        if (!lighthead)
            continue;
        for (int c = 0; c < lighthead->GetCircuitCount(); ++c) {
            if (ILuLightheadCircuit* circuit = lighthead->GetCircuit(c))
                CheckCircuit(*circuit);
        }
    }
    SetUnfedChannelsToMinimum();
}

void CParamsCheck::CheckCircuit(ILuLightheadCircuit& circuit)
{
    const QList<int> channels = circuit.GetJoinedChannels();
    if (channels.isEmpty())
        return;

    // The first channel's trigger is used for the whole circuit. An index at or beyond the input
    // count becomes -1. Example: with 2 trigger inputs, a first channel set to 3 gives -1 on every
    // channel of the circuit.
    int trigger = m_outputs.GetTriggerIndex(channels.first());
    if (trigger >= m_timing.GetTriggerInputCount())
        trigger = -1;

    // The share of the limited sum goes to exactly the channels summed here.
    QList<IRangeValue*> summed;
    double sum = 0.0;
    for (int channel : channels) {
        m_outputs.SetTriggerIndex(channel, trigger);
        if (IRangeValue* current = m_outputs.GetCurrentOutputParams(channel)) {
            sum += current->GetValue();
            summed.append(current);
        }
    }

    // Non-triggered modes use the DC range. In a triggered mode without a usable trigger, the sum
    // is passed on as it is.
    if (!IsTriggeredMode(m_controller.GetRunningMode()))
        sum = circuit.GetDCCurrentRange()->LimitRange(sum);
    else if (trigger >= 0 && trigger < m_timing.GetTriggerInputCount())
        sum = LimitTriggeredCurrent(circuit, trigger, sum);

    if (summed.isEmpty())
        return;
    // Example: currents of 1.0 and 2.0 sum to 3.0; if that is limited to 2.4, each channel gets
    // 1.2.
    const double share = sum / summed.size();
    for (IRangeValue* current : summed)
        current->SetValue(share);
}

double CParamsCheck::LimitTriggeredCurrent(ILuLightheadCircuit& circuit, int trigger, double sum)
{
    IRangeValue* onTime = m_timing.GetTriggerOnTime(trigger);
    IRangeValue* offTime = m_timing.GetTriggerOffTime(trigger);
    IRangeValue* delay = m_timing.GetTriggerDelayTime(trigger);
    if (!onTime || !offTime || !delay)
        return sum;

    const double on = onTime->GetValue();
    if (!(circuit.GetOnTimeRange()->GetMax() >= on)) {
        // Longer than any pulse the circuit allows: held like a DC load.
        return circuit.GetDCCurrentRange()->LimitRange(sum);
    }

    const double limitedOn = circuit.GetOnTimeRange()->LimitRange(on);
    onTime->SetValue(limitedOn);
    sum = circuit.GetPulseCurrentRange()->LimitRange(sum);

    // The pulse limit is taken at the longest off time that both the circuit and the trigger input
    // allow.
    const double offMax = std::min(circuit.GetOffTimeRange()->GetMax(), offTime->GetMax());
    const double maxPulse = circuit.CalcMaxPulseCurrent(limitedOn, offMax);
    if (sum > maxPulse)
        sum = maxPulse;

    const double minOff = circuit.CalcMinOffTime(sum, limitedOn);
    // The delay counts toward the off period. Example: minOff 5, delay 1 and off 2 give 3 < 5, so
    // off becomes 4.
    if (minOff > offTime->GetValue() + delay->GetValue())
        offTime->SetValue(minOff - delay->GetValue());
    return sum;
}

void CParamsCheck::SetUnfedChannelsToMinimum()
{
    for (int channel = 0; channel < m_outputs.GetCurrentOutputsCount(); ++channel) {
        int lighthead = -1;
        int circuit = -1;
        if (!m_outputs.GetCircuitIndex(channel, &lighthead, &circuit)) {
            // Such a channel is set to 0.0 directly, not to its range minimum.
            if (IRangeValue* current = m_outputs.GetCurrentOutputParams(channel))
                current->SetValue(0.0);
        }
    }
}

} // namespace lulib
