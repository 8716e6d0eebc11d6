#include "CDIDLightheadXMLReader.h"

#include "CDIDLightheadFormat.h"
#include "LuAssert.h"
#include "SafeNumberConversion.h"
#include "XmlDocumentLimits.h"

#include <QIODevice>
#include <QStringView>

#include <cmath>

namespace lulib {

namespace {

// A whole decimal number within 32 bits, else 0.
qint32 ParseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// A decimal number with a point as separator (independent of the process
// locale); text that does not parse, and NaN or infinity, give 0.
double ParseNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return (ok && std::isfinite(value)) ? value : 0.0;
}

// One byte per character; a character outside Latin-1 (a surrogate pair
// counting as one character) becomes a question mark.
QByteArray ToLatin1Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        bytes.append('?');
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

} // namespace

CDIDLightheadXMLReader::CDIDLightheadXMLReader(CDIDLightheadFormat* format)
    : m_format(format)
{
    LU_ASSERT(m_format != nullptr);
}

bool CDIDLightheadXMLReader::Read(QIODevice* device)
{
    QByteArray document;
    return ReadXmlDocument(device, &document, this) && Read(document);
}

bool CDIDLightheadXMLReader::Read(const QByteArray& document)
{
    LU_ASSERT(m_format != nullptr);
    if (!m_format)
        return false;
    if (!StartBoundedXml(this, document, &m_buffer))
        return false;

    bool rootAccepted = false;
    while (!atEnd()) {
        readNext();
        if (!isStartElement())
            continue;
        if (name() == QLatin1String("lulib_did")
            && attributes().value(QLatin1String("version")) == QLatin1String("1.0")) {
            rootAccepted = true;
            m_format->Clear();
            ReadDidElement();
        } else {
            raiseError(QStringLiteral("The file is not an LuLibDid version 1.0 file."));
        }
    }
    if (rootAccepted) {
        // A count of 0 or less would give the circuit NaN or reversed limits;
        // as in an EEPROM page, such a count means one LED.
        for (CLightheadLEDData& circuit : m_format->m_circuits) {
            circuit.serial_count = qMax(1, circuit.serial_count);
            circuit.parallel_count = qMax(1, circuit.parallel_count);
        }
        CLightheadLEDData::AssignFirstChannels(m_format->m_circuits);
    }
    return !hasError();
}

void CDIDLightheadXMLReader::ReadDidElement()
{
    LU_ASSERT(isStartElement() && name() == QLatin1String("lulib_did"));
    while (readNextStartElement()) {
        const QStringView element = name();
        if (element == QLatin1String("vendor"))
            m_format->m_vendor = ToLatin1Bytes(readElementText());
        else if (element == QLatin1String("model"))
            m_format->m_model = ToLatin1Bytes(readElementText());
        else if (element == QLatin1String("serial_number"))
            m_format->m_serialNumber = ToLatin1Bytes(readElementText());
        else if (element == QLatin1String("circuit"))
            ReadCircuit();
        else
            ReadUnknownElement();
    }
}

void CDIDLightheadXMLReader::ReadCircuit()
{
    LU_ASSERT(isStartElement() && name() == QLatin1String("circuit"));
    CLightheadLEDData circuit;
    qint32 index = 0;

    while (readNextStartElement()) {
        const QStringView element = name();
        if (element == QLatin1String("circuit_index"))
            index = ParseInteger(readElementText());
        else if (element == QLatin1String("description"))
            circuit.description = ToLatin1Bytes(readElementText());
        else if (element == QLatin1String("user_data"))
            circuit.user_data = static_cast<quint16>(ParseInteger(readElementText()) & 0xFFFF);
        else if (element == QLatin1String("joined_channel_count"))
            // No circuit spans more channels than a controller can have.
            circuit.joined_channel_count =
                qMin(ParseInteger(readElementText()), CLightheadLEDData::MAX_JOINED_CHANNELS);
        else if (element == QLatin1String("serial_count"))
            circuit.serial_count = ParseInteger(readElementText());
        else if (element == QLatin1String("parallel_count"))
            circuit.parallel_count = ParseInteger(readElementText());
        else if (element == QLatin1String("led_type_id"))
            circuit.led_type_id = static_cast<quint16>(TruncateToInt64(ParseNumber(readElementText())) & 0xFFFF);
        else if (element == QLatin1String("led_wavelength"))
            circuit.led_wavelength = ParseNumber(readElementText());
        else if (element == QLatin1String("led_uf"))
            circuit.led_uf = ParseNumber(readElementText());
        else if (element == QLatin1String("led_rf"))
            circuit.led_rf = ParseNumber(readElementText());
        else if (element == QLatin1String("led_max_dc_current"))
            circuit.led_max_dc_current = ParseNumber(readElementText());
        else if (element == QLatin1String("led_max_pulse_current"))
            circuit.led_max_pulse_current = ParseNumber(readElementText());
        else if (element == QLatin1String("led_max_dc_power"))
            circuit.led_max_dc_power = ParseNumber(readElementText());
        else if (element == QLatin1String("led_rc_thermal"))
            circuit.led_rc_thermal = ParseNumber(readElementText());
        else if (element == QLatin1String("led_max_on_time"))
            circuit.led_max_on_time = ParseNumber(readElementText());
        else
            ReadUnknownElement();
    }

    // A circuit cut off by the end of the input is not stored.
    if (hasError() || !isEndElement())
        return;
    // Indices beyond the bound are dropped like negative ones: a file must
    // not make the list grow without limit.
    if (index < 0 || index >= CLightheadLEDData::MAX_CIRCUITS)
        return;
    QList<CLightheadLEDData>& circuits = m_format->m_circuits;
    while (circuits.size() <= index)
        circuits.append(CLightheadLEDData());
    circuits[index] = circuit;
}

void CDIDLightheadXMLReader::ReadUnknownElement()
{
    LU_ASSERT(isStartElement());
    skipCurrentElement();
}

} // namespace lulib
