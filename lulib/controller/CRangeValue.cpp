#include "CRangeValue.h"

#include "AssignIfChanged.h"

namespace lulib {

void CRangeValue::SetValue(double value)
{
    AssignIfChanged(m_value, value);
    Normalise();
}

double CRangeValue::LimitRange(double value)
{
    return static_cast<const CRangeValue*>(this)->LimitRange(value);
}

double CRangeValue::LimitRange(double value) const
{
    // The upper bound is tested first.
    if (value > m_max)
        return m_max;
    if (value < m_min)
        return m_min;
    return value;
}

void CRangeValue::SetRange(double min, double max)
{
    AssignIfChanged(m_min, min);
    AssignIfChanged(m_max, max);
    Normalise();
}

void CRangeValue::Normalise()
{
    // A reversed range collapses onto its upper bound.
    if (m_min > m_max)
        m_min = m_max;
    if (m_value < m_min)
        m_value = m_min;
    else if (m_value > m_max)
        m_value = m_max;
}

} // namespace lulib
