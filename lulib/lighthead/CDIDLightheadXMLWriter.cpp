/*
 * Serialises a lighthead description as an XML definition file: a root carrying version 1.0, the
 * vendor, model and serial number, then one circuit element per list entry with every field.
 * WriteFile builds the whole document in memory through Write and hands it to WriteFileWhole only
 * when writing succeeded, so a failed document never reaches the file.
 */
#include "CDIDLightheadXMLWriter.h"

#include "CDIDLightheadFormat.h"
#include "LuAssert.h"
#include "platform/WholeFile.h"

#include <QBuffer>

namespace lulib {

namespace {

// General format, 6 significant digits, always with a point: 0.35, 1e-05,
// 47, 1.23457e+06.
QString FormatNumber(double value)
{
    // Six significant digits can lose precision: 1234567 is written as 1.23457e+06 and reads back
    // as 1234570.
    return QString::number(value, 'g', 6);
}

} // namespace

CDIDLightheadXMLWriter::CDIDLightheadXMLWriter(CDIDLightheadFormat* format)
    : m_format(format)
{
    LU_ASSERT(m_format != nullptr);
    // Nested elements are indented on their own lines.
    setAutoFormatting(true);
}

bool CDIDLightheadXMLWriter::Write(QIODevice* device)
{
    LU_ASSERT(m_format != nullptr);
    // Without a format or a device nothing is written.
    if (!m_format || !device)
        return false;
    setDevice(device);
    writeStartDocument();
    writeDTD(QStringLiteral("<!DOCTYPE lulib_did>"));
    writeStartElement(QStringLiteral("lulib_did"));
    writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // The header texts come before the circuits, in the order the reader also accepts.
    WriteHeader();
    WriteCircuits();
    writeEndElement();
    writeEndDocument();
    return !hasError();
}

bool CDIDLightheadXMLWriter::WriteFile(const QString& fileName)
{
    // An in-memory document, so the file is touched only after the whole XML has been produced.
    QBuffer document;
    document.open(QIODevice::WriteOnly | QIODevice::Text);
    const bool written = Write(&document);
    // The buffer is local and ends with this method, so the writer must not keep pointing to it.
    setDevice(nullptr);
    return written && WriteFileWhole(fileName, document.data());
}

void CDIDLightheadXMLWriter::WriteHeader()
{
    // Each stored byte becomes one character, which the reader's Latin-1 conversion turns back
    // into the same byte.
    writeTextElement(QStringLiteral("vendor"), QString::fromLatin1(m_format->m_vendor));
    writeTextElement(QStringLiteral("model"), QString::fromLatin1(m_format->m_model));
    writeTextElement(QStringLiteral("serial_number"), QString::fromLatin1(m_format->m_serialNumber));
}

void CDIDLightheadXMLWriter::WriteCircuits()
{
    const QList<CLightheadLEDData>& circuits = m_format->m_circuits;
    for (qsizetype i = 0; i < circuits.size(); ++i) {
        const CLightheadLEDData& circuit = circuits.at(i);
        writeStartElement(QStringLiteral("circuit"));
        // The index is the list position, so the reader puts each circuit back at the same place.
        writeTextElement(QStringLiteral("circuit_index"), QString::number(i));
        writeTextElement(QStringLiteral("description"), QString::fromLatin1(circuit.description));
        // Integers are written exactly, unlike the numbers formatted with FormatNumber.
        writeTextElement(QStringLiteral("user_data"), QString::number(circuit.user_data));
        writeTextElement(QStringLiteral("joined_channel_count"), QString::number(circuit.joined_channel_count));
        writeTextElement(QStringLiteral("serial_count"), QString::number(circuit.serial_count));
        writeTextElement(QStringLiteral("parallel_count"), QString::number(circuit.parallel_count));
        writeTextElement(QStringLiteral("led_type_id"), QString::number(circuit.led_type_id));
        writeTextElement(QStringLiteral("led_wavelength"), FormatNumber(circuit.led_wavelength));
        writeTextElement(QStringLiteral("led_uf"), FormatNumber(circuit.led_uf));
        writeTextElement(QStringLiteral("led_rf"), FormatNumber(circuit.led_rf));
        writeTextElement(QStringLiteral("led_max_dc_current"), FormatNumber(circuit.led_max_dc_current));
        writeTextElement(QStringLiteral("led_max_pulse_current"), FormatNumber(circuit.led_max_pulse_current));
        writeTextElement(QStringLiteral("led_max_dc_power"), FormatNumber(circuit.led_max_dc_power));
        writeTextElement(QStringLiteral("led_rc_thermal"), FormatNumber(circuit.led_rc_thermal));
        writeTextElement(QStringLiteral("led_max_on_time"), FormatNumber(circuit.led_max_on_time));
        writeEndElement();
    }
}

} // namespace lulib
