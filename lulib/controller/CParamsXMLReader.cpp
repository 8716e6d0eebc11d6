/*
 * Parses a parameter document into a staging record, and only after a clean parse pushes that
 * record into the controller. Read(QIODevice*) first collects the document from the device, then
 * Read(QByteArray) bounds it into m_buffer and walks the top-level start elements. It accepts one
 * root of the expected name and version and descends ReadRoot, then ReadTiming or ReadPhysOutput,
 * then the per-entry readers. Each entry reader appends to m_staged only while no error is raised.
 * Apply runs last and resets the controller to defaults before setting what was staged.
 */
#include "CParamsXMLReader.h"

#include "ParamsFileNames.h"
#include "LuAssert.h"
#include "interfaces/ILuController.h"
#include "lighthead/XmlDocumentLimits.h"

#include <QtNumeric>

namespace lulib {

CParamsXMLReader::CParamsXMLReader(ILuController* controller)
    : m_controller(controller)
{
    LU_ASSERT(m_controller != nullptr);
}

bool CParamsXMLReader::Read(QIODevice* device)
{
    QByteArray document;
    // The && short-circuits, so a device that cannot be read never reaches the parse and leaves
    // the controller untouched.
    return ReadXmlDocument(device, &document, this) && Read(document);
}

bool CParamsXMLReader::Read(const QByteArray& document)
{
    // The constructor's assertion is backed by this check: with a null controller every Read
    // returns false instead of reaching Apply.
    if (!m_controller)
        return false;
    // A refused document returns here, before m_staged is touched.
    if (!StartBoundedXml(this, document, &m_buffer))
        return false;
    // Cleared on every call, so entries staged by an earlier Read on the same reader cannot leak
    // into this one.
    m_staged = StagedParams();
    bool accepted = false;
    while (!atEnd()) {
        readNext();
        if (!isStartElement())
            continue;
        // For example, a root element lulib_params with version 1.0 is accepted; a version of 1.1,
        // another root name, or a second top-level element after the accepted root raises
        // WRONG_ROOT_ERROR.
        if (!accepted && name() == ParamsFile::ROOT
            && attributes().value(ParamsFile::VERSION_ATTRIBUTE) == ParamsFile::VERSION) {
            accepted = true;
            ReadRoot();
        } else {
            raiseError(ParamsFile::WRONG_ROOT_ERROR);
        }
    }
    // A document with no start element raises no error but is never accepted, so it also returns
    // false and the controller keeps its values.
    if (hasError() || !accepted)
        return false;
    Apply();
    return true;
}

bool CParamsXMLReader::LoadFromFile(ILuController* controller, const QString& fileName)
{
    QByteArray document;
    if (!ReadXmlFile(fileName, &document))
        return false;
    // A fresh reader per file, so no staged state is shared between loads.
    CParamsXMLReader reader(controller);
    return reader.Read(document);
}

void CParamsXMLReader::ReadRoot()
{
    while (readNextStartElement()) {
        if (name() == ParamsFile::RUNNING_MODE) {
            // Unknown text reads as RUNNING_MODE_OFF; if running_mode appears twice, the later one
            // wins.
            m_staged.runningMode = ParamsFile::RunningModeFromText(readElementText());
            m_staged.hasRunningMode = true;
        } else if (name() == ParamsFile::TIMING) {
            ReadTiming();
        } else if (name() == ParamsFile::PHYS_OUTPUT) {
            ReadPhysOutput();
        } else {
            skipCurrentElement();
        }
    }
}

void CParamsXMLReader::ReadTiming()
{
    while (readNextStartElement()) {
        if (name() == ParamsFile::TRIGGER_EDGE) {
            m_staged.triggerEdge = ParamsFile::TriggerEdgeFromText(readElementText());
            m_staged.hasTriggerEdge = true;
        } else if (name() == ParamsFile::TRIGGER_INPUT) {
            ReadTriggerInput();
        } else {
            skipCurrentElement();
        }
    }
}

void CParamsXMLReader::ReadTriggerInput()
{
    // Children missing from the element keep these zero defaults. Two entries with the same index
    // are both staged and applied in order, so the later one wins.
    TriggerInputEntry entry;
    while (readNextStartElement()) {
        if (name() == ParamsFile::TRIGGER_INDEX)
            entry.index = ReadInteger();
        else if (name() == ParamsFile::TRIGGER_MODE)
            entry.mode = ParamsFile::TriggerModeFromText(readElementText());
        else if (name() == ParamsFile::DELAY_TIME)
            entry.delayTime = ReadNumber();
        else if (name() == ParamsFile::ON_TIME)
            entry.onTime = ReadNumber();
        else if (name() == ParamsFile::OFF_TIME)
            entry.offTime = ReadNumber();
        else
            skipCurrentElement();
    }
    // An entry cut short by an error is dropped; the whole Read then fails anyway.
    if (!hasError())
        m_staged.triggerInputs.append(entry);
}

void CParamsXMLReader::ReadPhysOutput()
{
    while (readNextStartElement()) {
        if (name() == ParamsFile::CURRENT_OUTPUT)
            ReadCurrentOutput();
        else if (name() == ParamsFile::VOLTAGE_OUTPUT)
            ReadVoltageOutput();
        else
            skipCurrentElement();
    }
}

void CParamsXMLReader::ReadCurrentOutput()
{
    CurrentOutputEntry entry;
    while (readNextStartElement()) {
        if (name() == ParamsFile::CHANNEL_INDEX)
            entry.channel = ReadInteger();
        else if (name() == ParamsFile::CURRENT)
            entry.current = ReadNumber();
        else if (name() == ParamsFile::TRIGGER_INDEX)
            entry.triggerIndex = ReadInteger();
        else
            skipCurrentElement();
    }
    if (!hasError())
        m_staged.currentOutputs.append(entry);
}

void CParamsXMLReader::ReadVoltageOutput()
{
    VoltageOutputEntry entry;
    while (readNextStartElement()) {
        if (name() == ParamsFile::SUPPLY_INDEX)
            entry.supply = ReadInteger();
        else if (name() == ParamsFile::VOLTAGE)
            entry.voltage = ReadNumber();
        else if (name() == ParamsFile::AUTOSENSE)
            entry.autosense = ParamsFile::BoolFromText(readElementText());
        else
            skipCurrentElement();
    }
    if (!hasError())
        m_staged.voltageOutputs.append(entry);
}

// Text that does not parse as an integer, such as an empty element or "3a", gives 0. A malformed
// index therefore addresses input, channel or supply 0.
int CParamsXMLReader::ReadInteger()
{
    bool ok = false;
    const int value = readElementText().toInt(&ok);
    return ok ? value : 0;
}

// Non-numeric text gives 0.0, like a non-finite value.
double CParamsXMLReader::ReadNumber()
{
    bool ok = false;
    const double value = readElementText().toDouble(&ok);
    // "nan" and "inf" parse, but would sit in the model outside every range.
    return ok && qIsFinite(value) ? value : 0.0;
}

// The reset comes first, so any parameter the document leaves out ends up at its default rather
// than its previous value.
void CParamsXMLReader::Apply()
{
    ILuTiming* timing = m_controller->GetTiming();
    ILuPhysOutput* outputs = m_controller->GetPhysOutput();

    m_controller->ResetParamsToDefault();
    if (m_staged.hasRunningMode)
        m_controller->SetRunningMode(m_staged.runningMode);
    if (m_staged.hasTriggerEdge)
        timing->SetTriggerEdge(m_staged.triggerEdge);

    // Entries whose index names no input or output of this controller are dropped.
    for (const TriggerInputEntry& entry : m_staged.triggerInputs) {
        // With four trigger inputs, index 4 or -1 is skipped, while 0 to 3 are applied.
        if (entry.index < 0 || entry.index >= timing->GetTriggerInputCount())
            continue;
        timing->SetTriggerMode(entry.index, entry.mode);
        timing->GetTriggerDelayTime(entry.index)->SetValue(entry.delayTime);
        timing->GetTriggerOnTime(entry.index)->SetValue(entry.onTime);
        timing->GetTriggerOffTime(entry.index)->SetValue(entry.offTime);
    }
    for (const CurrentOutputEntry& entry : m_staged.currentOutputs) {
        if (entry.channel < 0 || entry.channel >= outputs->GetCurrentOutputsCount())
            continue;
        outputs->GetCurrentOutputParams(entry.channel)->SetValue(entry.current);
        // Only the channel is range-checked here; the trigger index is passed on as read.
        outputs->SetTriggerIndex(entry.channel, entry.triggerIndex);
    }
    for (const VoltageOutputEntry& entry : m_staged.voltageOutputs) {
        if (entry.supply < 0 || entry.supply >= outputs->GetVoltageOutputsCount())
            continue;
        outputs->GetVoltageOutputParams(entry.supply)->SetValue(entry.voltage);
        outputs->SetVoltageOutputAutosense(entry.supply, entry.autosense);
    }
}

} // namespace lulib
