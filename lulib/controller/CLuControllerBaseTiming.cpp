// ILuTiming and ILuPhysOutput of the controller base: the trigger inputs and
// the current and voltage outputs. Invalid indices never fail.
#include "CLuControllerBase.h"

namespace lulib {

namespace {
// This is the one bounds test used by every indexed accessor in this file. On failure, getters
// return 0, 0.0, false, nullptr or -1, and setters do nothing.
template <typename List>
bool IsValidIndex(const List& list, int index)
{
    return index >= 0 && index < list.size();
}
}

// --- ILuTiming ---

quint32 CLuControllerBase::GetTriggerEdge()
{
    return m_triggerEdge;
}

void CLuControllerBase::SetTriggerEdge(quint32 edge)
{
    // 0 is never stored, and nothing is stored before the family defaults set an edge.
    if (m_triggerEdge != 0 && edge != 0)
        m_triggerEdge = edge;
}

int CLuControllerBase::GetTriggerInputCount()
{
    return m_triggerInputs.size();
}

quint32 CLuControllerBase::GetTriggerMode(int index)
{
    return IsValidIndex(m_triggerInputs, index) ? m_triggerInputs.at(index).mode : 0;
}

void CLuControllerBase::SetTriggerMode(int index, quint32 mode)
{
    if (IsValidIndex(m_triggerInputs, index))
        m_triggerInputs[index].mode = mode;
}

bool CLuControllerBase::IsTriggerActiveAvailable()
{
    return m_triggerActiveAvailable;
}

quint32 CLuControllerBase::GetTriggerActive(int index)
{
    return IsValidIndex(m_triggerInputs, index) ? m_triggerInputs.at(index).active : 0;
}

void CLuControllerBase::SetTriggerActive(int index, quint32 active)
{
    if (IsValidIndex(m_triggerInputs, index))
        m_triggerInputs[index].active = active;
}

const IRangeValue* CLuControllerBase::GetTriggerDelayTime(int index) const
{
    // The const overloads reuse the non-const lookup. The returned pointer points into the list,
    // so it stays valid only while the list is not resized.
    return const_cast<CLuControllerBase*>(this)->GetTriggerDelayTime(index);
}

IRangeValue* CLuControllerBase::GetTriggerDelayTime(int index)
{
    // A null pointer is returned for an invalid index. Callers that dereference it without a check
    // must pass an index below GetTriggerInputCount.
    return IsValidIndex(m_triggerInputs, index) ? &m_triggerInputs[index].delay : nullptr;
}

const IRangeValue* CLuControllerBase::GetTriggerOnTime(int index) const
{
    return const_cast<CLuControllerBase*>(this)->GetTriggerOnTime(index);
}

IRangeValue* CLuControllerBase::GetTriggerOnTime(int index)
{
    return IsValidIndex(m_triggerInputs, index) ? &m_triggerInputs[index].onTime : nullptr;
}

const IRangeValue* CLuControllerBase::GetTriggerOffTime(int index) const
{
    return const_cast<CLuControllerBase*>(this)->GetTriggerOffTime(index);
}

IRangeValue* CLuControllerBase::GetTriggerOffTime(int index)
{
    return IsValidIndex(m_triggerInputs, index) ? &m_triggerInputs[index].offTime : nullptr;
}

quint32 CLuControllerBase::GetTriggerEventCount(int index)
{
    return IsValidIndex(m_triggerInputs, index) ? m_triggerInputs.at(index).eventCount : 0;
}

// --- ILuPhysOutput ---

int CLuControllerBase::GetVoltageOutputsCount()
{
    return m_voltageOutputs.size();
}

const IRangeValue* CLuControllerBase::GetVoltageOutputParams(int index) const
{
    return const_cast<CLuControllerBase*>(this)->GetVoltageOutputParams(index);
}

IRangeValue* CLuControllerBase::GetVoltageOutputParams(int index)
{
    return IsValidIndex(m_voltageOutputs, index) ? &m_voltageOutputs[index].voltage : nullptr;
}

void CLuControllerBase::SetVoltageOutputAutosense(int index, bool autosense)
{
    if (IsValidIndex(m_voltageOutputs, index))
        m_voltageOutputs[index].autosense = autosense;
}

bool CLuControllerBase::GetVoltageOutputAutosense(int index)
{
    return IsValidIndex(m_voltageOutputs, index) ? m_voltageOutputs.at(index).autosense : false;
}

double CLuControllerBase::GetVoltageOutputOptimal(int index)
{
    return IsValidIndex(m_voltageOutputs, index) ? m_voltageOutputs.at(index).optimalVoltage : 0.0;
}

double CLuControllerBase::GetVoltageOutputMeasure(int index)
{
    return IsValidIndex(m_voltageOutputs, index) ? m_voltageOutputs.at(index).measuredVoltage : 0.0;
}

int CLuControllerBase::GetCurrentOutputsCount()
{
    return m_currentOutputs.size();
}

const IRangeValue* CLuControllerBase::GetCurrentOutputParams(int index) const
{
    return const_cast<CLuControllerBase*>(this)->GetCurrentOutputParams(index);
}

IRangeValue* CLuControllerBase::GetCurrentOutputParams(int index)
{
    return IsValidIndex(m_currentOutputs, index) ? &m_currentOutputs[index].current : nullptr;
}

double CLuControllerBase::GetLoadCurrentMeasure(int index)
{
    return IsValidIndex(m_currentOutputs, index) ? m_currentOutputs.at(index).loadCurrent : 0.0;
}

double CLuControllerBase::GetLoadVoltageMeasure(int index)
{
    return IsValidIndex(m_currentOutputs, index) ? m_currentOutputs.at(index).loadVoltage : 0.0;
}

int CLuControllerBase::GetTriggerIndex(int channel)
{
    // An unknown channel gives -1, because 0 is a valid trigger input index.
    return IsValidIndex(m_currentOutputs, channel) ? m_currentOutputs.at(channel).triggerIndex : -1;
}

void CLuControllerBase::SetTriggerIndex(int channel, int triggerIndex)
{
    // Not compared with the number of trigger inputs: the parameter check does that.
    if (IsValidIndex(m_currentOutputs, channel))
        m_currentOutputs[channel].triggerIndex = triggerIndex;
}

// Lightheads and then their circuits are searched in order, and the first circuit whose joined
// channels include the channel wins. Example: lighthead 0 has circuits joining {0,1} and {2};
// channel 2 gives lighthead 0 and circuit 1. Either out pointer may be null.
bool CLuControllerBase::GetCircuitIndex(int channel, int* lightheadIndex, int* circuitIndex)
{
    if (IsValidIndex(m_currentOutputs, channel)) {
        for (int i = 0; i < m_lightheads.size(); ++i) {
            ILuLighthead* lighthead = m_lightheads.at(i);
            // A null lighthead counts as having no circuits.
            const int circuitCount = lighthead ? lighthead->GetCircuitCount() : 0;
            for (int j = 0; j < circuitCount; ++j) {
                ILuLightheadCircuit* circuit = lighthead->GetCircuit(j);
                if (circuit && circuit->GetJoinedChannels().contains(channel)) {
                    if (lightheadIndex)
                        *lightheadIndex = i;
                    if (circuitIndex)
                        *circuitIndex = j;
                    return true;
                }
            }
        }
    }
    // If the channel is invalid or found nowhere, both outputs become -1.
    if (lightheadIndex)
        *lightheadIndex = -1;
    if (circuitIndex)
        *circuitIndex = -1;
    return false;
}

} // namespace lulib
