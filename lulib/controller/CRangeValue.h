#pragma once

#include "interfaces/IRangeValue.h"

namespace lulib {

// A plain value with its own range, embedded in the record that owns it.
// Invariant after SetRange and SetValue: min <= max and min <= value <= max
// (a NaN value passes every comparison and is kept as it is).
class CRangeValue : public IRangeValue
{
public:
    CRangeValue() = default;
    CRangeValue(const CRangeValue&) = default;
    CRangeValue& operator=(const CRangeValue&) = default;

    double GetMin() override { return m_min; }
    double GetMax() override { return m_max; }
    double GetValue() override { return m_value; }
    void SetValue(double value) override;
    double LimitRange(double value) override;

    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    double GetValue() const { return m_value; }
    double LimitRange(double value) const;

    // Used by the library's own code when it sets up or derives limits.
    void SetRange(double min, double max);

private:
    void Normalise();

    double m_min = 0.0;
    double m_max = 0.0;
    double m_value = 0.0;
};

} // namespace lulib
