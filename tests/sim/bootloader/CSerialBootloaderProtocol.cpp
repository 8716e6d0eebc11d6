/*
 * Answers the lines a simulated serial controller receives. AnswerLine picks the application or
 * the bootloader by the state and the line's speed, and both update the shared BootloaderSimState
 * under m_lock. Bootloader records are hexadecimal text whose last byte is a checksum; answers are
 * built the same way and may be damaged by the faults set.
 */
#include "CSerialBootloaderProtocol.h"

#include <QMutexLocker>

namespace lulib::sim {

namespace {

constexpr quint32 kApplicationSpeed = 9600;
constexpr quint32 kBootloaderSpeed = 115200;
constexpr int kSliceSize = 24;

// Returns the two's complement of the byte sum, so the data plus its checksum add to zero modulo
// 256: bytes summing to 0x30 give 0xD0, and a zero sum gives 0.
quint8 Checksum(const QByteArray& bytes)
{
    quint8 sum = 0;
    for (char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return quint8(0x100 - sum);
}

// "!" + 30 00, the record number, the type, the status and the checksum in
// hexadecimal, CR LF.
QByteArray Answer(quint16 recordNumber, quint8 type, quint16 status, bool damaged)
{
    QByteArray bytes;
    bytes.append(char(0x30));
    bytes.append(char(0x00));
    bytes.append(char(recordNumber >> 8));
    bytes.append(char(recordNumber & 0xFF));
    bytes.append(char(type));
    bytes.append(char(status >> 8));
    bytes.append(char(status & 0xFF));
    // With badReplies, one is added to the checksum, so the answer fails its own check.
    bytes.append(char(Checksum(bytes) + (damaged ? 1 : 0)));
    return '!' + bytes.toHex().toUpper() + "\r\n";
}

// The bytes of a record after its start character; empty when a digit is
// not hexadecimal or the checksum does not add up.
QByteArray RecordBytes(const QByteArray& line)
{
    const QByteArray digits = line.mid(1);
    // Requires at least three bytes (six digits) in whole pairs; lowercase digits are refused.
    if (digits.size() < 6 || digits.size() % 2 != 0)
        return QByteArray();
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return QByteArray();
    }
    const QByteArray bytes = QByteArray::fromHex(digits);
    // On success the checksum byte is dropped, which leaves the record number first.
    return Checksum(bytes.left(bytes.size() - 1)) == quint8(bytes.back()) ? bytes.left(bytes.size() - 1)
                                                                          : QByteArray();
}

} // namespace

CSerialBootloaderProtocol::CSerialBootloaderProtocol(const QString& serialNumber, int programSize,
                                                     const BootloaderSimFaults& faults, bool startInBootloader)
    : m_serialNumber(serialNumber)
    , m_programSize(programSize)
    , m_faults(faults)
{
    m_state.inBootloader = startInBootloader;
}

BootloaderSimState CSerialBootloaderProtocol::State() const
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

bool CSerialBootloaderProtocol::InBootloader() const
{
    QMutexLocker locker(&m_lock);
    return m_state.inBootloader;
}

QByteArray CSerialBootloaderProtocol::AnswerLine(const QByteArray& line, quint32 speed)
{
    QMutexLocker locker(&m_lock);
    if (!m_state.inBootloader)
        return speed == kApplicationSpeed ? AnswerApplication(line) : QByteArray();
    // The lock stays held across the helpers, which change m_state, m_erasing and m_answers.
    return speed == kBootloaderSpeed ? Damaged(AnswerRecord(line)) : QByteArray();
}

QByteArray CSerialBootloaderProtocol::Damaged(const QByteArray& answer)
{
    // Only non-empty answers are counted: with damagedAnswers 2, the first two get '?' in place of
    // their first hex digit and a trailing 'Z'.
    if (answer.isEmpty() || m_answers++ >= m_faults.damagedAnswers)
        return answer;
    QByteArray damaged = answer;
    damaged[1] = '?';
    return damaged + 'Z';
}

QByteArray CSerialBootloaderProtocol::AnswerApplication(const QByteArray& line)
{
    const QByteArray erase = "Brivona#E#" + m_serialNumber.toLatin1();
    const QByteArray reset = "Brivona#B#" + m_serialNumber.toLatin1();
    const QByteArray command = line.mid(1);
    if (m_faults.silentApplication || !line.startsWith('&') || (command != erase && command != reset))
        return QByteArray();
    if (command == erase) {
        ++m_state.eepromErases;
    } else {
        ++m_state.bootloaderEntries;
        m_state.inBootloader = true;
    }
    return "&#1\r" + command + "\rBrivona!\r";
}

QByteArray CSerialBootloaderProtocol::AnswerRecord(const QByteArray& line)
{
    if (m_faults.silentBootloader || line.isEmpty())
        return QByteArray();
    const QByteArray bytes = RecordBytes(line);
    if (bytes.size() < 2)
        return QByteArray();
    const quint16 recordNumber = quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1)));
    const bool damaged = m_faults.badReplies;

    if (line.startsWith('*')) {
        const QByteArray data = bytes.mid(2);
        // When the data type is silenced, the record is dropped before anything is stored, unlike
        // command records, which are acted on first.
        if (data.isEmpty() || data.size() > kSliceSize || m_faults.silentRecordTypes.contains(4))
            return QByteArray();
        if (m_state.slices == m_faults.failedSlice)
            return Answer(recordNumber, 4, 0x4020, damaged);   // a status no slice may have
        m_state.programMemory.append(data);
        ++m_state.slices;
        // With programSize 50, slices of 24, 24 and 2 bytes make the third one the last; with 0,
        // any slice under 24 bytes is the last.
        const bool last = m_programSize > 0 ? m_state.programMemory.size() >= m_programSize
                                            : data.size() < kSliceSize;
        return Answer(recordNumber, 4, last ? 0x4008 : 0x4000, damaged);
    }
    // A command record decodes to exactly four bytes: the record number, a byte that must be 0x01,
    // and the type.
    if (!line.startsWith(':') || bytes.size() != 4 || bytes.at(2) != 0x01)
        return QByteArray();
    // The device acts on a record even when its answer is lost.
    const quint8 type = quint8(bytes.at(3));
    QByteArray answer;
    switch (type) {
    case 3:
        m_erasing = false;
        answer = Answer(recordNumber, type, 0x4000, damaged);
        break;
    case 7:
        m_erasing = true;
        ++m_state.programErases;
        m_state.programMemory.clear();
        answer = Answer(recordNumber, type, 0xE000, damaged);
        break;
    case 9:
        // After an erase, type 9 is answered like the erase, and the device stays in its
        // bootloader until a type 3 clears m_erasing.
        if (m_erasing) {
            answer = Answer(recordNumber, type, 0xE000, damaged);
            break;
        }
        ++m_state.resets;
        m_state.inBootloader = false;
        answer = Answer(recordNumber, type, 0x4000, damaged);
        break;
    default:
        break;
    }
    return m_faults.silentRecordTypes.contains(type) ? QByteArray() : answer;
}

} // namespace lulib::sim
