#pragma once

#include <QtGlobal>

namespace lulib {

// The calibration of one serial-family model: how a one-byte current code in
// one of two ranges maps to milliamperes, the highest codes allowed, and how
// the raw voltage readings map to volts.
class CSerialCalibration
{
public:
    enum Index {
        CURRENT_GAIN = 0,         // mA per code step
        CURRENT_OFFSET = 1,       // mA
        HIGH_RANGE_FACTOR = 2,
        RANGE_SWITCH_CODE = 3,    // low-range code whose current divides the ranges
        MAX_CODE_CONTINUOUS = 4,  // high range, continuous mode
        MAX_CODE_PULSED = 5,      // high range, off / external / software trigger
        INPUT_VOLTAGE_GAIN = 6,
        INPUT_VOLTAGE_OFFSET = 7,
        OUTPUT_VOLTAGE_GAIN = 8,
        OUTPUT_VOLTAGE_OFFSET = 9,
        COUNT = 10
    };

    CSerialCalibration();
    explicit CSerialCalibration(const double (&constants)[COUNT]);

    double operator[](int index) const { return m_constants[index]; }

    // Milliamperes of a code; highRange is 0.0 or 1.0. Never negative.
    double RawToCurrent(double code, double highRange) const;
    // Code (not yet rounded) and range flag for a current in milliamperes.
    double CurrentToRaw(double milliamperes, double* highRange) const;

    // The device code of a model current in amperes (rounded, within a byte).
    quint8 CurrentToCode(double amperes, double currentStep, bool* highRange) const;
    // The model current of a code: whole milliamperes, in amperes.
    double CodeToCurrent(quint8 code, bool highRange, double currentStep) const;
    // Largest current of one output in a running mode, in amperes.
    double MaxCurrent(quint32 runningMode, double currentStep) const;

    double InputVoltage(double reading) const;
    double OutputVoltage(double reading) const;

private:
    double m_constants[COUNT];
};

} // namespace lulib
