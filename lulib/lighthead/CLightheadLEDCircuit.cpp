#include "CLightheadLEDCircuit.h"

#include <cmath>
#include <limits>

namespace lulib {

namespace {

// The thermal limit of the pulse current is taken for a 10 us pulse.
constexpr double SHORTEST_PULSE = 1e-5;
// The longest pause worth allowing, in thermal time constants.
constexpr double OFF_TIME_CONSTANTS = 3.0;

} // namespace

CLightheadLEDCircuit::CLightheadLEDCircuit(const CLightheadLEDData& data)
    : CLightheadLEDData(data)
{
    const double p = parallel_count;
    const int channels = qMin(joined_channel_count, MAX_JOINED_CHANNELS);
    for (int k = 0; k < channels; ++k) {
        const qint64 channel = static_cast<qint64>(first_channel) + k;
        if (channel > std::numeric_limits<int>::max())
            break;
        m_joinedChannels.append(static_cast<int>(channel));
    }
    m_pulseCurrentRange.SetRange(0.0, p * led_max_pulse_current);
    m_dcCurrentRange.SetRange(0.0, p * led_max_dc_current);
    m_onTimeRange.SetRange(0.0, led_max_on_time);
    m_offTimeRange.SetRange(0.0, OFF_TIME_CONSTANTS * led_rc_thermal);
    // From the pulse maximum before the thermal limit lowers it.
    m_voltageRange.SetRange(0.0, CalcVoltage(m_pulseCurrentRange.GetMax()));
    const double thermalLimit = CalcMaxPulseCurrent(SHORTEST_PULSE, m_offTimeRange.GetMax());
    m_pulseCurrentRange.SetRange(m_pulseCurrentRange.GetMin(), m_pulseCurrentRange.LimitRange(thermalLimit));
}

QString CLightheadLEDCircuit::GetDescription()
{
    return QString::fromLatin1(description);
}

QList<int> CLightheadLEDCircuit::GetJoinedChannels()
{
    return m_joinedChannels;
}

IRangeValue* CLightheadLEDCircuit::GetPulseCurrentRange()
{
    return &m_pulseCurrentRange;
}

IRangeValue* CLightheadLEDCircuit::GetDCCurrentRange()
{
    return &m_dcCurrentRange;
}

IRangeValue* CLightheadLEDCircuit::GetVoltageRange()
{
    return &m_voltageRange;
}

IRangeValue* CLightheadLEDCircuit::GetOnTimeRange()
{
    return &m_onTimeRange;
}

IRangeValue* CLightheadLEDCircuit::GetOffTimeRange()
{
    return &m_offTimeRange;
}

double CLightheadLEDCircuit::LedPower(double current) const
{
    return led_rf * current * current + led_uf * current;
}

double CLightheadLEDCircuit::LedCurrent(double power) const
{
    return (std::sqrt(4.0 * led_rf * power + led_uf * led_uf) - led_uf) / (2.0 * led_rf);
}

// Thermal model: a pulse train of power P, on time ton and pause toff heats the
// LED as much as Pdc in continuous operation when
//   Pdc * (1 - exp(-(ton + toff) / tau)) = P * (1 - exp(-ton / tau)).
// The three calculations below solve it for P, ton and toff.

double CLightheadLEDCircuit::CalcMaxPulseCurrent(double onTime, double offTime)
{
    double result = 0.0;
    const double tau = led_rc_thermal;
    if (onTime > 0.0 && m_onTimeRange.GetMax() >= onTime && led_max_dc_power > 0.0 && tau > 0.0
        && led_rf > 0.0) {
        const double power = led_max_dc_power * (1.0 - std::exp(-(onTime + offTime) / tau))
                             / (1.0 - std::exp(-onTime / tau));
        result = LedCurrent(power) * parallel_count;
    }
    return m_pulseCurrentRange.LimitRange(result);
}

double CLightheadLEDCircuit::CalcMaxOnTime(double current, double offTime)
{
    double result = 0.0;
    if (led_max_dc_power > 0.0) {
        const double tau = led_rc_thermal;
        const double ledCurrent = m_pulseCurrentRange.LimitRange(current) / parallel_count;
        const double pause = m_offTimeRange.LimitRange(offTime);
        const double q = LedPower(ledCurrent) / led_max_dc_power;
        if (q <= 1.0) {
            // The LED never gets hotter than in continuous operation: any
            // pulse length is allowed.
            result = m_onTimeRange.GetMax();
        } else {
            result = -tau * std::log((1.0 - q) / (std::exp(-pause / tau) - q));
        }
    }
    return m_onTimeRange.LimitRange(result);
}

double CLightheadLEDCircuit::CalcMinOffTime(double current, double onTime)
{
    double result = 0.0;
    const double tau = led_rc_thermal;
    if (led_max_dc_power > 0.0 && tau > 0.0) {
        const double ledCurrent = m_pulseCurrentRange.LimitRange(current) / parallel_count;
        const double pulse = m_onTimeRange.LimitRange(onTime);
        const double q = LedPower(ledCurrent) / led_max_dc_power;
        if (q <= 1.0) {
            // No pause needed.
            result = 0.0;
        } else {
            const double argument = (1.0 - q) / std::exp(-pulse / tau) + q;
            // Not positive: no pause cools the LED enough after such a pulse;
            // the longest pause allowed is the answer.
            result = argument <= 0.0 ? m_offTimeRange.GetMax() : -tau * std::log(argument);
        }
    }
    return m_offTimeRange.LimitRange(result);
}

double CLightheadLEDCircuit::CalcVoltage(double current)
{
    return (current / parallel_count * led_rf + led_uf) * serial_count;
}

double CLightheadLEDCircuit::CalcCurrent(double voltage)
{
    if (led_rf == 0.0)
        return 0.0;
    return (voltage / serial_count - led_uf) / led_rf * parallel_count;
}

} // namespace lulib
