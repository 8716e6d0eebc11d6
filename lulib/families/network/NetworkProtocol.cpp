/*
 * Converts between the controllers' text line protocol and NetworkParamsData. A reply line is
 * split at "#" into a two-character tag and numeric fields. The first character picks the group
 * (read-all end, lighthead, trigger active, parameters, status, device message) and the second the
 * item, and each parser writes its fields into the record in physical units using
 * NetworkLineUnits. Writes go the other way: parameters are turned into counts and formatted as
 * CR-terminated command lines. Lines that do not fit by tag, field count or index are reported as
 * ignored and change nothing.
 */
#include "NetworkProtocol.h"

#include "interfaces/LuTypes.h"

#include <limits>

namespace lulib {
namespace NetworkProtocol {

namespace {

constexpr char SEPARATOR = '#';
constexpr char GROUP_END = '!';
constexpr char CR = '\r';

// A reply line split at every "#": the tag characters and the fields after the tag.
struct ReplyLine
{
    char group = 0;
    char item = 0;
    QList<QByteArray> fields;

    explicit ReplyLine(const QByteArray& raw)
    {
        // The text of a line ends at a zero byte or at its CR.
        QByteArray text = raw;
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        while (text.endsWith(CR))
            text.chop(1);
        if (text.size() > 0)
            group = text.at(0);
        if (text.size() > 1)
            item = text.at(1);
        // Example: "PC#1#250\r" gives group 'P', item 'C' and fields "1" and "250". An empty line
        // keeps no fields, since splitting it yields one empty part that removeFirst drops.
        fields = text.split(SEPARATOR);
        fields.removeFirst();
    }

    bool Has(int count) const { return fields.size() >= count; }

    // A decimal field; white space around it is ignored, anything else counts as 0.
    qint64 Integer(int index) const
    {
        bool ok = false;
        // Text that is not a whole decimal number, such as "12.5" or "abc", gives 0, as does a
        // value out of the 64-bit range.
        const qint64 value = fields.at(index).trimmed().toLongLong(&ok);
        return ok ? value : 0;
    }

    // A fraction, read as a 32-bit floating-point number.
    double Fraction(int index) const
    {
        bool ok = false;
        // Parsed at float precision and then widened, so a reading carries only about seven
        // significant digits; text that cannot be parsed gives 0.0.
        const float value = fields.at(index).trimmed().toFloat(&ok);
        return ok ? double(value) : 0.0;
    }

    // Field 'index' as an entry index of a list of 'size' entries; -1 when outside.
    int Index(int index, qsizetype size) const
    {
        const qint64 value = Integer(index);
        // Example: with 4 entries, "3" gives 3, while "4" or "-1" give -1.
        return (value >= 0 && value < size) ? int(value) : -1;
    }

    // The entry that field 0 indexes, when the line has at least 'count'
    // fields and the index lies inside the list; null otherwise.
    template <typename T>
    T* Entry(QList<T>& list, int count) const
    {
        // The field count is checked before field 0 is read, so a short line never reaches past
        // the field list.
        const int i = Has(count) ? Index(0, list.size()) : -1;
        return i >= 0 ? &list[i] : nullptr;
    }

