/*
 * Runs parameter reads and writes of the serial controllers as transactions on the connection, and
 * converts between the controller model and the one-byte device record. A read enters programming
 * mode with a handshake, asks for the full report and parses reply lines into m_deviceParams until
 * the report ends; it then leaves programming mode, and EndDeviceTransaction copies the record to
 * m_modelParams and applies it to the model. A write clamps the model and collects it into
 * m_deviceParams in BeginDeviceTransaction, sends every set command on step 1, and re-enters and
 * leaves programming mode on later steps. m_readComplete carries the read's state from one poll to
 * the next.
 */
#include "CLuControllerLUxBase.h"

#include "CLuLibAPI.h"
#include "CSerialProtocol.h"
#include "transport/IConnection.h"

#include <cmath>

namespace lulib {

namespace {

// Pause between the handshake and the report request, and between polls of
// the report lines.
const double LINE_PAUSE = 0.02;
// Per-attempt wait of the handshakes.
const double HANDSHAKE_TIMEOUT = 0.1;

// Tick limits of the trigger timing; a range in seconds is these counts times m_timeStep, e.g.
// with a step of 1 ms the delay runs from 2 ms to 65 s.
const quint32 DELAY_MIN_TICKS = 2;
const quint32 ON_MIN_TICKS = 1;
const quint32 OFF_MIN_TICKS = 10;
const quint32 MAX_TICKS = 65000;

// A set point cut to a byte; values outside (or not a number) are pinned.
quint8 TruncateToByte(double value)
{
    // Written as a negated comparison so that NaN, zero and negatives all give 0; e.g. 73.9 gives
    // 73 and 300 gives 255.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<quint8>(value);
}

} // namespace

// Defaults a leaf may change: a 50 V offset between voltage code and voltage, and a 24 to 200 V
// output range.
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
    // Model text and output counts are set before the calibration, so any later InitParams sizes
    // its lists from these counts.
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

void CLuControllerLUxBase::CheckParams()
{
    // The ceiling depends on the running mode, so changing the mode can pull currents that were in
    // range down to the new maximum.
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
    // The family's clamps run first, so the base check sees values already inside the family's
    // limits.
    CLuControllerBase::CheckParams();
}

void CLuControllerLUxBase::InitParams()
{
    // The base runs first so the output and trigger lists exist before they are sized and ranged
    // below.
    CLuControllerBase::InitParams();

    // currentCodes must have one entry per current output before the reset, as ApplyParams and
    // GetParams pair them by index.
    m_deviceParams.currentCodes.resize(m_currentOutputs.size());
    m_deviceParams.ResetParams();
    m_modelParams = m_deviceParams;

    m_triggerEdge = TRIGGER_EDGE_POSITIVE;

    // The range reaches the high-range current of the pulsed maximum code; CheckParams narrows it
    // to the running mode's maximum before a write.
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

bool CLuControllerLUxBase::Handshake(const char* request, const char* answer, const QElapsedTimer* startTime,
                                     double maxWaitTime)
{
    // One attempt per 0.1 s of budget left, truncated: e.g. 0.35 s left gives 3 attempts.
    const int retries = static_cast<int>(CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) / HANDSHAKE_TIMEOUT);
    return CLuLibAPI::SendAndWaitForText(retries, HANDSHAKE_TIMEOUT, m_connection, QString::fromLatin1(request),
                                         QString::fromLatin1(answer));
}

bool CLuControllerLUxBase::LeaveProgrammingMode(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Unread report lines are dropped first, so the wait for the answer does not start behind
    // them.
    m_connection->ReadAll();
    return Handshake(CSerialProtocol::LEAVE_PROGRAMMING, CSerialProtocol::PROGRAMMING_OFF, startTime, maxWaitTime);
}

bool CLuControllerLUxBase::BeginDeviceTransaction(Transaction type, const QElapsedTimer* startTime,
                                                  double maxWaitTime)
{
    // The base sees every transaction type; only full reads, parameter reads and parameter writes
    // talk to the device here.
    CLuControllerBase::BeginDeviceTransaction(type, startTime, maxWaitTime);
    if (type != TRANSACTION_READ_ALL && type != TRANSACTION_READ_PARAMS && type != TRANSACTION_WRITE_PARAMS)
        return true;
    if (!m_connection)
        return false;
    if (!Handshake(CSerialProtocol::ENTER_PROGRAMMING, CSerialProtocol::PROGRAMMING_ON, startTime, maxWaitTime))
        return false;

    if (type == TRANSACTION_WRITE_PARAMS) {
        CheckParams();
        GetParams(m_modelParams);
        m_deviceParams = m_modelParams;
        // Drops the programming-mode answer the handshake left in the input.
        m_connection->ReadAll();
        return true;
    }

    // After the pause the input is emptied, and the record and completion flag are reset, so the
    // report starts from a blank record.
    CLuLibAPI::Sleep(LINE_PAUSE);
    m_connection->ReadAll();
    m_deviceParams.ResetParams();
    m_readComplete = false;
    m_connection->Write(CSerialProtocol::REPORT_ALL);
    return true;
}

bool CLuControllerLUxBase::PollDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    CLuControllerBase::PollDeviceTransaction(startTime, maxWaitTime);
    // Any other transaction type is finished at once.
    switch (GetTransaction()) {
    case TRANSACTION_READ_ALL:
    case TRANSACTION_READ_PARAMS:
        return PollRead(startTime, maxWaitTime);
    case TRANSACTION_WRITE_PARAMS:
        return PollWrite(startTime, maxWaitTime);
    default:
        return true;
    }
}

