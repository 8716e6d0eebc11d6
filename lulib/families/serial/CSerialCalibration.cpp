/*
 * Converts between one-byte current codes and currents, and between raw voltage readings and
 * volts, using the ten constants of one model. RawToCurrent is the base formula and CurrentToRaw
 * inverts it; CurrentToCode and CodeToCurrent wrap both with a current step, rounding and the byte
 * limits, and MaxCurrent runs the base formula on a mode's highest code.
 */
#include "CSerialCalibration.h"

#include "interfaces/LuTypes.h"

#include <cmath>

namespace lulib {

CSerialCalibration::CSerialCalibration()
{
    // With every constant zero, RawToCurrent gives 0 for any code.
    for (double& constant : m_constants)
        constant = 0.0;
}

CSerialCalibration::CSerialCalibration(const double (&constants)[COUNT])
{
    for (int i = 0; i < COUNT; ++i)
        m_constants[i] = constants[i];
}

double CSerialCalibration::RawToCurrent(double code, double highRange) const
{
    // highRange blends the factor: 0.0 gives 1 and 1.0 gives the high-range factor. With gain 2,
    // offset -5 and factor 4, code 10 gives 4 x (20 - 5) = 60 mA in the high range and 15 mA in
    // the low one; code 1 in the low range gives -3, clamped to 0.
    const double factor = highRange * m_constants[HIGH_RANGE_FACTOR] + (1.0 - highRange);
    const double milliamperes = factor * (code * m_constants[CURRENT_GAIN] + m_constants[CURRENT_OFFSET]);
    return milliamperes < 0.0 ? 0.0 : milliamperes;
}

double CSerialCalibration::CurrentToRaw(double milliamperes, double* highRange) const
{
    // The range border is the low-range current at the switch code. With gain 2, offset -5, factor
    // 4 and switch code 100 it is 195 mA, so 300 mA takes the high range and gives (300 / 4 + 5) /
    // 2 = 40.
    const double switchPoint = RawToCurrent(m_constants[RANGE_SWITCH_CODE], 0.0);
    double factor = 1.0;
    *highRange = 0.0;
    if (milliamperes > switchPoint) {
        *highRange = 1.0;
        factor = m_constants[HIGH_RANGE_FACTOR];
    }
    // Zero always maps to code 0 in the low range, whatever the offset would give.
    if (milliamperes == 0.0) {
        *highRange = 0.0;
        return 0.0;
    }
    const double code = (milliamperes / factor - m_constants[CURRENT_OFFSET]) / m_constants[CURRENT_GAIN];
    return code < 0.0 ? 0.0 : code;
}

quint8 CSerialCalibration::CurrentToCode(double amperes, double currentStep, bool* highRange) const
{
    double range = 0.0;
    // Rounds half up: a raw value of 39.6 gives code 40 and 39.4 gives 39.
    const double code = std::floor(CurrentToRaw(amperes / currentStep, &range) + 0.5);
    *highRange = range != 0.0;
    // A code outside the byte (or not a number) never reaches the line.
    if (!(code > 0.0))
        return 0;
    if (code > 255.0)
        return 255;
    return static_cast<quint8>(code);
}

double CSerialCalibration::CodeToCurrent(quint8 code, bool highRange, double currentStep) const
{
    return std::floor(RawToCurrent(code, highRange ? 1.0 : 0.0) + 0.5) * currentStep;
}

double CSerialCalibration::MaxCurrent(quint32 runningMode, double currentStep) const
{
    double maxCode = m_constants[MAX_CODE_CONTINUOUS];
    // All three modes use the pulsed limit; every other mode, continuous included, uses the
    // continuous one. Both are taken in the high range.
    if (runningMode == RUNNING_MODE_OFF || runningMode == RUNNING_MODE_EXTERNAL_TRIGGER
        || runningMode == RUNNING_MODE_SOFTWARE_TRIGGER)
        maxCode = m_constants[MAX_CODE_PULSED];
    return std::floor(RawToCurrent(maxCode, 1.0) + 0.5) * currentStep;
}

double CSerialCalibration::InputVoltage(double reading) const
{
    return m_constants[INPUT_VOLTAGE_GAIN] * reading + m_constants[INPUT_VOLTAGE_OFFSET];
}

double CSerialCalibration::OutputVoltage(double reading) const
{
    return m_constants[OUTPUT_VOLTAGE_GAIN] * reading + m_constants[OUTPUT_VOLTAGE_OFFSET];
}

} // namespace lulib