    // A field of exactly 'bytes' bytes in hexadecimal digits; empty otherwise.
    QByteArray Hex(int index, int bytes) const
    {
        const QByteArray digits = fields.at(index).trimmed();
        // For a 4-byte ID the field must have exactly 8 digits. A sign, a "0x" prefix or any other
        // length yields an empty result, which the callers treat as an ignored line.
        if (digits.size() != 2 * bytes)
            return QByteArray();
        for (char c : digits) {
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex)
                return QByteArray();
        }
        return QByteArray::fromHex(digits);
    }
};

bool ParseDeviceMessage(const ReplyLine& line, NetworkDeviceMessage* message)
{
    // Four fields are needed: level, code, p1 and p2. A line with fewer is not a device message.
    if (!line.Has(4))
        return false;
    // A null message still lets the line count as a device message; only the values are dropped.
    if (message) {
        message->level = quint32(line.Integer(0));
        message->code = quint32(line.Integer(1));
        message->p1 = qint32(line.Integer(2));
        message->p2 = qint32(line.Integer(3));
    }
    return true;
}

quint32 RunningModeFromCode(quint8 code)
{
    // Device codes 1 to 5 name the modes; every other code, 0 included, reads as off.
    switch (code) {
    case 1: return RUNNING_MODE_EXTERNAL_TRIGGER;
    case 2: return RUNNING_MODE_CONTINUOUS;
    case 3: return RUNNING_MODE_SOFTWARE_TRIGGER;
    case 4: return RUNNING_MODE_EXTERNAL_SWITCH;
    case 5: return RUNNING_MODE_INTERNAL_TRIGGER;
    default: return RUNNING_MODE_OFF;
    }
}

quint32 CodeFromRunningMode(quint32 mode)
{
    // The inverse of RunningModeFromCode; a mode without a code is sent as 0, which reads back as
    // off.
    switch (mode) {
    case RUNNING_MODE_EXTERNAL_TRIGGER: return 1;
    case RUNNING_MODE_CONTINUOUS: return 2;
    case RUNNING_MODE_SOFTWARE_TRIGGER: return 3;
    case RUNNING_MODE_EXTERNAL_SWITCH: return 4;
    case RUNNING_MODE_INTERNAL_TRIGGER: return 5;
    default: return 0;
    }
}

constexpr NetworkReplyKind VALUE = NetworkReplyKind::Value;
constexpr NetworkReplyKind IGNORED = NetworkReplyKind::Ignored;

NetworkReplyKind ParseLighthead(const ReplyLine& line, NetworkParamsData& record, const NetworkLineUnits& units)
{
    CEepromSignature& signature = record.signature;
    switch (line.item) {
    // The analog ID is stored whatever its value; its validity comes from the controller's flag,
    // not from the line.
    case 'A':
        if (!line.Has(1))
            return IGNORED;
        record.analogId = qint32(line.Integer(0));
        record.analogIdValid = units.analogIdValid;
        return VALUE;
    case 'S': {
        // The ID must be exactly as many bytes as the signature's ID size, written in hexadecimal.
        const QByteArray id = line.Has(1) ? line.Hex(0, signature.GetIdSize()) : QByteArray();
        if (id.isEmpty())
            return IGNORED;
        signature.SetId(id);
        return VALUE;
    }
    case 'M': {
        // Field 0 selects the page and field 1 carries exactly one page of bytes. A page number
        // outside the signature, or malformed data, leaves the signature as it was.
        const int page = line.Has(2) ? line.Index(0, signature.GetPagesCount()) : -1;
        const QByteArray data = page >= 0 ? line.Hex(1, signature.GetPagesSize()) : QByteArray();
        if (data.isEmpty())
            return IGNORED;
        signature.SetPage(page, data);
        return VALUE;
    }
    case GROUP_END:
        // A lighthead group that ends before every page has arrived leaves no partial image
        // behind.
        if (!signature.ArePagesFull())
            signature.Clear();
        return NetworkReplyKind::GroupEnd;
    default:
        return IGNORED;
    }
}

NetworkReplyKind ParseTriggerActive(const ReplyLine& line, NetworkParamsData& record)
{
    if (line.item == GROUP_END)
        return NetworkReplyKind::GroupEnd;
    if (line.item != 'N')
        return IGNORED;
    NetworkTriggerData* trigger = line.Entry(record.triggers, 2);
    if (!trigger)
        return IGNORED;
    // Only bit 1 of the field is kept, so the stored value is 0 or 2; ApplyParams treats any
    // non-zero value as active.
    trigger->active = quint32(line.Integer(1)) & 2u;
    return VALUE;
}

NetworkReplyKind ParseParams(const ReplyLine& line, NetworkParamsData& record, const NetworkLineUnits& units)
{
    switch (line.item) {
    case 'C':
        if (NetworkCurrentData* output = line.Entry(record.currents, 2)) {
            // The field counts current steps: 250 with a step of 0.01 gives 2.5 A.
            output->current = double(line.Integer(1)) * units.currentStep;
            return VALUE;
        }
        return IGNORED;
    case 'E':
        if (!line.Has(1))
            return IGNORED;
        // Only the low 8 bits decide: 1 is the negative edge, while 256 has low bits 0 and reads
        // as positive.
        record.triggerEdge = quint8(line.Integer(0)) != 0 ? TRIGGER_EDGE_NEGATIVE : TRIGGER_EDGE_POSITIVE;
        return VALUE;
    case 'I':
        if (NetworkCurrentData* output = line.Entry(record.currents, 2)) {
            // Stored unchecked here; ApplyParams maps an index outside the model's trigger inputs
            // to -1.
            output->triggerIndex = quint32(line.Integer(1));
            return VALUE;
        }
        return IGNORED;
    case 'M':
        if (!line.Has(2))
            return IGNORED;
        // Field 0 is not read. The mode code is field 1, cast to 8 bits, so 257 reads like 1.
        record.runningMode = RunningModeFromCode(quint8(line.Integer(1)));
        return VALUE;
    case 'N':
        if (NetworkTriggerData* trigger = line.Entry(record.triggers, 2)) {
            trigger->mode = quint32(line.Integer(1));
            // A parameters read sets the active flag to the mode, so an enabled input also reads
            // as active.
            trigger->active = trigger->mode;
            return VALUE;
        }
        return IGNORED;
    case 'O':
        if (NetworkVoltageData* output = line.Entry(record.voltages, 3)) {
            output->voltage = double(line.Integer(1));
            output->autosense = quint32(line.Integer(2));
            return VALUE;
        }
        return IGNORED;
    case 'T':
        if (NetworkTriggerData* trigger = line.Entry(record.triggers, 4)) {
            // Times are counts of the time step: 150 counts with a step of 0.0001 s give 0.015 s.
            trigger->delayTime = double(line.Integer(1)) * units.timeStep;
            trigger->onTime = double(line.Integer(2)) * units.timeStep;
            trigger->offTime = double(line.Integer(3)) * units.timeStep;
            return VALUE;
        }
        return IGNORED;
    case GROUP_END:
        return NetworkReplyKind::GroupEnd;
    default:
        return IGNORED;
    }
}

// A reading with one fraction field: stored through 'target' when the line has it.
NetworkReplyKind StoreFraction(const ReplyLine& line, double& target)
{
    if (!line.Has(1))
        return IGNORED;
    target = line.Fraction(0);
    return VALUE;
}

NetworkReplyKind ParseStatus(const ReplyLine& line, NetworkParamsData& record, const NetworkLineUnits& units)
{
    switch (line.item) {
    case 'C':
        if (NetworkCurrentData* output = line.Entry(record.currents, 2)) {
            // The load current is a fraction of current steps, scaled like the set current; the
            // load voltage and the voltage readings are taken as they are.
            output->loadCurrent = line.Fraction(1) * units.currentStep;
            return VALUE;
        }
        return IGNORED;
    case 'E':
        if (!line.Has(1))
            return IGNORED;
        record.faultCode = quint32(line.Integer(0));
        return VALUE;
    case 'H':
        return StoreFraction(line, record.temperature);
    case 'I':
        return StoreFraction(line, record.inputVoltage);
    case 'L':
        return StoreFraction(line, record.maxInputPower);
    case 'O':
        if (NetworkVoltageData* output = line.Entry(record.voltages, 3)) {
            output->optimalVoltage = line.Fraction(1);
            output->measuredVoltage = line.Fraction(2);
            return VALUE;
        }
        return IGNORED;
    case 'R':
        if (NetworkTriggerData* trigger = line.Entry(record.triggers, 2)) {
            trigger->eventCount = quint32(line.Integer(1));
            return VALUE;
        }
        return IGNORED;
    case 'V':
        if (NetworkCurrentData* output = line.Entry(record.currents, 2)) {
            output->loadVoltage = line.Fraction(1);
            return VALUE;
        }
        return IGNORED;
    case GROUP_END:
        return NetworkReplyKind::GroupEnd;
    default:
        return IGNORED;
    }
}

QByteArray Line(const QByteArray& text)
{
    return text + CR;
}

QByteArray Number(quint32 value)
{
    return QByteArray::number(value);
}

QByteArray SignedNumber(qint64 value)
{
    return QByteArray::number(value);
}

} // namespace

QByteArray ReadRequest(quint32 transaction)
{
    // Each read transaction has its own request; any other value gives an empty array.
    switch (transaction) {
    case TRANSACTION_READ_ALL: return QByteArray(READ_ALL);
    case TRANSACTION_READ_PARAMS: return QByteArray(READ_PARAMS);
    case TRANSACTION_READ_STATUS: return QByteArray(READ_STATUS);
    case TRANSACTION_READ_LIGHTHEAD: return QByteArray(READ_LIGHTHEAD);
    case TRANSACTION_READ_TRIGGER_ACTIVE: return QByteArray(READ_TRIGGER_ACTIVE);
    default: return QByteArray();
    }
}

NetworkReplyKind ParseReadReply(const QByteArray& raw, NetworkParamsData& record,
                                const NetworkLineUnits& units, NetworkDeviceMessage* message)
{
    const ReplyLine line(raw);
    switch (line.group) {
    case 'A':
        // Group 'A' carries only its end marker. It closes a read-all, and HandleReadAllEnd then
        // decides whether to ask for the lighthead.
        return line.item == GROUP_END ? NetworkReplyKind::ReadAllEnd : NetworkReplyKind::Ignored;
    case 'L':
        return ParseLighthead(line, record, units);
    case 'N':
        return ParseTriggerActive(line, record);
    case 'P':
        return ParseParams(line, record, units);
    case 'T':
        return ParseStatus(line, record, units);
    case 'X':
        if (line.item == 'L' && ParseDeviceMessage(line, message))
            return NetworkReplyKind::DeviceMessage;
        return NetworkReplyKind::Ignored;
    default:
        return NetworkReplyKind::Ignored;
    }
}

NetworkReplyKind ParseWriteReply(const QByteArray& raw, char endGroup, NetworkDeviceMessage* message)
{
    const ReplyLine line(raw);
    // Only the end marker of the expected group completes a write: a params write waits for "S!",
    // and a trigger-active write waits for "N!".
    if (line.group == endGroup && line.item == GROUP_END)
        return NetworkReplyKind::GroupEnd;
    if (line.group == 'X' && line.item == 'L' && ParseDeviceMessage(line, message))
        return NetworkReplyKind::DeviceMessage;
    return NetworkReplyKind::Ignored;
}

namespace {

// Truncated toward zero; held at the ends of the unsigned 32-bit range (a NaN gives 0).
quint32 TruncateToUnsigned(double value)
{
    // The negated test also catches NaN: negative values, 0 and NaN all give 0, while 12.9 gives
    // 12.
    if (!(value > 0.0))
        return 0;
    if (value >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(value);
}

} // namespace

quint32 ToCounts(double value, double step)
{
    // Rounds to the nearest count by adding 0.5 before truncating: 0.0126 s with a step of 0.001 s
    // gives 12.6 + 0.5, so 13. A negative value gives 0.
    return TruncateToUnsigned(value / step + 0.5);
}

QList<QByteArray> FormatParamsWrite(const NetworkParamsData& record, const NetworkLineUnits& units)
{
    // There is one list element per write call: the edge, then one element per trigger holding
    // both its PT and PN lines, the voltages, one element per current output holding PC and PI,
    // the mode and finally SP. With 2 triggers, 1 voltage and 4 currents, that is 10 elements.
    QList<QByteArray> writes;
    writes.append(Line("PE#" + Number(record.triggerEdge == TRIGGER_EDGE_NEGATIVE ? 1 : 0)));
    for (int i = 0; i < record.triggers.size(); ++i) {
        const NetworkTriggerData& trigger = record.triggers.at(i);
        writes.append(Line("PT#" + SignedNumber(i) + '#' + Number(ToCounts(trigger.delayTime, units.timeStep))
                           + '#' + Number(ToCounts(trigger.onTime, units.timeStep))
                           + '#' + Number(ToCounts(trigger.offTime, units.timeStep)))
                      + Line("PN#" + SignedNumber(i) + '#' + SignedNumber(qint32(trigger.mode))));
    }
    for (int i = 0; i < record.voltages.size(); ++i) {
        const NetworkVoltageData& output = record.voltages.at(i);
        // Set voltages travel in whole volts: the fraction is dropped.
        writes.append(Line("PO#" + SignedNumber(i) + '#' + Number(TruncateToUnsigned(output.voltage))
                           + '#' + Number(output.autosense)));
    }
    for (int i = 0; i < record.currents.size(); ++i) {
        const NetworkCurrentData& output = record.currents.at(i);
        writes.append(Line("PC#" + SignedNumber(i) + '#' + Number(ToCounts(output.current, units.currentStep)))
                      + Line("PI#" + SignedNumber(i) + '#' + SignedNumber(qint32(output.triggerIndex))));
    }
    // Field 0 of the mode line is always 0; ParseParams reads the code from field 1.
    writes.append(Line("PM#0#" + Number(CodeFromRunningMode(record.runningMode))));
    writes.append(Line("SP"));
    return writes;
}

QList<QByteArray> FormatTriggerActiveWrite(const NetworkParamsData& record)
{
    QList<QByteArray> writes;
    // One line per trigger, sending the active value as stored, so a 2 read from the device goes
    // back as 2.
    for (int i = 0; i < record.triggers.size(); ++i)
        writes.append(Line("N#" + SignedNumber(i) + '#' + SignedNumber(qint32(record.triggers.at(i).active))));
    return writes;
}

QByteArray FormatSoftwareTrigger(int triggerIndex)
{
    // A negative index is sent as its unsigned 32-bit value: -1 goes out as 4294967295.
    return Line("XT#" + Number(quint32(triggerIndex)));
}

} // namespace NetworkProtocol
} // namespace lulib
