/*
 * Shared setup of both network families. The advertised running modes and transaction types widen
 * when trigger-active flags are available. InitParams sizes the line and model records to the I/O
 * lists and seeds every range with its default value. LeadingVersionNumber turns a firmware text
 * into a number that can be compared against a threshold.
 */
#include "CLuControllerNetworkFamily.h"

namespace lulib {

namespace {

// The internal-trigger mode is left out here and added in GetAvailableRunningModes only when
// trigger-active flags exist.
constexpr quint32 RUNNING_MODES_BASIC = RUNNING_MODE_OFF | RUNNING_MODE_EXTERNAL_TRIGGER | RUNNING_MODE_CONTINUOUS
                                        | RUNNING_MODE_SOFTWARE_TRIGGER | RUNNING_MODE_EXTERNAL_SWITCH;
constexpr quint32 TRANSACTIONS_FAMILY = TRANSACTION_READ_STATUS | TRANSACTION_READ_LIGHTHEAD | TRANSACTION_RAW;
constexpr quint32 TRANSACTIONS_TRIGGER_ACTIVE = TRANSACTION_READ_TRIGGER_ACTIVE | TRANSACTION_WRITE_TRIGGER_ACTIVE;

// Counts of a time step that the time ranges span and start from.
constexpr double TIME_RANGE_TICKS = 1000000.0;
// For a step of 1 µs, the delay range is 2 µs to 1 s, on time 1 µs to 1 s and off time 200 µs to 1
// s.
constexpr double DELAY_MIN_TICKS = 2.0;
constexpr double OFF_TIME_MIN_TICKS = 200.0;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

CLuControllerNetworkFamily::CLuControllerNetworkFamily(CLuLibAPI* api, IConnection* connection,
                                                       bool lightheadAutoDetectable)
    : CLuControllerBase(api, connection)
{
    m_lightheadAutoDetectable = lightheadAutoDetectable;
}

QString CLuControllerNetworkFamily::GetControllerVendor()
{
    return QStringLiteral("Brivona");
}

quint32 CLuControllerNetworkFamily::GetAvailableRunningModes()
{
    return IsTriggerActiveAvailable() ? (RUNNING_MODES_BASIC | RUNNING_MODE_INTERNAL_TRIGGER) : RUNNING_MODES_BASIC;
}

quint32 CLuControllerNetworkFamily::GetAvailableTransactionTypes()
{
    quint32 types = CLuControllerBase::GetAvailableTransactionTypes() | TRANSACTIONS_FAMILY;
    if (IsTriggerActiveAvailable())
        types |= TRANSACTIONS_TRIGGER_ACTIVE;
    return types;
}

void CLuControllerNetworkFamily::InitParams()
{
    CLuControllerBase::InitParams();

    // Uses the list sizes already set, so the I/O counts must be known before InitParams runs.
    m_deviceParams.Resize(m_triggerInputs.size(), m_currentOutputs.size(), m_voltageOutputs.size());
    m_deviceParams.Reset();
    // The model record starts as an exact copy of the freshly reset line record.
    m_modelParams = m_deviceParams;

    m_triggerEdge = TRIGGER_EDGE_POSITIVE;

    for (CurrentOutputData& output : m_currentOutputs) {
        // The range is set before the value because SetValue clamps to the range in effect; in the
        // reverse order the value would be clamped to the old range.
        output.current.SetRange(0.0, m_maxCurrent);
        output.current.SetValue(0.0);
    }

    const double t = m_timeStep;
    const double tmax = t * TIME_RANGE_TICKS;
    for (TriggerInputData& input : m_triggerInputs) {
        input.mode = TRIGGER_MODE_ENABLED;
        input.active = 1;
        input.delay.SetRange(DELAY_MIN_TICKS * t, tmax);
        input.delay.SetValue(DELAY_MIN_TICKS * t);
        input.onTime.SetRange(t, tmax);
        input.onTime.SetValue(t);
        input.offTime.SetRange(OFF_TIME_MIN_TICKS * t, tmax);
        input.offTime.SetValue(OFF_TIME_MIN_TICKS * t);
    }

    for (VoltageOutputData& output : m_voltageOutputs) {
        output.voltage.SetRange(m_minVoltage, m_maxVoltage);
        output.voltage.SetValue(m_minVoltage);
    }
}

QString CLuControllerNetworkFamily::ModelDescriptionFileName() const
{
    // For model text ENLU4 this gives brivona/ENLU4.htm.
    return QStringLiteral("brivona/") + m_model + QStringLiteral(".htm");
}

// Traces, for example: "  1.30 beta" skips the spaces and takes "1.30", giving 1.3; "1.2.9" stops
// at the second dot, giving 1.2; "v1.3" starts with no digit, giving 0.
double CLuControllerNetworkFamily::LeadingVersionNumber(const QString& version)
{
    int i = 0;
    const int n = version.size();
    while (i < n && version.at(i).isSpace())
        ++i;
    const int start = i;
    // A sign is kept in the number, but a sign alone counts no digits and gives 0.
    if (i < n && (version.at(i) == QLatin1Char('+') || version.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && IsDigit(version.at(i))) {
        ++i;
        ++digits;
    }
    if (i < n && version.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(version.at(i))) {
            ++i;
            ++digits;
        }
    }
    // A lone "." also gives 0, while ".5" counts one digit and gives 0.5.
    if (digits == 0)
        return 0.0;
    // An exponent only continues the number when a digit follows it.
    if (i < n && (version.at(i) == QLatin1Char('e') || version.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (version.at(j) == QLatin1Char('+') || version.at(j) == QLatin1Char('-')))
            ++j;
        // "1e3" gives 1000; "1e" and "1e+" stop before the e and give 1.
        if (j < n && IsDigit(version.at(j))) {
            while (j < n && IsDigit(version.at(j)))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    // If the bounded text still fails to convert, the result is 0.
    const double value = version.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace lulib
