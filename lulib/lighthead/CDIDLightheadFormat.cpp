/*
 * Converts between the decoded lighthead description and 32-byte EEPROM pages. ReadFromSignature
 * decodes the header, three text pages and the circuit pages into the members; WriteToSignature
 * rebuilds every page from them and then refreshes the CRCs. Numbers are big-endian 16-bit words
 * or single bytes, and physical quantities are stored as whole counts of a fixed unit.
 * ReadCircuitPage and WriteCircuitPage share one circuit layout, so an offset changed in one must
 * change in the other.
 */
#include "CDIDLightheadFormat.h"

#include "CEepromSignature.h"
#include "LuAssert.h"
#include "SafeNumberConversion.h"

namespace lulib {

namespace {

// Pages of the layout and offsets of a circuit page.
constexpr int HEADER_PAGE = 0;
constexpr int VENDOR_PAGE = 1;
constexpr int MODEL_PAGE = 2;
constexpr int SERIAL_PAGE = 3;
constexpr int FIRST_CIRCUIT_PAGE = 4;
constexpr int HEADER_COUNT_OFFSET = 6;
// 31 bytes leave the last page byte free for the CRC.
constexpr int TEXT_MAX_SIZE = 31;
constexpr int DESCRIPTION_OFFSET = 23;
// Bytes 23 to 30, ending just before the CRC byte at 31.
constexpr int DESCRIPTION_MAX_SIZE = 8;

// For example, 1.5 A is stored as 1500.
constexpr double UNIT_MILLI = 0.001;     // A, W
constexpr double UNIT_10_MICRO = 0.00001; // s
constexpr double UNIT_CENTI = 0.01;      // V, ohm

const char HEADER_MAGIC[] = "LDID";

quint8 ByteAt(const QByteArray& page, int offset)
{
    return static_cast<quint8>(page.at(offset));
}

quint16 Word16At(const QByteArray& page, int offset)
{
    // Big-endian: bytes 0x01 0xF4 give 500.
    return static_cast<quint16>(ByteAt(page, offset) * 256 + ByteAt(page, offset + 1));
}

double ScaledAt(const QByteArray& page, int offset, double unit)
{
    // Bytes 0x05 0xDC are 1500, and with UNIT_MILLI that gives 1.5; the largest storable value is
    // 65535 units.
    return (ByteAt(page, offset) * 256 + ByteAt(page, offset + 1)) * unit;
}

void PutWord16(QByteArray& page, int offset, quint64 value)
{
    // High byte first, matching Word16At; bits above 16 are dropped, so 70000 is stored as 4464.
    page[offset] = static_cast<char>((value >> 8) & 0xFF);
    page[offset + 1] = static_cast<char>(value & 0xFF);
}

// Rounded to the nearest unit (half up), the low 16 bits kept.
void PutScaled(QByteArray& page, int offset, double value, double unit)
{
    // The added half guards against values just below a whole unit: 0.35 / 0.01 is 34.999..., plus
    // 0.5 truncates to 35.
    PutWord16(page, offset, static_cast<quint64>(TruncateToInt64(value / unit + 0.5)));
}

void PutByte(QByteArray& page, int offset, qint64 value)
{
    // Only the low 8 bits are kept, so 300 is stored as 44.
    page[offset] = static_cast<char>(value & 0xFF);
}

// The bytes from offset up to the first zero byte, at most maxSize of them.
QByteArray TextAt(const QByteArray& page, int offset, int maxSize)
{
    QByteArray text = page.mid(offset, maxSize);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

void PutText(QByteArray& page, int offset, const QByteArray& text, int maxSize)
{
    const QByteArray cut = text.left(maxSize);
    // Exactly cut.size() bytes are replaced, so the page keeps its length and the zeros the caller
    // put after the text end it; a text of full maxSize has no zero, which TextAt's bound handles.
    page.replace(offset, cut.size(), cut);
}

void ReadCircuitPage(const QByteArray& page, CLightheadLEDData& circuit)
{
    // A count of 0 or a resistance of 0 would make the circuit useless.
    circuit.joined_channel_count = qMax<int>(1, ByteAt(page, 0));
    circuit.serial_count = qMax<int>(1, ByteAt(page, 1));
    circuit.parallel_count = qMax<int>(1, ByteAt(page, 2));
    circuit.led_max_dc_current = ScaledAt(page, 3, UNIT_MILLI);
    circuit.led_max_pulse_current = ScaledAt(page, 5, UNIT_MILLI);
    circuit.led_max_dc_power = ScaledAt(page, 7, UNIT_MILLI);
    circuit.led_rc_thermal = ScaledAt(page, 9, UNIT_10_MICRO);
    circuit.led_max_on_time = ScaledAt(page, 11, UNIT_10_MICRO);
    // Byte 13 is neither read nor written.
    circuit.led_uf = ScaledAt(page, 14, UNIT_CENTI);
    circuit.led_rf = ScaledAt(page, 16, UNIT_CENTI);
    if (circuit.led_rf == 0.0)
        circuit.led_rf = 1.0;
    circuit.led_type_id = Word16At(page, 18);
    circuit.led_wavelength = ByteAt(page, 20);
    circuit.user_data = Word16At(page, 21);
    circuit.description = TextAt(page, DESCRIPTION_OFFSET, DESCRIPTION_MAX_SIZE);
}

void WriteCircuitPage(const CLightheadLEDData& circuit, QByteArray& page)
{
    PutByte(page, 0, circuit.joined_channel_count);
    PutByte(page, 1, circuit.serial_count);
    PutByte(page, 2, circuit.parallel_count);
    PutScaled(page, 3, circuit.led_max_dc_current, UNIT_MILLI);
    PutScaled(page, 5, circuit.led_max_pulse_current, UNIT_MILLI);
    PutScaled(page, 7, circuit.led_max_dc_power, UNIT_MILLI);
    PutScaled(page, 9, circuit.led_rc_thermal, UNIT_10_MICRO);
    PutScaled(page, 11, circuit.led_max_on_time, UNIT_10_MICRO);
    PutScaled(page, 14, circuit.led_uf, UNIT_CENTI);
    PutScaled(page, 16, circuit.led_rf, UNIT_CENTI);
    PutWord16(page, 18, circuit.led_type_id);
    // The wavelength is truncated, not rounded.
    PutByte(page, 20, TruncateToInt64(circuit.led_wavelength));
    PutWord16(page, 21, circuit.user_data);
    PutText(page, DESCRIPTION_OFFSET, circuit.description, DESCRIPTION_MAX_SIZE);
}

} // namespace

CDIDLightheadFormat::CDIDLightheadFormat()
{
    // A new format holds nothing and is not valid.
    Clear();
}

void CDIDLightheadFormat::Clear()
{
    m_isValid = false;
    m_signatureIdString.clear();
    m_vendor.clear();
    m_model.clear();
    m_serialNumber.clear();
    m_circuits.clear();
}

bool CDIDLightheadFormat::ReadFromSignature(const CEepromSignature& signature)
{
    // Refused before any member changes, so the earlier content stays.
    if (!signature.ArePagesFull())
        return false;
    // All offsets here assume 32-byte pages.
    LU_ASSERT(signature.GetPagesSize() == 32);
    if (signature.GetPagesSize() != 32)
        return false;

    const int pageCount = signature.GetPagesCount();
    const QByteArray& header = *signature.GetPageQ(HEADER_PAGE);

    // The 8 id bytes give 16 hexadecimal digits.
    m_signatureIdString = QString::fromLatin1(signature.GetIdQ().toHex().toUpper());
    // Only the magic decides validity; the rest is decoded even without it.
    m_isValid = header.startsWith(HEADER_MAGIC);

    // Read as signed, so bytes 0x80 to 0xFF count as negative and become 0; the upper bound is the
    // pages after the four fixed ones, e.g. 12 for a 16-page image, so a count of 20 becomes 12.
    int count = static_cast<qint8>(header.at(HEADER_COUNT_OFFSET));
    count = qBound(0, count, pageCount - FIRST_CIRCUIT_PAGE);

    m_vendor = TextAt(*signature.GetPageQ(VENDOR_PAGE), 0, TEXT_MAX_SIZE);
    m_model = TextAt(*signature.GetPageQ(MODEL_PAGE), 0, TEXT_MAX_SIZE);
    m_serialNumber = TextAt(*signature.GetPageQ(SERIAL_PAGE), 0, TEXT_MAX_SIZE);

    // Entries already in the list are kept and overwritten by their page.
    while (m_circuits.size() > count)
        m_circuits.removeLast();
    while (m_circuits.size() < count)
        m_circuits.append(CLightheadLEDData());
    for (int i = 0; i < count; ++i) {
        const QByteArray* page = signature.GetPageQ(i + FIRST_CIRCUIT_PAGE);
        LU_ASSERT(signature.GetPageQ(i + 4) != nullptr);
        if (page)
            ReadCircuitPage(*page, m_circuits[i]);
    }
    CLightheadLEDData::AssignFirstChannels(m_circuits);
    return m_isValid;
}

bool CDIDLightheadFormat::WriteToSignature(CEepromSignature& signature)
{
    if (!signature.ArePagesFull())
        signature.Create(0x23);

    const int pageCount = signature.GetPagesCount();
    const int pageSize = signature.GetPagesSize();
    // For example, 15 circuits on a 16-page image give 12.
    const int count = qMin<qsizetype>(m_circuits.size(), pageCount - FIRST_CIRCUIT_PAGE);
    // The header written below always carries the magic.
    m_isValid = true;

    QByteArray header(pageSize, '\0');
    // The magic is written without its terminating zero; bytes 4 and 5 stay zero.
    PutText(header, 0, HEADER_MAGIC, 4);
    // At most 76 even for an 80-page image, so the byte reads back as the same non-negative count.
    PutByte(header, HEADER_COUNT_OFFSET, count);
    signature.SetPage(HEADER_PAGE, header);

    const QByteArray* texts[] = {&m_vendor, &m_model, &m_serialNumber};
    const int textPages[] = {VENDOR_PAGE, MODEL_PAGE, SERIAL_PAGE};
    for (int t = 0; t < 3; ++t) {
        QByteArray data(pageSize, '\0');
        PutText(data, 0, *texts[t], TEXT_MAX_SIZE);
        LU_ASSERT(data.size() == pageSize);
        signature.SetPage(textPages[t], data);
    }

    // Every circuit page is rewritten and unused ones are zeroed, so circuits from earlier content
    // do not remain.
    for (int i = 0; i + FIRST_CIRCUIT_PAGE < pageCount; ++i) {
        LU_ASSERT(signature.GetPageQ(i + 4) != nullptr);
        QByteArray page(pageSize, '\0');
        if (i < count)
            WriteCircuitPage(m_circuits.at(i), page);
        signature.SetPage(i + FIRST_CIRCUIT_PAGE, page);
    }

    // Done last, since the CRC covers the final bytes of each page.
    signature.UpdateCRC();
    return true;
}

} // namespace lulib