bool CLuControllerLUxBase::PollRead(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Returns only when the read is complete or the budget is used up, so a read blocks the caller
    // until one of the two.
    for (;;) {
        // The budget is looked at after every line: a device that keeps
        // talking must not hold the worker past it.
        bool timeLeft = true;
        QString line;
        while (timeLeft && CLuLibAPI::ReadLine(m_connection, line, QStringLiteral("\r"))) {
            QString model;
            // A report end leaves programming mode only when the reported model belongs to the
            // family or the read was already complete; the flag takes the result of leaving.
            if (CSerialProtocol::ParseReplyLine(line, m_deviceParams, &model) == CSerialProtocol::REPLY_REPORT_END
                && (m_readComplete || CSerialProtocol::IsFamilyModel(model)))
                m_readComplete = LeaveProgrammingMode(startTime, maxWaitTime);
            timeLeft = CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) > 0.0;
        }
        // Out of time, the caller gets whether the read finished; otherwise it pauses before
        // polling the line again.
        if (!timeLeft || CLuLibAPI::GetRemainingTime(startTime, maxWaitTime) <= 0.0)
            return m_readComplete;
        CLuLibAPI::Sleep(LINE_PAUSE);
        if (m_readComplete)
            return true;
    }
}

bool CLuControllerLUxBase::PollWrite(const QElapsedTimer* startTime, double maxWaitTime)
{
    // Step 1 only writes the commands produced from the record and returns false; later steps do
    // the handshakes.
    if (GetTransactionStep() == 1) {
        // All set commands go out at once; the device takes them in order.
        for (const QByteArray& command : CSerialProtocol::WriteCommands(m_deviceParams))
            m_connection->Write(command);
        return false;
    }
    // Re-enters and then leaves programming mode; the result of the write step is whether leaving
    // succeeded.
    if (!Handshake(CSerialProtocol::ENTER_PROGRAMMING, CSerialProtocol::PROGRAMMING_ON, startTime, maxWaitTime))
        return false;
    return LeaveProgrammingMode(startTime, maxWaitTime);
}

bool CLuControllerLUxBase::EndDeviceTransaction(const QElapsedTimer* startTime, double maxWaitTime)
{
    const Transaction type = GetTransaction();
    // Only reads copy the device record to the model; a write's record was already taken from the
    // model in BeginDeviceTransaction.
    if (type == TRANSACTION_READ_ALL || type == TRANSACTION_READ_PARAMS) {
        m_modelParams = m_deviceParams;
        ApplyParams(m_modelParams);
    }
    return CLuControllerBase::EndDeviceTransaction(startTime, maxWaitTime);
}

bool CLuControllerLUxBase::SendDeviceSoftwareTrigger(int triggerIndex, const QElapsedTimer* startTime,
                                                     double maxWaitTime)
{
    // The trigger index is not sent, as the family has one trigger input; the call returns true
    // with or without a connection.
    if (m_connection)
        m_connection->Write(CSerialProtocol::SOFTWARE_TRIGGER);
    return true;
}

void CLuControllerLUxBase::ApplyParams(const SerialParamsData& params)
{
    // Defaults come first, so anything the record does not carry keeps its default value.
    SetDefaultValues();

    SetRunningMode(params.runningMode);
    m_triggerEdge = params.triggerEdge;

    if (!m_triggerInputs.isEmpty()) {
        TriggerInputData& input = m_triggerInputs[0];
        input.delay.SetValue(params.delayTime * m_timeStep);
        input.onTime.SetValue(params.onTime * m_timeStep);
        input.offTime.SetValue(params.offTime * m_timeStep);
    }

    for (int i = 0; i < m_currentOutputs.size() && i < params.currentCodes.size(); ++i) {
        // Only the first eight outputs can be high range, one mask bit each; the loop stops at the
        // shorter of the two lists.
        const bool highRange = i < 8 && (params.highRangeMask >> i) & 1;
        m_currentOutputs[i].current.SetValue(
            m_calibration.CodeToCurrent(params.currentCodes.at(i), highRange, m_currentStep));
    }

    if (!m_voltageOutputs.isEmpty()) {
        VoltageOutputData& output = m_voltageOutputs[0];
        // Voltage is the code minus the offset: code 74 with offset 50 gives 24 V.
        output.voltage.SetValue(params.voltageCode - m_voltageOffset);
        output.measuredVoltage = m_calibration.OutputVoltage(params.outputVoltageReading);
    }

    m_firmwareVersion = params.firmwareVersion;
    m_faultCode = params.faultCode;
    m_temperature = params.temperature;
    // The raw readings go through the calibration; firmware, fault and temperature are copied
    // unchanged.
    m_inputVoltage = m_calibration.InputVoltage(params.inputVoltageReading);
}

void CLuControllerLUxBase::GetParams(SerialParamsData& params)
{
    params.runningMode = m_runningMode;
    params.triggerEdge = m_triggerEdge;

    if (!m_triggerInputs.isEmpty()) {
        const TriggerInputData& input = m_triggerInputs.at(0);
        // Seconds become ticks of m_timeStep, the reverse of the multiplication in ApplyParams.
        params.delayTime = CSerialProtocol::SecondsToTicks(input.delay.GetValue(), m_timeStep);
        params.onTime = CSerialProtocol::SecondsToTicks(input.onTime.GetValue(), m_timeStep);
        params.offTime = CSerialProtocol::SecondsToTicks(input.offTime.GetValue(), m_timeStep);
    }

    quint8 mask = 0;
    params.currentCodes.resize(m_currentOutputs.size());
    for (int i = 0; i < m_currentOutputs.size(); ++i) {
        bool highRange = false;
        // CurrentToCode picks the range and reports it through highRange, which sets that output's
        // mask bit.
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
