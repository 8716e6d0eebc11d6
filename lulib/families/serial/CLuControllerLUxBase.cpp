#include "CLuControllerLUxBase.h"

namespace lulib {

namespace {

// Time ranges of the trigger input, in time steps of the device.
constexpr quint32 DELAY_MIN_TICKS = 2;
constexpr quint32 ON_MIN_TICKS = 1;
constexpr quint32 OFF_MIN_TICKS = 10;
constexpr quint32 MAX_TICKS = 65000;

} // namespace

CLuControllerLUxBase::CLuControllerLUxBase(CLuLibAPI* api, IConnection* connection)
    : CLuControllerBase(api, connection)
    , m_voltageOffset(50.0)
    , m_minOutputVoltage(24.0)
    , m_maxOutputVoltage(200.0)
    , m_readComplete(false)
{
}

CLuControllerLUxBase::~CLuControllerLUxBase() = default;

void CLuControllerLUxBase::SetUpModel(const QString& model, int currentOutputs,
                                      const double (&calibration)[CSerialCalibration::COUNT])
{
    SetControllerModel(model);
    SetIOCounts(currentOutputs, 1, 1);
    m_calibration = CSerialCalibration(calibration);
}

QString CLuControllerLUxBase::GetControllerVendor()
{
    return QStringLiteral("Brivona");
}

quint32 CLuControllerLUxBase::GetAvailableRunningModes()
{
    return RUNNING_MODE_OFF | RUNNING_MODE_EXTERNAL_TRIGGER | RUNNING_MODE_CONTINUOUS
           | RUNNING_MODE_SOFTWARE_TRIGGER;
}

void CLuControllerLUxBase::InitParams()
{
    CLuControllerBase::InitParams();

    m_deviceParams.currentCodes.resize(m_currentOutputs.size());
    m_deviceParams.ResetParams();
    m_modelParams = m_deviceParams;

    m_triggerEdge = TRIGGER_EDGE_POSITIVE;

    const double maxCurrent = m_calibration.CodeToCurrent(
        static_cast<quint8>(m_calibration[CSerialCalibration::MAX_CODE_PULSED]), true, m_currentStep);
    for (CurrentOutputData& output : m_currentOutputs) {
        output.current.SetRange(0.0, maxCurrent);
        output.current.SetValue(0.0);
    }
    for (TriggerInputData& input : m_triggerInputs) {
        input.mode = TRIGGER_MODE_ENABLED;
        input.active = 1;
        input.delay.SetRange(DELAY_MIN_TICKS * m_timeStep, MAX_TICKS * m_timeStep);
        input.delay.SetValue(DELAY_MIN_TICKS * m_timeStep);
        input.onTime.SetRange(ON_MIN_TICKS * m_timeStep, MAX_TICKS * m_timeStep);
        input.onTime.SetValue(ON_MIN_TICKS * m_timeStep);
        input.offTime.SetRange(OFF_MIN_TICKS * m_timeStep, MAX_TICKS * m_timeStep);
        input.offTime.SetValue(OFF_MIN_TICKS * m_timeStep);
    }
    for (VoltageOutputData& output : m_voltageOutputs) {
        output.voltage.SetRange(m_minOutputVoltage, m_maxOutputVoltage);
        output.voltage.SetValue(m_minOutputVoltage);
    }
}

} // namespace lulib
