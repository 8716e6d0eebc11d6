/*
 * Serialises a controller's current parameters in the element layout the reader parses. Write
 * emits the header, the DOCTYPE, the versioned root and the running mode, then WriteTiming and
 * WritePhysOutput. Each trigger input, current output and voltage output carries its own index, so
 * reading the file back on a controller with the same counts addresses each one again. SaveToFile
 * renders the document into memory first and hands only finished bytes to WriteFileWhole.
 */
#include "CParamsXMLWriter.h"

#include "ParamsFileNames.h"
#include "LuAssert.h"
#include "interfaces/ILuController.h"
#include "platform/WholeFile.h"

#include <QBuffer>

namespace lulib {

CParamsXMLWriter::CParamsXMLWriter(ILuController* controller)
    : m_controller(controller)
{
    LU_ASSERT(m_controller != nullptr);
    // Indents nested elements, so the saved file is readable as text.
    setAutoFormatting(true);
}

bool CParamsXMLWriter::Write(QIODevice* device)
{
    // A null controller writes nothing and reports failure.
    if (!m_controller)
        return false;
    setDevice(device);
    writeStartDocument();
    writeDTD(QStringLiteral("<!DOCTYPE lulib_params>"));
    writeStartElement(ParamsFile::ROOT);
    writeAttribute(ParamsFile::VERSION_ATTRIBUTE, ParamsFile::VERSION);
    writeTextElement(ParamsFile::RUNNING_MODE, ParamsFile::RunningModeText(m_controller->GetRunningMode()));
    WriteTiming();
    WritePhysOutput();
    writeEndElement();
    writeEndDocument();
    // QXmlStreamWriter sets its error flag when the device rejects a write, so a partial document
    // returns false.
    return !hasError();
}

bool CParamsXMLWriter::SaveToFile(ILuController* controller, const QString& fileName)
{
    QBuffer document;
    // Text mode lets the buffer convert line endings to the platform's convention as the document
    // is written.
    document.open(QIODevice::WriteOnly | QIODevice::Text);
    // The && short-circuits: when rendering fails, the file on disk is not touched.
    return CParamsXMLWriter(controller).Write(&document) && WriteFileWhole(fileName, document.data());
}

void CParamsXMLWriter::WriteTiming()
{
    ILuTiming* timing = m_controller->GetTiming();
    writeStartElement(ParamsFile::TIMING);
    writeTextElement(ParamsFile::TRIGGER_EDGE, ParamsFile::TriggerEdgeText(timing->GetTriggerEdge()));
    // One element per input the controller has now, indexed from 0.
    for (int i = 0; i < timing->GetTriggerInputCount(); ++i) {
        writeStartElement(ParamsFile::TRIGGER_INPUT);
        WriteInteger(ParamsFile::TRIGGER_INDEX, i);
        writeTextElement(ParamsFile::TRIGGER_MODE, ParamsFile::TriggerModeText(timing->GetTriggerMode(i)));
        WriteNumber(ParamsFile::DELAY_TIME, timing->GetTriggerDelayTime(i)->GetValue());
        WriteNumber(ParamsFile::ON_TIME, timing->GetTriggerOnTime(i)->GetValue());
        WriteNumber(ParamsFile::OFF_TIME, timing->GetTriggerOffTime(i)->GetValue());
        writeEndElement();
    }
    writeEndElement();
}

void CParamsXMLWriter::WritePhysOutput()
{
    ILuPhysOutput* outputs = m_controller->GetPhysOutput();
    writeStartElement(ParamsFile::PHYS_OUTPUT);
    for (int i = 0; i < outputs->GetCurrentOutputsCount(); ++i) {
        writeStartElement(ParamsFile::CURRENT_OUTPUT);
        WriteInteger(ParamsFile::CHANNEL_INDEX, i);
        WriteNumber(ParamsFile::CURRENT, outputs->GetCurrentOutputParams(i)->GetValue());
        WriteInteger(ParamsFile::TRIGGER_INDEX, outputs->GetTriggerIndex(i));
        writeEndElement();
    }
    for (int i = 0; i < outputs->GetVoltageOutputsCount(); ++i) {
        writeStartElement(ParamsFile::VOLTAGE_OUTPUT);
        WriteInteger(ParamsFile::SUPPLY_INDEX, i);
        WriteNumber(ParamsFile::VOLTAGE, outputs->GetVoltageOutputParams(i)->GetValue());
        writeTextElement(ParamsFile::AUTOSENSE, ParamsFile::BoolText(outputs->GetVoltageOutputAutosense(i)));
        writeEndElement();
    }
    writeEndElement();
}

void CParamsXMLWriter::WriteNumber(const QString& name, double value)
{
    // Six significant digits: 0.000123456789 is written as 0.000123457 and 1234567 as 1.23457e+06,
    // so a reload returns the rounded value.
    writeTextElement(name, QString::number(value, 'g', 6));
}

void CParamsXMLWriter::WriteInteger(const QString& name, int value)
{
    writeTextElement(name, QString::number(value));
}

} // namespace lulib
