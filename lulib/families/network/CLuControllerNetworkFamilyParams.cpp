// How the parameter record of the Ethernet and high-power families meets the
// controller model: the device limits, the record taken from the model
// before a write, and the record applied to the model after a read.
#include "CLuControllerNetworkFamily.h"

#include "CNetworkDeviceLimits.h"
#include "lighthead/CDIDLighthead.h"
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CEepromSignature.h"

namespace lulib {

namespace {

const QString ANALOG_ID_STATUS = QStringLiteral("Analog ID");

// True only for the same ID, the same page count and byte-equal pages; a page missing on either
// side counts as a difference.
bool SameImage(const CEepromSignature& a, const CEepromSignature& b)
{
    if (a.GetIdQ() != b.GetIdQ() || a.GetPagesCount() != b.GetPagesCount())
        return false;
    for (int i = 0; i < a.GetPagesCount(); ++i) {
        const QByteArray* pageA = a.GetPageQ(i);
        const QByteArray* pageB = b.GetPageQ(i);
        if (!pageA || !pageB || *pageA != *pageB)
            return false;
    }
    return true;
}

} // namespace

// Bundles the steps and the analog-ID flag that NetworkProtocol uses to convert line counts to
// physical units and back.
NetworkLineUnits CLuControllerNetworkFamily::LineUnits() const
{
    NetworkLineUnits units;
    units.timeStep = m_timeStep;
    units.currentStep = m_currentStep;
    units.analogIdValid = m_analogIdReported;
    return units;
}

void CLuControllerNetworkFamily::CheckParams()
{
    // The device limits clamp the model's currents and voltages first, so the base check that
    // follows sees the clamped values.
    CNetworkDeviceLimits(m_maxCurrent, m_deviceLimitA, m_minVoltage, m_maxVoltage).Apply(*this);
    CLuControllerBase::CheckParams();
}

void CLuControllerNetworkFamily::GetParams(NetworkParamsData& record)
{
    record.runningMode = m_runningMode;
    record.triggerEdge = m_triggerEdge;

    // Model and record lists can differ in length, and only the common prefix is copied: with 4
    // model inputs and 2 record entries, only inputs 0 and 1 are written.
    const int triggers = qMin(m_triggerInputs.size(), record.triggers.size());
    for (int i = 0; i < triggers; ++i) {
        const TriggerInputData& input = m_triggerInputs.at(i);
        NetworkTriggerData& entry = record.triggers[i];
        // Only the enabled mode becomes 1, and only an active value of exactly 1 becomes 1; every
        // other value is sent as 0.
        entry.mode = input.mode == TRIGGER_MODE_ENABLED ? 1 : 0;
        entry.active = input.active == 1 ? 1 : 0;
        entry.delayTime = input.delay.GetValue();
        entry.onTime = input.onTime.GetValue();
        entry.offTime = input.offTime.GetValue();
    }

    const int currents = qMin(m_currentOutputs.size(), record.currents.size());
    for (int i = 0; i < currents; ++i) {
        const CurrentOutputData& output = m_currentOutputs.at(i);
        NetworkCurrentData& entry = record.currents[i];
        // An index outside the model's inputs becomes NETWORK_NO_TRIGGER_INDEX: with 4 inputs,
        // both -1 and 5 are sent as 255.
        const bool fired = output.triggerIndex >= 0 && output.triggerIndex < m_triggerInputs.size();
        entry.triggerIndex = fired ? quint32(output.triggerIndex) : NETWORK_NO_TRIGGER_INDEX;
        entry.current = output.current.GetValue();
    }

    const int voltages = qMin(m_voltageOutputs.size(), record.voltages.size());
    for (int i = 0; i < voltages; ++i) {
        record.voltages[i].voltage = m_voltageOutputs.at(i).voltage.GetValue();
        record.voltages[i].autosense = m_voltageOutputs.at(i).autosense ? 1 : 0;
    }
}

void CLuControllerNetworkFamily::ApplyParams(const NetworkParamsData& record)
{
    // Model fields the loops below do not reach, such as entries past the record's list lengths,
    // keep whatever SetDefaultValues gives them.
    SetDefaultValues();
    SetRunningMode(record.runningMode);
    m_triggerEdge = record.triggerEdge;

    const int triggers = qMin(m_triggerInputs.size(), record.triggers.size());
    for (int i = 0; i < triggers; ++i) {
        const NetworkTriggerData& entry = record.triggers.at(i);
        TriggerInputData& input = m_triggerInputs[i];
        input.mode = entry.mode != 0 ? TRIGGER_MODE_ENABLED : TRIGGER_MODE_DISABLED;
        input.active = entry.active != 0 ? 1 : 0;
        input.delay.SetValue(entry.delayTime);
        input.onTime.SetValue(entry.onTime);
        input.offTime.SetValue(entry.offTime);
        // Event counts and the load and voltage readings below come only from the record;
        // GetParams never sends them back.
        input.eventCount = entry.eventCount;
    }

    const int currents = qMin(m_currentOutputs.size(), record.currents.size());
    for (int i = 0; i < currents; ++i) {
        const NetworkCurrentData& entry = record.currents.at(i);
        CurrentOutputData& output = m_currentOutputs[i];
        // The comparison is unsigned, so NETWORK_NO_TRIGGER_INDEX or any index at or above the
        // input count becomes -1: with 4 inputs, 255 gives -1 and 2 gives 2.
        output.triggerIndex = entry.triggerIndex < quint32(m_triggerInputs.size()) ? qint32(entry.triggerIndex) : -1;
        output.current.SetValue(entry.current);
        output.loadCurrent = entry.loadCurrent;
        output.loadVoltage = entry.loadVoltage;
    }

    const int voltages = qMin(m_voltageOutputs.size(), record.voltages.size());
    for (int i = 0; i < voltages; ++i) {
        const NetworkVoltageData& entry = record.voltages.at(i);
        VoltageOutputData& output = m_voltageOutputs[i];
        output.voltage.SetValue(entry.voltage);
        // Only exactly 1 turns autosense on; a value of 2 reads as off.
        output.autosense = entry.autosense == 1;
        output.optimalVoltage = entry.optimalVoltage;
        output.measuredVoltage = entry.measuredVoltage;
    }

    m_faultCode = record.faultCode;
    m_temperature = record.temperature;
    m_inputVoltage = record.inputVoltage;
    m_maxInputPower = record.maxInputPower;

    ApplyAnalogId(record);
    ApplyLighthead(record);
}

void CLuControllerNetworkFamily::ApplyAnalogId(const NetworkParamsData& record)
{
    const QString value = QString::number(record.analogId);
    // An existing entry is updated even when analogIdValid is false, so it then shows the record's
    // analogId (0 after Reset); a new entry is added only when the ID is valid.
    for (StatusInfoData& entry : m_statusInfo) {
        if (entry.name == ANALOG_ID_STATUS) {
            entry.value = value;
            return;
        }
    }
    if (record.analogIdValid)
        AddStatusInfo(ANALOG_ID_STATUS, value);
}

void CLuControllerNetworkFamily::ApplyLighthead(const NetworkParamsData& record)
{
    // A signature family of 0 drops every signature and lighthead.
    if (record.signature.GetFamily() == 0) {
        ClearSignatures();
        ClearLightheads();
        return;
    }
    // Pages that were not read (a lighthead already known) change nothing.
    if (!record.signature.ArePagesFull())
        return;

    // The comparison runs before the copy; run after it, the image would always equal itself and a
    // new lighthead would never be decoded.
    const bool known = !m_signatures.isEmpty();
    CEepromSignature* signature = FirstSignature();
    const bool unchanged = known && SameImage(*signature, record.signature);
    *signature = record.signature;
    // The same image describes the same lighthead: keep it as it is.
    if (unchanged && !m_lightheads.isEmpty())
        return;

    CDIDLighthead* lighthead = FirstDescribedLighthead();
    CDIDLightheadFormat format;
    // A format that cannot be read from the image, or that the lighthead rejects, leaves no
    // lighthead at all.
    if (!format.ReadFromSignature(*signature) || !lighthead->SetFromFormat(0, format))
        ClearLightheads();
}

} // namespace lulib
